#include "Rt61Line.h"

#include <algorithm>

namespace {
constexpr char kCR = '\r';
// An answer longer than this is line noise; keep the newest part only, so a
// babbling line cannot make the buffer grow without end.
constexpr size_t kMaxAnswer = 64 * 1024;
}  // namespace

cRt61Line::cRt61Line()
    : ownPort_(std::make_unique<cPort>()),
      ownClock_(std::make_unique<cSteadyClock>()),
      line_(ownPort_.get()),
      clock_(ownClock_.get()) {}

cRt61Line::cRt61Line(cLinkClock& clock)
    : ownPort_(std::make_unique<cPort>()), line_(ownPort_.get()), clock_(&clock) {}

cRt61Line::cRt61Line(cSerialLine& line, cLinkClock& clock) : line_(&line), clock_(&clock) {}

cRt61Line::~cRt61Line() { Close(); }

void cRt61Line::Create(std::uint8_t portNumber, std::int32_t baudRate, std::string device) {
  if (ownPort_) ownPort_->Create(portNumber, baudRate, std::move(device));
}

bool cRt61Line::Open() {
  if (!ownPort_) return true;
  portWanted_ = true;
  lastOpenTry_ = clock_->Now();
  portUp_ = ownPort_->Open();
  return portUp_;
}

void cRt61Line::Close() {
  portWanted_ = false;
  portUp_ = false;
  if (ownPort_) ownPort_->Close();
}

std::string cRt61Line::PortDevice() const { return ownPort_ ? ownPort_->Device() : std::string(); }

PortFault cRt61Line::PortProblem() const { return ownPort_ ? ownPort_->Fault() : PortFault{}; }

void cRt61Line::TellPortEvent(PortEvent::Kind kind) {
  if (OnPortEvent) OnPortEvent(PortEvent{kind, ownPort_->PortNumber(), ownPort_->Device(), ownPort_->Fault()});
}

bool cRt61Line::PortClosed() const { return ownPort_ && !ownPort_->IsOpen(); }

bool cRt61Line::LineDown() {
  if (!PortClosed()) return false;
  if (portUp_) {
    // The port closed itself on an error or a hang-up: say so once, and
    // count the time to the first new try from here.
    portUp_ = false;
    lastOpenTry_ = clock_->Now();
    TellPortEvent(PortEvent::Kind::Lost);
  }
  return true;
}

void cRt61Line::KeepPortOpen() {
  if (!ownPort_ || !portWanted_ || !LineDown()) return;
  const auto now = clock_->Now();
  if (now - lastOpenTry_ < kReopenInterval) return;
  lastOpenTry_ = now;
  if (!ownPort_->Open()) return;
  portUp_ = true;
  TellPortEvent(PortEvent::Kind::Reopened);
}

void cRt61Line::Pause() { clock_->Sleep(kTimeUnit * kPauseUnits); }

cTransaction cRt61Line::Failed(LinkOutcome step, std::string answer) const {
  if (Stopping()) return {LinkOutcome::Cancelled, step, std::move(answer)};
  return {PortClosed() ? LinkOutcome::PortDown : step, step, std::move(answer)};
}

int cRt61Line::MillisecondsTo(cLinkClock::time_point deadline) const {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_->Now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60000));
}

// Reads one byte at a time until the expected character comes back; other
// bytes are dropped. The 1.728 s run from the start of this wait.
bool cRt61Line::WaitEcho(char expected) {
  const auto deadline = clock_->Now() + kTimeUnit * kEchoWaitUnits;
  std::string got;
  while (clock_->Now() < deadline && !Stopping()) {
    if (LineDown()) return false;
    line_->WaitReadable(WaitSlice(MillisecondsTo(deadline)));
    if (line_->Read(got, 1) && got.find(expected) != std::string::npos) return true;
  }
  return false;
}

// Echo mode 1: the whole text, its CR included, must come back.
bool cRt61Line::WaitWholeEcho(const std::string& text) {
  const auto deadline = clock_->Now() + kTimeUnit * kEchoWaitUnits;
  const int chunk = std::min<int>(static_cast<int>(text.size()) + 5, cSerialLine::kMaxTransfer);
  std::string echo, got;
  while (clock_->Now() < deadline && !Stopping()) {
    if (LineDown()) return false;
    line_->WaitReadable(WaitSlice(MillisecondsTo(deadline)));
    if (line_->Read(got, chunk)) echo += got;
    if (echo == text) return true;
    if (echo.size() > kMaxAnswer) echo.erase(0, echo.size() - text.size());
  }
  return false;
}

