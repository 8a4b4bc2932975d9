/*
 * Publishes the unprefixed opcode table for eZ80's constructor to copy.
 */
#include "z80/op_normal.h"

namespace xZ80
{

// External linkage comes from the extern declaration in op_tables.h.
const eZ80::eOp* const normal_table = unprefixed_ops.data();

} // namespace xZ80
