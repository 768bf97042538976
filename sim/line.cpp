/*
 * Simulates the serial line between host and unit in both directions, with byte timing. Arrived
 * stamps each incoming byte with the time it is complete and logs it; TakeReceived hands the bytes
 * to the unit once they are due and counts positions within each command line for the echo drops.
 * Outgoing bytes get their time slots in tx_ through Send, either at once or by way of held_, a
 * list sorted by due time that holds delayed answers and later pieces until Release moves them on.
 * Outgoing gathers the bytes whose time has come, and NextReceiveDue and NextSendDue tell the
 * caller when to wake next.
 */
#include "line.h"

#include <algorithm>
#include <utility>

namespace pv6sim {

void Line::Arrived(std::string_view bytes, TimePoint at) {
  for (char c : bytes) {
    // A byte is in once its last bit is: one byte time after the previous
    // byte ended, or after it reached us, whichever is later.
    const TimePoint done = paced_ ? std::max(rxFree_, at) + kByteTime : at;
    rxFree_ = done;
    rx_.emplace_back(done, c);
  }
  // When the log would pass kMaxLog, half of the cap is dropped from its oldest end, or all of it
  // if the log is shorter, so the recent bytes stay readable.
  if (received_.size() + bytes.size() > kMaxLog) {
    received_.erase(0, std::min(received_.size(), kMaxLog / 2));
  }
  received_.append(bytes);
  receivedCount_ += bytes.size();
}

std::optional<char> Line::TakeReceived(TimePoint now) {
  if (rx_.empty() || rx_.front().first > now) return std::nullopt;
  const char c = rx_.front().second;
  rx_.pop_front();
  // Counting restarts on the byte after a CR or Escape, and only then is the drop request taken,
  // so a DropEcho given mid-line applies from the next line: DropEcho(3, 2) silences the third
  // echo of each of the next two lines.
  if (lineEnded_) {
    position_ = 0;
    lineEnded_ = false;
    // With no lines left to drop, dropHere_ is 0, which position_ never equals once it has been
    // incremented below.
    dropHere_ = dropLines_ > 0 ? dropPosition_ : 0;
    if (dropLines_ > 0) --dropLines_;
  }
  ++position_;
  if (c == Unit::kReturn || c == Unit::kEscape) lineEnded_ = true;
  return c;
}

std::optional<TimePoint> Line::NextReceiveDue() const {
  if (rx_.empty()) return std::nullopt;
  return rx_.front().first;
}

void Line::DropEcho(int position, int lines) {
  dropPosition_ = position;
  dropLines_ = lines;
}

void Line::Echo(char c, TimePoint now) {
  // The position compared is the one set by TakeReceived, so a byte must be taken before it is
  // echoed.
  if (silent_ || position_ == dropHere_) return;
  Send(std::string_view(&c, 1), now);
}

void Line::Answer(std::string text, TimePoint now) {
  if (silent_) return;
  // Queued junk is prefixed and then cleared, so it goes in front of this answer only.
  Held held{now, junkBefore_ + text, {}, Ms(0)};
  junkBefore_.clear();
  if (delay_) {
    held.due = now + *delay_;
    delay_.reset();
  }
  if (split_) {
    // The head is clamped to the answer, yet the remainder is queued even when empty: split 100 on
    // a 10-byte answer sends the 10 bytes, then an empty piece after the pause.
    const size_t head = std::min(split_->first, held.bytes.size());
    held.more.push_back(held.bytes.substr(head));
    held.pause = split_->second;
    held.bytes.resize(head);
    split_.reset();
  }
  if (held.due > now) {
    // A late answer waits aside, so echoes of anything received meanwhile
    // still go out in time.
    Hold(std::move(held));
    return;
  }
  SendHeld(std::move(held), now);
}

void Line::Stream(std::string frame, TimePoint now) {
  if (silent_) return;
  frame.insert(0, std::exchange(junkBeforeFrame_, {}));
  if (cut_) {
    frame.resize(std::min(*cut_, frame.size()));
    cut_.reset();
    // After a cut the line is silent, so echoes, answers and frames are all dropped until silent_
    // is reset.
    silent_ = true;
  }
  Held held{now, std::move(frame), {}, pieces_.pause};
  if (pieces_.frames > 0 && pieces_.size > 0) {
    --pieces_.frames;
    // With a piece size of 4, a 10-byte frame sends bytes 0 to 3 now and queues bytes 4 to 7 and 8
    // to 9, each due one pause after the previous piece ends.
    for (size_t at = pieces_.size; at < held.bytes.size(); at += pieces_.size) {
      held.more.push_back(held.bytes.substr(at, pieces_.size));
    }
    held.bytes.resize(std::min(pieces_.size, held.bytes.size()));
  }
  SendHeld(std::move(held), now);
}

void Line::Burst(std::string_view bytes, TimePoint now) {
  if (silent_) return;
  // Burst bytes are sent unpaced, so the whole run takes the same slot.
  Send(bytes, now, false);
}

void Line::Discard() {
  tx_.clear();
  backlog_.clear();
  held_.clear();
}

void Line::Send(std::string_view bytes, TimePoint notBefore, bool paced) {
  // Every byte has its slot on one absolute timeline; a late wake-up sends
  // the bytes whose slots have passed at once instead of shifting the rest.
  for (char c : bytes) {
    const TimePoint start = std::max(txFree_, notBefore);
    const TimePoint done = paced_ && paced ? start + kByteTime : start;
    txFree_ = done;
    tx_.emplace_back(done, c);
  }
}

void Line::Hold(Held held) {
  // Inserting after equal due times keeps held_ sorted, with items that fall due together kept in
  // arrival order.
  const auto at = std::upper_bound(held_.begin(), held_.end(), held.due,
                                   [](TimePoint due, const Held& h) { return due < h.due; });
  held_.insert(at, std::move(held));
}

void Line::SendHeld(Held held, TimePoint notBefore) {
  Send(held.bytes, notBefore);
  if (held.more.empty()) return;
  held.bytes = std::move(held.more.front());
  held.more.pop_front();
  // The next piece falls due one pause after the last byte of this piece has left the line.
  held.due = txFree_ + held.pause;
  Hold(std::move(held));
}

void Line::Release(TimePoint now) {
  while (!held_.empty() && held_.front().due <= now) {
    Held held = std::move(held_.front());
    held_.erase(held_.begin());
    const TimePoint due = held.due;
    // Each item is sent from its own due time, not from now, so a late Release keeps the intended
    // timing.
    SendHeld(std::move(held), due);
  }
}

const std::string& Line::Outgoing(TimePoint now) {
  while (!tx_.empty() && tx_.front().first <= now) {
    backlog_ += tx_.front().second;
    tx_.pop_front();
  }
  return backlog_;
}

std::optional<TimePoint> Line::NextSendDue() const {
  std::optional<TimePoint> due;
  if (!tx_.empty()) due = tx_.front().first;
  if (!held_.empty() && (!due || held_.front().due < *due)) due = held_.front().due;
  return due;
}

}  // namespace pv6sim
