/*
 * Turns recorded sample words into figures a test can compare: one side's samples as signed
 * numbers, then either a pitch taken from mean crossings or a power spectrum whose upper bins can
 * be summed. It also generates an unfiltered square wave in the same sample form. The functions
 * share no state.
 */
#include "tests/sound/signal.h"

#include <cmath>

namespace xSoundTest
{
std::vector<double> Side(const std::vector<dword>& words, bool right)
{
	std::vector<double> out;
	out.reserve(words.size());
	for(dword w : words)
		out.push_back(double(int16_t(right ? w >> 16 : w & 0xFFFF)));
	return out;
}

double CrossingFrequency(const std::vector<double>& s, double sample_rate)
{
	double mean = 0.0;
	for(double v : s)
		mean += v;
	mean /= double(s.size());
	double first = -1.0, last = -1.0;
	int crossings = 0;
	for(size_t i = 1; i < s.size(); ++i)
	{
		const double a = s[i - 1] - mean, b = s[i] - mean;
		if(a < 0.0 && b >= 0.0)
		{
			// Interpolates between the two samples: a = -1 and b = 3 put the crossing 0.25 past
			// sample i - 1.
			const double at = double(i - 1) + a / (a - b);
			if(first < 0.0)
				first = at;
			last = at;
			++crossings;
		}
	}
	if(crossings < 2)
		return 0.0;
	// N rising crossings enclose N - 1 whole periods.
	return double(crossings - 1) * sample_rate / (last - first);
}

// In-place radix-2 transform; the length must be a power of two.
static void Fft(std::vector<std::complex<double>>& x)
{
	const size_t n = x.size();
	for(size_t i = 1, j = 0; i < n; ++i)
	{
		size_t bit = n >> 1;
		for(; j & bit; bit >>= 1)
			j ^= bit;
		j ^= bit;
		// Swapping only when i < j keeps a pair from being swapped back.
		if(i < j)
			std::swap(x[i], x[j]);
	}
	const double pi = 3.14159265358979323846;
	for(size_t len = 2; len <= n; len <<= 1)
	{
		const std::complex<double> w(std::cos(2 * pi / double(len)), -std::sin(2 * pi / double(len)));
		for(size_t i = 0; i < n; i += len)
		{
			std::complex<double> wk(1.0, 0.0);
			for(size_t k = 0; k < len / 2; ++k)
			{
				const std::complex<double> u = x[i + k], v = x[i + k + len / 2] * wk;
				x[i + k] = u + v;
				x[i + k + len / 2] = u - v;
				wk *= w;
			}
		}
	}
}

std::vector<double> PowerSpectrum(const std::vector<double>& s, size_t n)
{
	const double pi = 3.14159265358979323846;
	double mean = 0.0;
	for(size_t i = 0; i < n; ++i)
		mean += s[i];
	mean /= double(n);
	std::vector<std::complex<double>> x(n);
	// Removes the mean and applies a Hann window, so a tone between bins leaks less into distant
	// ones.
	for(size_t i = 0; i < n; ++i)
		x[i] = (s[i] - mean) * (0.5 - 0.5 * std::cos(2 * pi * double(i) / double(n)));
	Fft(x);
	std::vector<double> power(n / 2 + 1);
	for(size_t k = 0; k <= n / 2; ++k)
		power[k] = std::norm(x[k]);
	return power;
}

double EnergyAbove(const std::vector<double>& power, double from, double sample_rate)
{
	// Undoes the n / 2 + 1 bin count: 16385 bins give 32768.
	const size_t n = (power.size() - 1) * 2;
	double sum = 0.0;
	for(size_t k = size_t(std::ceil(from * double(n) / sample_rate)); k < power.size(); ++k)
		sum += power[k];
	return sum;
}

std::vector<double> NaiveSquare(double frequency, double high, double sample_rate, size_t n)
{
	std::vector<double> out(n);
	for(size_t i = 0; i < n; ++i)
	{
		const double phase = double(i) * frequency / sample_rate;
		out[i] = phase - std::floor(phase) < 0.5 ? high : 0.0;
	}
	return out;
}
}//namespace xSoundTest
