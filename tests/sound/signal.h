// Spectrum and pitch measurements of rendered sample streams, for the signal tests.
#pragma once

#include "sound/device_sound.h"

#include <complex>
#include <vector>

namespace xSoundTest
{
// One side of the stereo words, as signed values.
std::vector<double> Side(const std::vector<dword>& words, bool right);

// Fundamental frequency from the rising crossings of the mean, interpolated
// between samples: (crossings - 1) periods between the first and the last.
double CrossingFrequency(const std::vector<double>& s, double sample_rate);

// Hann-windowed power spectrum of the first n samples (n a power of two),
// bins 0 .. n/2.
std::vector<double> PowerSpectrum(const std::vector<double>& s, size_t n);

// Sum of the spectrum from frequency `from` up to half the sample rate.
double EnergyAbove(const std::vector<double>& power, double from, double sample_rate);

// A square wave point-sampled at each output instant, with no filtering:
// what a renderer that takes the level at the sample time would produce.
std::vector<double> NaiveSquare(double frequency, double high, double sample_rate, size_t n);
}//namespace xSoundTest
