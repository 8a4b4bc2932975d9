// Whole-number enlargement of a 16-bit picture: every pixel becomes a
// square of scale x scale, so the picture keeps its aspect and its sharp
// pixels. Pitches are in bytes; the destination must hold width * scale by
// height * scale pixels. A scale below 1 draws nothing.
#pragma once

#include <cstdint>

namespace xHost
{

void ScalePixels16(const void* src, int src_pitch, int width, int height, void* dst, int dst_pitch, int scale);

// The largest whole scale at which width x height fits into area_width x
// area_height; at least 1.
int FittingScale(int width, int height, int area_width, int area_height);

}//namespace xHost
