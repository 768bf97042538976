// Plausible numbers for what the unit measures: piece weights, load-cell
// readings with noise, cup tares and the weighing signal of one cup.
// Everything derives from one seed so that a run can be repeated.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace pv6sim {

class Readings {
 public:
  explicit Readings(uint64_t seed);

  double Uniform();  // in [0, 1)
  double Normal(double mean, double sd);
  int Noise(int amplitude);  // whole number in [-amplitude, amplitude]

  // Tare of one cup on one line: fixed for the run (a cup weighs what it
  // weighs), between 120 and 179.
  int CupTare(int line, int cup) const;

  // The weighing signal of one cup crossing the load cell: the cup's tare
  // as the baseline, a plateau raised by the piece's weight in the middle
  // of the window, a little noise everywhere; never below 0.
  std::vector<int> CupSignal(int tare, int weight, int samples);

 private:
  uint64_t seed_;
  std::mt19937_64 engine_;
};

}  // namespace pv6sim
