/*
 * Formats local dates and times from a time_t and turns a moment into minutes of local wall-clock
 * time. Every function gets its fields from Local, which fills a zeroed tm with localtime_r.
 */
#include "DateTime.h"

#include <chrono>
#include <cstdio>

namespace {
std::tm Local(std::time_t when) {
  std::tm tm{};
  localtime_r(&when, &tm);
  return tm;
}
}  // namespace

std::string FormatDate(std::time_t when) {
  const std::tm tm = Local(when);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
  return buf;
}

std::string FormatTime(std::time_t when) {
  const std::tm tm = Local(when);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

// tm_gmtoff shifts the UTC seconds to local ones, so the minutes follow the wall clock across a
// zone or daylight change.
double DateTimeMinutes(std::time_t when) {
  const std::tm tm = Local(when);
  // Local wall-clock time, as the operator reads it.
  return static_cast<double>(when + tm.tm_gmtoff) / 60.0;
}

double NowDateTimeMinutes() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  // The milliseconds are split off before to_time_t, which would drop them. For example, 12.345 s
  // past a minute adds 345/60000 minutes.
  const auto whole = floor<seconds>(now);
  const auto ms = duration_cast<milliseconds>(now - whole).count();
  return DateTimeMinutes(system_clock::to_time_t(whole)) + static_cast<double>(ms) / 60000.0;
}
