// The frame cutter and decoders of the streaming modes on a recorded stream
// of each mode (frames with a little junk between them, fed in the pieces
// a reader reads), in records per second and as a multiple of what the
// 19200-baud line can carry of that mode (target: 1000x or more).
//
//   build/bench/bench_stream_cutter [MEGABYTES]   (default 8 per mode)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "Rt61Stream.h"

namespace {

std::string Digits(int v, int width) {
  std::string s = std::to_string(v);
  return std::string(s.size() < static_cast<size_t>(width) ? width - s.size() : 0, '0') + s;
}

std::string Frame(StreamKind kind, std::mt19937& rng) {
  std::uniform_int_distribution<int> any(0, 9999), line(1, 4);
  switch (kind) {
    case StreamKind::Trace: {
      std::string f = "O" + Digits(any(rng), 4) + Digits(any(rng), 4) + Digits(any(rng), 4);
      for (int k = 0; k < rcTracciaGrafica::kSamples; ++k) f += Digits(any(rng), 4);
      return f + "\r";
    }
    case StreamKind::EmptyCups: return "N" + std::to_string(line(rng)) + Digits(any(rng), 4) + "0" + Digits(any(rng) % 300, 4) + "\r";
    case StreamKind::Calibration:
      return "P" + std::to_string(line(rng)) + Digits(any(rng), 4) + Digits(any(rng), 4) + Digits(any(rng), 4) + "\r";
    case StreamKind::StoredWeights:
      return "S" + std::to_string(line(rng)) + Digits(any(rng), 4) + Digits(any(rng), 4) + Digits(any(rng), 4) + "\r";
    case StreamKind::Encoder: {
      std::string f = "T" + Digits(any(rng) % 1000, 3);
      for (int k = 0; k < 6; ++k) f += Digits(any(rng), 4);
      return f + "\r";
    }
  }
  return {};
}

const char* Name(StreamKind kind) {
  switch (kind) {
    case StreamKind::Trace: return "trace O";
    case StreamKind::EmptyCups: return "empty cups N";
    case StreamKind::Calibration: return "calibration P";
    case StreamKind::StoredWeights: return "stored weights S";
    case StreamKind::Encoder: return "encoder T";
  }
  return "?";
}

}  // namespace

int main(int argc, char** argv) {
  const double megabytes = argc > 1 ? std::atof(argv[1]) : 8.0;
  // 19200 baud, 8N1: ten bits a byte.
  constexpr double kLineBytesPerSecond = 19200.0 / 10.0;
  std::printf("%-18s %9s %14s %14s %9s\n", "mode", "frame B", "records/s", "line rec/s", "x line");
  double worst = 1e300;
  for (StreamKind kind : {StreamKind::Trace, StreamKind::EmptyCups, StreamKind::Calibration, StreamKind::StoredWeights,
                          StreamKind::Encoder}) {
    std::mt19937 rng(7);
    std::string stream;
    size_t frames = 0, frameBytes = 0;
    while (stream.size() < megabytes * 1e6) {
      const std::string f = Frame(kind, rng);
      frameBytes += f.size();
      ++frames;
      stream += f;
      if (frames % 50 == 0) stream += "#junk\r";  // now and then some noise
    }
    cStreamDecoder decoder(kind);
    size_t taken = 0;
    const auto start = std::chrono::steady_clock::now();
    for (size_t at = 0; at < stream.size(); at += cStreamReader::kReadBytes) {
      decoder.Feed(std::string_view(stream).substr(at, cStreamReader::kReadBytes));
      // The tick's takes, as fast as they can go here.
      switch (kind) {
        case StreamKind::Trace:
          while (decoder.NextTrace()) ++taken;
          break;
        case StreamKind::EmptyCups:
          while (decoder.NextEmptyCup()) ++taken;
          break;
        case StreamKind::Calibration:
          while (decoder.NextCalibration()) ++taken;
          break;
        default: break;
      }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto counts = decoder.Counts();
    if (kind == StreamKind::StoredWeights || kind == StreamKind::Encoder) taken = counts.frames;
    const double perSecond = static_cast<double>(counts.frames) / seconds;
    const double frameLength = static_cast<double>(frameBytes) / static_cast<double>(frames);
    const double lineRate = kLineBytesPerSecond / frameLength;
    const double ratio = perSecond / lineRate;
    worst = std::min(worst, ratio);
    std::printf("%-18s %9.0f %14.0f %14.1f %8.0fx%s\n", Name(kind), frameLength, perSecond, lineRate, ratio,
                taken == frames && counts.frames == frames ? "" : "  (records lost!)");
  }
  std::printf("slowest mode: %.0fx what the line can carry (target 1000x)\n", worst);
  return 0;
}
