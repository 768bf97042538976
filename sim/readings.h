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
  // weighs), between 120 and 179; about one cup in forty is damaged or
  // caked with dirt and weighs 25 to 74 more.
  int CupTare(int line, int cup) const;

  // Dirt a cup picked up since its tare was taken: 0 for most cups, 8 to
  // 57 for about one cup in thirty. Fixed for the run: a dirty cup stays dirty.
  int FreshDirt(int line, int cup) const;

  // The true weighing factor of a line's load cell, 940..1059: what the
  // line calibration converges to.
  int TrueFactor(int line) const;

  // The zero offset of a line's load cell with nothing on it, -6..6.
  int ZeroDrift(int line) const;

  // The weighing signal of one cup crossing the load cell: the cup's tare
  // as the baseline, a pulse raised by the piece's weight centred on sample
  // `centre` (the window wraps round: the pulse may straddle its ends), a
  // little noise everywhere; never below 0.
  std::vector<int> CupSignal(int tare, int weight, int samples, int centre);

 private:
  uint64_t Hash(uint64_t salt, int line, int cup) const;

  uint64_t seed_;
  std::mt19937_64 engine_;
};

}  // namespace pv6sim