bool cRt61Line::SendText(const std::string& text, int echoMode) {
  KeepPortOpen();
  const int length = static_cast<int>(text.size());
  if (length == 0) return true;
  // Every pass that has to be repeated uses up one of the five attempts,
  // whatever ended it: a lost echo, or a CR inside the text (the unit takes
  // the line as ended there). No text and no answer can keep it going.
  for (int attempt = 1; attempt <= kMaxAttempts && !Stopping(); ++attempt) {
    int endedAt = length;  // 1-based position of the character the pass ended at
    for (int i = 0; i < length; ++i) {
      const char c = text[static_cast<size_t>(i)];
      line_->Write(std::string(1, c));
      if (c != kCR) {
        if (echoMode != 0) continue;
        if (WaitEcho(c)) continue;
        // Abandon this pass: a lone CR clears the unit's line buffer.
        if (Stopping()) return false;
        line_->Write(std::string(1, kCR));
        endedAt = i + 1;
        break;
      }
      if (echoMode != 0 && !WaitWholeEcho(text) && !Stopping()) line_->Write(std::string(1, kCR));
      endedAt = i + 1;
      break;
    }
    // A failure at the last character before the CR (or at the CR itself)
    // still counts as sent; an earlier one sends the whole text again.
    if (endedAt >= length - 1) return true;
  }
  return false;
}

cTransaction cRt61Line::Send(const std::string& text, int echoMode) {
  if (Stopping() || readerActive_) return Failed(LinkOutcome::NotSent);
  if (SendText(text, echoMode)) return {};
  return Failed(LinkOutcome::NotSent);
}

bool cRt61Line::CollectAnswer(int timeout, char mustContain, std::string& answer,
                              const std::function<void(size_t)>& onBytes) {
  answer.clear();
  const auto deadline = clock_->Now() + kTimeUnit * std::max(timeout, 0);
  std::string chunk;
  while (clock_->Now() < deadline && !Stopping()) {
    if (LineDown()) return false;
    if (line_->Read(chunk, cSerialLine::kMaxTransfer)) {
      answer += chunk;
      if (answer.size() > kMaxAnswer) answer.erase(0, answer.size() - kMaxAnswer);
      if (onBytes) onBytes(answer.size());
    }
    if (!answer.empty() && answer.back() == kCR &&
        (mustContain == 0 || answer.find(mustContain) != std::string::npos))
      return true;
  }
  return false;
}

cTransaction cRt61Line::Exchange(const std::string& text, int timeout, char mustContain) {
  if (Stopping() || readerActive_ || !SendText(text, 0)) return Failed(LinkOutcome::NotSent);
  Pause();
  cTransaction t;
  if (!CollectAnswer(timeout, mustContain, t.answer)) return Failed(LinkOutcome::NoAnswer, std::move(t.answer));
  return t;
}

cTransaction cRt61Line::WriteAndCollect(const std::string& text, int timeout, char mustContain,
                                        const std::function<void(size_t)>& onBytes) {
  if (readerActive_) return Failed(LinkOutcome::NotSent);
  KeepPortOpen();
  if (Stopping() || !line_->Write(text)) return Failed(LinkOutcome::NotSent);
  cTransaction t;
  if (!CollectAnswer(timeout, mustContain, t.answer, onBytes)) return Failed(LinkOutcome::NoAnswer, std::move(t.answer));
  return t;
}

bool cRt61Line::WriteDirect(const std::string& text) {
  if (readerActive_ || PortClosed()) return false;
  return line_->Write(text);
}

cRt61Line::Drained cRt61Line::Drain(cLinkClock::duration quiet, cLinkClock::duration longest) {
  Drained d;
  const auto start = clock_->Now();
  auto last = start;
  std::string chunk;
  while (!Stopping() && !readerActive_ && !LineDown()) {
    const auto now = clock_->Now();
    if (now - last >= quiet) {
      d.quiet = true;
      break;
    }
    if (now - start >= longest) break;
    // One millisecond past the quiet mark: the whole milliseconds of the
    // wait are cut down, and a read of a quiet line would wait 0.6 s.
    line_->WaitReadable(MillisecondsTo(last + quiet) + 1);
    // A real port that stayed quiet for the whole wait is not read again:
    // its read would wait 0.6 s more on the silent line.
    if (clock_->Now() - last >= quiet) continue;
    if (line_->Read(chunk, cSerialLine::kMaxTransfer)) {
      d.bytes += chunk.size();
      last = clock_->Now();
    }
  }
  d.cut = Stopping();
  return d;
}
