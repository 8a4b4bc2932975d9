// The processor's part of a machine state.
#include "z80/z80.h"

#include "core/state_stream.h"

void eZ80::SaveState(eStateWriter& out) const
{
	out.U16(af);
	out.U16(bc);
	out.U16(de);
	out.U16(hl);
	out.U16(alt_af);
	out.U16(alt_bc);
	out.U16(alt_de);
	out.U16(alt_hl);
	out.U16(ix);
	out.U16(iy);
	out.U16(sp);
	out.U16(pc);
	out.U16(memptr);
	out.U8(i);
	out.U8(r_low);
	out.U8(r_hi);
	out.U8(iff1);
	out.U8(iff2);
	out.U8(byte(im));
	out.U8(halted);
	out.S32(t);
	out.S32(ei_tact);
}

bool eZ80::LoadState(eStateReader& in, bool apply)
{
	word pairs[13];
	for(word& p : pairs)
		p = in.U16();
	const byte new_i = in.U8();
	const byte new_r_low = in.U8();
	const byte new_r_hi = in.U8();
	const byte new_iff1 = in.U8();
	const byte new_iff2 = in.U8();
	const byte new_im = in.U8();
	const byte new_halted = in.U8();
	const int32_t new_t = in.S32();
	const int32_t new_ei = in.S32();
	// An instruction or a hook may end a frame late, never by a whole frame;
	// the EI moment is relative to the same frame start.
	in.Check(new_iff1 <= 1 && new_iff2 <= 1 && new_im <= 2 && new_halted <= 1);
	in.Check(new_t > -frame_tacts && new_t < 2 * frame_tacts);
	in.Check(new_ei > -4 * frame_tacts && new_ei < 4 * frame_tacts);
	if(!in.Ok() || !apply)
		return in.Ok();
	af = pairs[0];
	bc = pairs[1];
	de = pairs[2];
	hl = pairs[3];
	alt_af = pairs[4];
	alt_bc = pairs[5];
	alt_de = pairs[6];
	alt_hl = pairs[7];
	ix = pairs[8];
	iy = pairs[9];
	sp = pairs[10];
	pc = pairs[11];
	memptr = pairs[12];
	i = new_i;
	r_low = new_r_low;
	r_hi = new_r_hi;
	iff1 = new_iff1;
	iff2 = new_iff2;
	im = new_im;
	halted = new_halted;
	t = new_t;
	ei_tact = new_ei;
	return true;
}
