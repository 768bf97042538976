// An in-memory serial line on a virtual clock, with a scripted control unit
// on the far end. Reads follow the real port's rules (return after more
// than 1 ms of quiet once data began, at the latest after count + 1 ms) but
// on virtual time, so a five-attempt echo failure runs in microseconds.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "LinkClock.h"
#include "clPort.h"

class VirtualClock : public cLinkClock {
 public:
  time_point Now() override { return now_; }
  void Sleep(duration d) override {
    if (d > duration::zero()) now_ += d;
  }
  void Set(time_point t) {
    if (t > now_) now_ = t;
  }
  double SecondsSinceStart() const {
    return std::chrono::duration<double>(now_ - time_point{}).count();
  }

 private:
  time_point now_{};
};

// Real time plus a jump the test can add, for a real port: the five
// seconds before a lost port is tried again pass at once. Counts how often
// the time is read: an operation that spins on a dead port reads it
// without end.
class JumpClock : public cLinkClock {
 public:
  time_point Now() override {
    ++reads;
    return std::chrono::steady_clock::now() + jump_;
  }
  void Sleep(duration d) override {
    if (d > duration::zero()) std::this_thread::sleep_for(d);
  }
  void Jump(duration d) { jump_ += d; }
  long reads = 0;

 private:
  duration jump_{};
};

class FakeLine : public cSerialLine {
 public:
  using duration = cLinkClock::duration;
  static constexpr auto kByteTime = std::chrono::microseconds(521);

  explicit FakeLine(VirtualClock& clock) : clock_(clock) {}

  // Called for every byte the host writes, at the time of the write.
  std::function<void(char)> onByte;

  bool Write(const std::string& text) override {
    writes.push_back(text);
    if (failWrites) return false;
    const std::string sent = text.substr(0, kMaxTransfer);
    written += sent;
    for (char c : sent)
      if (onByte) onByte(c);
    return true;
  }

  bool Read(std::string& text, int count) override {
    using namespace std::chrono;
    text.clear();
    ++reads;
    if (count > kMaxTransfer) count = kMaxTransfer;
    if (count <= 0) return false;
    const auto start = clock_.Now();
    const auto total = start + milliseconds(count + 1);
    auto t = start;
    cLinkClock::time_point last{};
    while (static_cast<int>(text.size()) < count) {
      auto limit = total;
      if (!text.empty()) limit = std::min(total, last + milliseconds(1));
      if (incoming_.empty() || incoming_.front().first > limit) {
        t = std::max(t, limit);
        break;
      }
      t = std::max(t, incoming_.front().first);
      text += incoming_.front().second;
      incoming_.pop_front();
      last = t;
    }
    clock_.Set(t);
    return !text.empty();
  }

  // Schedules bytes from the unit: the first after `after`, then one per
  // perByte (the wire speed by default).
  void Feed(const std::string& bytes, duration after = duration::zero(),
            duration perByte = kByteTime) {
    auto t = std::max(clock_.Now() + after, lastScheduled_);
    for (char c : bytes) {
      t += perByte;
      incoming_.emplace_back(t, c);
    }
    lastScheduled_ = t;
  }

  size_t Pending() const { return incoming_.size(); }

  std::string written;              // every byte the host wrote, in order
  std::vector<std::string> writes;  // one entry per Write call
  bool failWrites = false;
  int reads = 0;

 private:
  VirtualClock& clock_;
  std::deque<std::pair<cLinkClock::time_point, char>> incoming_;
  cLinkClock::time_point lastScheduled_{};
};

// A control unit that echoes each character but CR and answers whole lines
// from a table. Echoes can be dropped by the index of the byte in the whole
// conversation (0-based) or by a rule.
class ScriptedUnit {
 public:
  explicit ScriptedUnit(FakeLine& line) : line_(line) {
    line_.onByte = [this](char c) { OnByte(c); };
  }

  std::map<std::string, std::string> answers;  // command line (no CR) -> answer bytes
  std::set<int> dropEchoAt;                    // byte indexes whose echo is lost
  std::function<bool(char)> dropEchoIf;        // characters whose echo is always lost
  bool silent = false;
  bool echoWholeTextInMode1 = true;            // answer a lone CR to "-3"/"-4" lines
  FakeLine::duration answerDelay = std::chrono::milliseconds(0);
  std::vector<std::string> lines;              // command lines received

 private:
  void OnByte(char c) {
    const int index = byteIndex_++;
    if (silent) return;
    if (c != '\r') {
      current_ += c;
      const bool drop = dropEchoAt.count(index) || (dropEchoIf && dropEchoIf(c));
      if (!drop) line_.Feed(std::string(1, c));
      return;
    }
    lines.push_back(current_);
    auto it = answers.find(current_);
    if (it != answers.end()) {
      line_.Feed(it->second, answerDelay);
    } else if (echoWholeTextInMode1 && current_.size() >= 2 && current_[0] == '-' &&
               (current_[1] == '3' || current_[1] == '4')) {
      line_.Feed("\r", answerDelay);
    }
    current_.clear();
  }

  FakeLine& line_;
  std::string current_;
  int byteIndex_ = 0;
};
