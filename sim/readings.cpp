/*
 * Produces all numbers from one seed in two ways. Per-line and per-cup constants come from hashing
 * the seed with a salt, the line and the cup, so they do not depend on call order. Noise and other
 * draws come from a Mersenne Twister seeded the same way, so each value depends on how many draws
 * came before it.
 */
#include "readings.h"

#include <algorithm>
#include <cmath>

namespace pv6sim {

namespace {
uint64_t Mix(uint64_t x) {  // splitmix64 finaliser
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}
}  // namespace

Readings::Readings(uint64_t seed) : seed_(seed), engine_(seed) {}

double Readings::Uniform() {
  // 53 random bits; the standard distributions may differ between library
  // versions, and a seed must give the same run everywhere.
  return static_cast<double>(engine_() >> 11) * 0x1.0p-53;
}

double Readings::Normal(double mean, double sd) {
  // 1 - Uniform() lies in (0, 1], which keeps log away from zero. The Box-Muller form turns two
  // uniforms into one normal value.
  const double u1 = 1.0 - Uniform();  // (0, 1]
  const double u2 = Uniform();
  return mean + sd * std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * M_PI * u2);
}

int Readings::Noise(int amplitude) {
  // With amplitude 2 this is engine % 5 - 2, one of -2 to 2.
  return static_cast<int>(engine_() % static_cast<uint64_t>(2 * amplitude + 1)) - amplitude;
}

uint64_t Readings::Hash(uint64_t salt, int line, int cup) const {
  // The line goes in the high 32 bits and the cup in the low 32, so each non-negative pair gives a
  // different input to the inner mix.
  return Mix(seed_ ^ Mix(salt ^ (static_cast<uint64_t>(line) << 32 | static_cast<uint32_t>(cup))));
}

int Readings::CupTare(int line, int cup) const {
  const uint64_t h = Hash(0, line, cup);
  // (h >> 32) % 40 == 0 marks about one cup in forty, which then weighs 25 + (h >> 40) % 50 more.
  const int damaged = (h >> 32) % 40 == 0 ? 25 + static_cast<int>((h >> 40) % 50) : 0;
  return 120 + static_cast<int>(h % 60) + damaged;
}

int Readings::FreshDirt(int line, int cup) const {
  const uint64_t h = Hash(0x64697274ULL << 32, line, cup);
  return h % 30 == 0 ? 8 + static_cast<int>((h >> 16) % 50) : 0;
}

int Readings::TrueFactor(int line) const { return 940 + static_cast<int>(Hash(0x6b, line, 0) % 120); }

int Readings::ZeroDrift(int line) const { return static_cast<int>(Hash(0x7a, line, 0) % 13) - 6; }

std::vector<int> Readings::CupSignal(int tare, int weight, int samples, int centre) {
  std::vector<int> out(static_cast<size_t>(samples));
  // A flat top over 30% of the window, ramps of 12% either side.
  const double flat = 0.15 * samples;
  const double ramp = 0.12 * samples;
  for (int i = 0; i < samples; ++i) {
    // Distance to centre is measured round the window. With 100 samples and centre 95, sample 3 is
    // min(92, 8) = 8 apart, so the pulse wraps past the end.
    const int apart = std::abs(i - centre) % samples;
    const double d = std::min(apart, samples - apart);
    double shape = 0.0;
    if (d <= flat) shape = 1.0;
    else if (d < flat + ramp) shape = (flat + ramp - d) / ramp;
    out[static_cast<size_t>(i)] =
        std::max(0, tare + static_cast<int>(std::lround(weight * shape)) + Noise(2));
  }
  return out;
}

}  // namespace pv6sim
