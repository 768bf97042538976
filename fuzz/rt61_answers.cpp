// Fuzz target: the command layer against a control unit that answers with
// arbitrary bytes, on an in-memory line and a virtual clock. Whatever the
// texts and the answers, every operation must return, and within the time
// its echo waits, its time-out and one read allow.
//
// The input is used twice. First as it is: as a command text, and as the
// unit's answer to every line (the bytes ";\r40117\r" once kept
// SendCommand going for ever). Then as a script: operation codes, command
// texts and, for every byte the host writes, whether and when the unit
// echoes it and what it answers to a CR.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FakeLine.h"
#include "clRt61.h"

namespace {

using namespace std::chrono;

class Bytes {
 public:
  Bytes(const std::uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
  std::string Take(size_t n) {
    n = std::min(n, size_ - at_);
    std::string s(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return s;
  }

 private:
  const std::uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// The longest one operation may last on the line's clock: five passes of
// its text, every echo arriving at the last moment of its wait, then the
// pause, the caller's time-out and one more read.
cLinkClock::duration Bound(size_t textLength, int timeout) {
  const auto perEcho = cRT61::kTimeUnit * cRT61::kEchoWaitUnits + milliseconds(602);
  return static_cast<long>(cRT61::kMaxAttempts * (textLength + 1)) * perEcho +
         cRT61::kTimeUnit * (std::max(timeout, 0) + cRT61::kPauseUnits) + milliseconds(1300);
}

struct Rig {
  VirtualClock clock;
  FakeLine line{clock};
  cRT61 rt{line, clock};
  rcTestTaraTazza tares;

  // Every decoder over any text, as if the unit had answered it.
  void Decoders(const std::string& text) {
    (void)rt61::DecodeStatus(text);
    (void)rt61::DecodeTotals(text);
    (void)rt61::DecodeCells(text, 'Q');
    (void)rt61::DecodeCupTares(text, text, tares);
    (void)rt61::DecodeVersion(text);
    (void)rt61::DecodeBoardType(text);
    (void)rt61::DecodeRotation(text);
  }

  // Runs one operation and stops the run if it overstayed.
  template <class Op>
  void Timed(const char* name, size_t textLength, int timeout, Op op) {
    const auto start = clock.Now();
    op();
    const auto took = clock.Now() - start;
    if (took > Bound(textLength, timeout)) {
      std::fprintf(stderr, "%s took %.3f s of line time (text %zu, time-out %d)\n", name,
                   duration<double>(took).count(), textLength, timeout);
      std::abort();
    }
  }

  // Every operation once; the answers come from the line as it is set up.
  void AllOperations(const std::string& text) {
    Timed("SendCommand/0", text.size(), 0, [&] { rt.SendCommand(text, 0); });
    Timed("SendCommand/1", text.size(), 0, [&] { rt.SendCommand(text, 1); });
    Timed("SendLetterCommand", text.size() + 2, 0, [&] { rt.SendLetterCommand('F', text); });
    Timed("ReadStatus", 2, 500, [&] { rt.ReadStatus(500); });
    Timed("ReadTotals", 3, 5000, [&] { rt.ReadTotals(5000, "2"); });
    Timed("QueryCells", 0, 1500, [&] { rt.QueryCells('Q', 1500); });
    Timed("ReadCupTares", 0, 1000, [&] { rt.ReadCupTares("500013", 1000, tares); });
    Timed("ReadVersion", 3, 500, [&] { rt.ReadVersion(500); });
    Timed("ReadBoardType", 3, 500, [&] { rt.ReadBoardType(500); });
    Timed("ReadRotation", 3, 500, [&] { rt.ReadRotation(500); });
    Decoders(text);
    (void)rt.GetVersion();
  }
};

// The unit echoes every character but CR and answers every line with the
// whole input.
void AsItIs(const std::string& input) {
  Rig r;
  r.line.onByte = [&r, &input](char c) { r.line.Feed(c == '\r' ? input : std::string(1, c)); };
  r.AllOperations(input);
}

// The input as a script.
void Scripted(Bytes& in) {
  Rig r;
  r.line.onByte = [&r, &in](char c) {
    const std::uint8_t how = in.Next();
    const auto perByte = (how & 0x40) ? FakeLine::duration::zero() : FakeLine::kByteTime;
    if (c != '\r') {
      if (!(how & 1)) r.line.Feed(std::string(1, c), microseconds(300) * ((how >> 1) & 7), perByte);
      return;
    }
    const size_t length = in.Next();
    r.line.Feed(in.Take(length), milliseconds(10) * (how & 0x3f), perByte);
  };
  for (int ops = 0; ops < 48 && !in.Empty(); ++ops) {
    const std::uint8_t op = in.Next();
    r.line.failWrites = (op & 0x80) != 0;
    const int timeout = 100 * (in.Next() % 60);
    std::string text = in.Take(in.Next() % 48);
    switch (op % 16) {
      case 0: r.Timed("SendCommand/0", text.size(), 0, [&] { r.rt.SendCommand(text, 0); }); break;
      case 1: r.Timed("SendCommand/1", text.size(), 0, [&] { r.rt.SendCommand(text, 1); }); break;
      case 2: r.Timed("ReadStatus", 2, timeout, [&] { r.rt.ReadStatus(timeout); }); break;
      case 3:
        r.Timed("SendLetterCommand", text.size() + 2, 0, [&] {
          r.rt.SendLetterCommand(text.empty() ? 'G' : text[0], text.empty() ? text : text.substr(1));
        });
        break;
      case 4: r.Timed("SendLotData", text.size() + 2, 0, [&] { r.rt.SendLotData(timeout, text); }); break;
      case 5: r.Timed("SendCalibration", text.size() + 2, 0, [&] { r.rt.SendCalibration(timeout, text); }); break;
      case 6: r.Timed("ReadTotals", text.size() + 2, timeout, [&] { r.rt.ReadTotals(timeout, text); }); break;
      case 7:
        r.Timed("QueryCells", 0, timeout, [&] { r.rt.QueryCells(text.empty() ? 'Q' : text[0], timeout); });
        break;
      case 8: r.Timed("ReadCupTares", 0, timeout, [&] { r.rt.ReadCupTares(text, timeout, r.tares); }); break;
      case 9: r.Timed("ReadVersion", 3, timeout, [&] { r.rt.ReadVersion(timeout); }); break;
      case 10: r.Timed("ReadBoardType", 3, timeout, [&] { r.rt.ReadBoardType(timeout); }); break;
      case 11: r.Timed("ReadRotation", 3, timeout, [&] { r.rt.ReadRotation(timeout); }); break;
      case 12: r.Timed("SetRotation", 3, timeout, [&] { r.rt.SetRotation(timeout, op & 0x20); }); break;
      case 13:
        r.Timed("SetTareDelay", 6, 0, [&] { r.rt.SetTareDelay(timeout, static_cast<int>(text.size()) * 37 - 200); });
        break;
      case 14: r.Timed("SetMagnetType", 4, 0, [&] { r.rt.SetMagnetType(timeout, op & 1); }); break;
      default: r.AllOperations(text); break;
    }
    r.Decoders(text);
    (void)r.rt.GetVersion();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  AsItIs(std::string(reinterpret_cast<const char*>(data), size));
  Bytes in(data, size);
  Scripted(in);
  return 0;
}
