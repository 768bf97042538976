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
  const double u1 = 1.0 - Uniform();  // (0, 1]
  const double u2 = Uniform();
  return mean + sd * std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * M_PI * u2);
}

int Readings::Noise(int amplitude) {
  return static_cast<int>(engine_() % static_cast<uint64_t>(2 * amplitude + 1)) - amplitude;
}

int Readings::CupTare(int line, int cup) const {
  const uint64_t h = Mix(seed_ ^ Mix(static_cast<uint64_t>(line) << 32 | static_cast<uint32_t>(cup)));
  return 120 + static_cast<int>(h % 60);
}

std::vector<int> Readings::CupSignal(int tare, int weight, int samples) {
  std::vector<int> out(static_cast<size_t>(samples));
  for (int i = 0; i < samples; ++i) {
    const double x = static_cast<double>(i) / samples;
    // rise from 12% to 30% of the window, plateau, fall from 70% to 88%
    double shape = 0.0;
    if (x >= 0.12 && x < 0.30) shape = (x - 0.12) / 0.18;
    else if (x >= 0.30 && x < 0.70) shape = 1.0;
    else if (x >= 0.70 && x < 0.88) shape = (0.88 - x) / 0.18;
    out[static_cast<size_t>(i)] =
        std::max(0, tare + static_cast<int>(std::lround(weight * shape)) + Noise(2));
  }
  return out;
}

}  // namespace pv6sim
