// Time source of the command layer. Echo waits, pauses and answer deadlines
// are measured on a steady clock (it does not jump at midnight or when the
// operator sets the date); tests substitute a virtual one.
#pragma once

#include <chrono>

class cLinkClock {
 public:
  using time_point = std::chrono::steady_clock::time_point;
  using duration = std::chrono::steady_clock::duration;
  virtual ~cLinkClock() = default;
  virtual time_point Now() = 0;
  virtual void Sleep(duration d) = 0;
};

class cSteadyClock : public cLinkClock {
 public:
  time_point Now() override;
  void Sleep(duration d) override;
};
