// The serial line between the unit and the supervisor, seen from the unit:
// the time each byte takes on the wire in both directions, the bytes the
// supervisor sent (kept for the tests), and the faults a test can ask for
// (a lost echo, junk, late or broken answers, a silent transmitter).
#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "unit.h"

namespace pv6sim {

class Line : public Transmitter {
 public:
  // 19200 baud, 8N1: ten bits a byte.
  static constexpr std::chrono::nanoseconds kByteTime{1'000'000'000LL * 10 / 19200};
  static constexpr size_t kMaxLog = 8u << 20;

  explicit Line(bool paced) : paced_(paced) {}

  void SetPaced(bool paced) { paced_ = paced; }
  bool Paced() const { return paced_; }

  // ---- reception: bytes read from the pty are received one byte time apart
  void Arrived(std::string_view bytes, TimePoint at);
  // The next byte whose reception has ended by now, if any. Also keeps
  // track of the byte's position in its command line.
  std::optional<char> TakeReceived(TimePoint now);
  std::optional<TimePoint> NextReceiveDue() const;

  // ---- what the unit sends
  void Echo(char c, TimePoint now) override;
  void Answer(std::string text, TimePoint now) override;
  void Stream(std::string frame, TimePoint now) override;
  // Nothing queued, held back or unwritten: a frame would go out at once.
  bool Idle() const override { return tx_.empty() && backlog_.empty() && held_.empty(); }

  // ---- faults
  // Do not echo the character at this position (1-based, the carriage
  // return counting as a position) of each of the next `lines` lines.
  void DropEcho(int position, int lines);
  void JunkBeforeAnswer(std::string bytes) { junkBefore_ += bytes; }
  void DelayNextAnswer(Ms delay) { delay_ = delay; }
  void SplitNextAnswer(size_t head, Ms pause) { split_ = std::make_pair(head, pause); }
  void SetSilent(bool silent) { silent_ = silent; }
  // The next `frames` stream frames go out in pieces of `size` bytes with a
  // pause between two pieces.
  void FramesInPieces(size_t size, Ms pause, int frames) { pieces_ = {size, pause, frames}; }
  void JunkBeforeFrame(std::string bytes) { junkBeforeFrame_ += bytes; }
  // The next frame stops after its first n bytes and the transmitter falls
  // silent (as SetSilent(true)): a unit that died in the middle of a frame.
  void CutNextFrame(size_t n) { cut_ = n; }
  // Bytes put on the line all at once, with no time on the wire between
  // them, as one burst the reader gets in one read.
  void Burst(std::string_view bytes, TimePoint now);
  bool Silent() const { return silent_; }
  void Junk(std::string_view bytes, TimePoint now) { Send(bytes, now); }
  // Everything not yet sent is lost (the unit lost power).
  void Discard();

  // ---- transmission
  // Puts held answers whose time has come on the line.
  void Release(TimePoint now);
  // The bytes whose time on the wire has come, oldest first, with any that
  // the pty did not take yet; Written() removes what was written.
  const std::string& Outgoing(TimePoint now);
  const std::string& Backlog() const { return backlog_; }
  void Written(size_t n) { backlog_.erase(0, n); }
  bool HasBacklog() const { return !backlog_.empty(); }
  std::optional<TimePoint> NextSendDue() const;

  // ---- what the supervisor sent
  const std::string& Received() const { return received_; }
  size_t ReceivedCount() const { return receivedCount_; }
  void ClearReceived() {
    received_.clear();
    receivedCount_ = 0;
  }

 private:
  struct Held {
    TimePoint due;
    std::string bytes;
    std::deque<std::string> more;  // further pieces, each sent `pause` after the one before
    Ms pause{0};
  };
  struct Pieces {
    size_t size = 0;
    Ms pause{0};
    int frames = 0;
  };

  // Puts bytes on the timeline, none starting before notBefore.
  void Send(std::string_view bytes, TimePoint notBefore, bool paced = true);
  void Hold(Held held);
  // Sends a held item's bytes and holds back its next piece, if any.
  void SendHeld(Held held, TimePoint notBefore);

  bool paced_;
  bool silent_ = false;

  std::deque<std::pair<TimePoint, char>> rx_;
  TimePoint rxFree_{};
  std::string received_;
  size_t receivedCount_ = 0;

  int position_ = 0;  // of the last byte taken, in its line
  bool lineEnded_ = true;
  int dropPosition_ = 0;
  int dropLines_ = 0;
  int dropHere_ = 0;  // position whose echo this line loses, 0 for none

  std::deque<std::pair<TimePoint, char>> tx_;
  TimePoint txFree_{};
  std::string backlog_;
  std::vector<Held> held_;  // by due time

  std::string junkBefore_;
  std::optional<Ms> delay_;
  std::optional<std::pair<size_t, Ms>> split_;
  std::string junkBeforeFrame_;
  Pieces pieces_;
  std::optional<size_t> cut_;
};

}  // namespace pv6sim
