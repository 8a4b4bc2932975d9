// The constant dispatch tables that every eZ80 copies at construction.
#pragma once

#include "z80/z80.h"

namespace xZ80
{

extern const eZ80::eOp normal_table[256];
extern const eZ80::eOp cb_table[256];
extern const eZ80::eOp ed_table[256];
// The DD (IX) and FD (IY) tables: 256 entries each.
extern const eZ80::eOp* const dd_table;
extern const eZ80::eOp* const fd_table;
extern const eZ80::eXyCbOp xycb_table[256];

// The prefix entries of the unprefixed table.
void PrefixCb(eZ80& c);
void PrefixEd(eZ80& c);
void PrefixDd(eZ80& c);
void PrefixFd(eZ80& c);

} // namespace xZ80
