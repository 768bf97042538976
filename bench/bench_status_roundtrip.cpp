// Round trip of one status request ("A", its echo, CR, the 8.64 ms pause
// and the answer) over a pseudo-terminal against the simulated control unit
// paced at 19200 baud, beside the floor a real wire sets for it.
//
//   build/bench/bench_status_roundtrip [requests]
//
// Prints the median and spread of the measured round trips, the floor and
// their ratio.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "clRt61.h"
#include "sim_process.h"

int main(int argc, char** argv) {
  const int requests = argc > 1 ? std::max(5, std::atoi(argv[1])) : 200;
  pv6sim::SimProcess sim;
  if (!sim.Start()) {
    std::fprintf(stderr, "the simulator did not start\n");
    return 1;
  }
  cRT61 rt;
  rt.Create(1, 19200, sim.PtyPath());
  if (!rt.Open()) {
    std::fprintf(stderr, "cannot open %s\n", sim.PtyPath().c_str());
    return 1;
  }
  rt.ReadStatus(500);  // warm-up
  std::vector<double> ms;
  size_t answerBytes = 0;
  for (int i = 0; i < requests; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    const auto status = rt.ReadStatus(500);
    if (!status) {
      std::fprintf(stderr, "status request %d unanswered\n", i);
      return 1;
    }
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    answerBytes = status.answer.size();
  }
  std::sort(ms.begin(), ms.end());
  const double byteMs = 10.0 / 19200.0 * 1000.0;  // start, 8 data bits, stop
  const double pauseMs = 8.64;
  // "A" goes out and its echo comes back; then CR and the answer travel
  // while the program pauses; the read ends 1 ms after the last byte.
  const double floorMs = 2 * byteMs + std::max(pauseMs, byteMs * (1 + answerBytes)) + 1.0;
  const double median = ms[ms.size() / 2];
  std::printf("status round trip over a pty, unit paced at 19200 baud, %d requests\n", requests);
  std::printf("  answer          %zu bytes\n", answerBytes);
  std::printf("  measured        min %.2f ms  median %.2f ms  p90 %.2f ms  max %.2f ms\n", ms.front(),
              median, ms[ms.size() * 9 / 10], ms.back());
  std::printf("  wire floor      %.2f ms\n", floorMs);
  std::printf("  ratio           %.3f (median / floor; target at most 1.3)\n", median / floorMs);
  return 0;
}
