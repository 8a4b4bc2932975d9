// The constant dispatch tables that every eZ80 copies at construction.
#pragma once

#include "z80/z80.h"

namespace xZ80
{

// 256 entries each, by the opcode byte after the prefix. The unprefixed
// table is listed in op_normal.h, the ED table in op_ed.cpp; the CB and
// DDCB/FDCB tables are built from the opcode's fields, the DD (IX) and FD
// (IY) tables from the unprefixed one.
extern const eZ80::eOp* const normal_table;
extern const eZ80::eOp* const cb_table;
extern const eZ80::eOp ed_table[256];
extern const eZ80::eOp* const dd_table;
extern const eZ80::eOp* const fd_table;
extern const eZ80::eXyCbOp* const xycb_table;

// The prefix entries of the unprefixed table.
void PrefixCb(eZ80& c);
void PrefixEd(eZ80& c);
void PrefixDd(eZ80& c);
void PrefixFd(eZ80& c);

} // namespace xZ80
