#include "clRt61.h"

#include "FixedWidth.h"

#include <algorithm>
#include <cstdio>

namespace {
// An answer longer than this is line noise; keep the newest part only, so a
// babbling line cannot make the buffer grow without end.
constexpr size_t kMaxAnswer = 64 * 1024;

// The answer's text without its final CR: fields are cut from here, so a
// short answer leaves the missing fields empty instead of holding the CR.
std::string Body(const std::string& answer) {
  if (!answer.empty() && answer.back() == '\r') return answer.substr(0, answer.size() - 1);
  return answer;
}

long LeadingInt(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  long v = 0;
  bool any = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && v < 100000000) {
    v = v * 10 + (text[i] - '0');
    ++i;
    any = true;
  }
  return any ? v : -1;
}
}  // namespace

cRT61::cRT61(OperatorDialogs& dialogs)
    : ownPort_(std::make_unique<cPort>()),
      ownClock_(std::make_unique<cSteadyClock>()),
      line_(ownPort_.get()),
      clock_(ownClock_.get()),
      dialogs_(dialogs) {}

cRT61::cRT61(OperatorDialogs& dialogs, cLinkClock& clock)
    : ownPort_(std::make_unique<cPort>()), line_(ownPort_.get()), clock_(&clock), dialogs_(dialogs) {}

cRT61::cRT61(cSerialLine& line, cLinkClock& clock, OperatorDialogs& dialogs)
    : line_(&line), clock_(&clock), dialogs_(dialogs) {}

cRT61::~cRT61() { Close(); }

void cRT61::Create(std::uint8_t portNumber, std::int32_t baudRate) {
  if (ownPort_) ownPort_->Create(portNumber, baudRate);
}

bool cRT61::Open() {
  if (!ownPort_) return true;
  portWanted_ = true;
  lastOpenTry_ = clock_->Now();
  portUp_ = ownPort_->Open();
  return portUp_;
}

void cRT61::Close() {
  portWanted_ = false;
  portUp_ = false;
  if (ownPort_) ownPort_->Close();
}

std::string cRT61::PortDevice() const { return ownPort_ ? ownPort_->Device() : std::string(); }

const std::string& cRT61::PortProblem() const {
  static const std::string none;
  return ownPort_ ? ownPort_->Problem() : none;
}

void cRT61::PortEvent(const std::string& what) {
  if (OnPortEvent)
    OnPortEvent("Porta COM" + std::to_string(ownPort_->PortNumber()) + " (" + ownPort_->Device() + ") " + what);
}

bool cRT61::LineDown() {
  if (!ownPort_) return false;
  if (ownPort_->IsOpen()) return false;
  if (portUp_) {
    // The port closed itself on an error or a hang-up: say so once, and
    // count the time to the first new try from here.
    portUp_ = false;
    lastOpenTry_ = clock_->Now();
    PortEvent("persa: " + ownPort_->ProblemReason());
  }
  return true;
}

void cRT61::KeepPortOpen() {
  if (!ownPort_ || !portWanted_ || !LineDown()) return;
  const auto now = clock_->Now();
  if (now - lastOpenTry_ < kReopenInterval) return;
  lastOpenTry_ = now;
  if (!ownPort_->Open()) return;
  portUp_ = true;
  PortEvent("di nuovo aperta");
}

void cRT61::Pause() { clock_->Sleep(kTimeUnit * kPauseUnits); }

void cRT61::Fail(const std::string& message) {
  dialogs_.Beep();
  dialogs_.Error(message);
}

int cRT61::MillisecondsTo(cLinkClock::time_point deadline) const {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_->Now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60000));
}

// Reads one byte at a time until the expected character comes back; other
// bytes are dropped. The 1.728 s run from the start of this wait.
bool cRT61::WaitEcho(char expected) {
  const auto deadline = clock_->Now() + kTimeUnit * kEchoWaitUnits;
  std::string got;
  while (clock_->Now() < deadline) {
    if (LineDown()) return false;
    line_->WaitReadable(MillisecondsTo(deadline));
    if (line_->Read(got, 1) && got.find(expected) != std::string::npos) return true;
  }
  return false;
}

// Echo mode 1: the whole text, its CR included, must come back.
bool cRT61::WaitWholeEcho(const std::string& text) {
  const auto deadline = clock_->Now() + kTimeUnit * kEchoWaitUnits;
  const int chunk = std::min<int>(static_cast<int>(text.size()) + 5, cSerialLine::kMaxTransfer);
  std::string echo, got;
  while (clock_->Now() < deadline) {
    if (LineDown()) return false;
    line_->WaitReadable(MillisecondsTo(deadline));
    if (line_->Read(got, chunk)) echo += got;
    if (echo == text) return true;
    if (echo.size() > kMaxAnswer) echo.erase(0, echo.size() - text.size());
  }
  return false;
}

bool cRT61::SendCommand(const std::string& text, int echoMode) {
  KeepPortOpen();
  const int length = static_cast<int>(text.size());
  if (length == 0) return true;
  // Every pass that has to be repeated uses up one of the five attempts,
  // whatever ended it: a lost echo, or a CR inside the text (the unit takes
  // the line as ended there). No text and no answer can keep it going.
  for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
    int endedAt = length;  // 1-based position of the character the pass ended at
    for (int i = 0; i < length; ++i) {
      const char c = text[static_cast<size_t>(i)];
      line_->Write(std::string(1, c));
      if (c != kCR) {
        if (echoMode != 0) continue;
        if (WaitEcho(c)) continue;
        // Abandon this pass: a lone CR clears the unit's line buffer.
        line_->Write(std::string(1, kCR));
        endedAt = i + 1;
        break;
      }
      if (echoMode != 0 && !WaitWholeEcho(text)) line_->Write(std::string(1, kCR));
      endedAt = i + 1;
      break;
    }
    // A failure at the last character before the CR (or at the CR itself)
    // still counts as sent; an earlier one sends the whole text again.
    if (endedAt >= length - 1) return true;
  }
  return false;
}

bool cRT61::CollectAnswer(int timeout, char mustContain) {
  answer_.clear();
  const auto deadline = clock_->Now() + kTimeUnit * std::max(timeout, 0);
  std::string chunk;
  while (clock_->Now() < deadline) {
    if (LineDown()) return false;
    if (line_->Read(chunk, cSerialLine::kMaxTransfer)) {
      answer_ += chunk;
      if (answer_.size() > kMaxAnswer) answer_.erase(0, answer_.size() - kMaxAnswer);
    }
    if (!answer_.empty() && answer_.back() == kCR &&
        (mustContain == 0 || answer_.find(mustContain) != std::string::npos))
      return true;
  }
  return false;
}

// Sends text (echo mode 0), pauses and collects the answer; an empty
// message means that failure is not reported to the operator.
bool cRT61::Exchange(const std::string& text, int timeout, const std::string& notSent,
                     const std::string& noAnswer) {
  if (!SendCommand(text, 0)) {
    if (!notSent.empty()) Fail(notSent);
    return false;
  }
  Pause();
  if (!CollectAnswer(timeout, 0)) {
    if (!noAnswer.empty()) Fail(noAnswer);
    return false;
  }
  return true;
}

bool cRT61::ReadStatus(int timeout) {
  if (!Exchange("A\r", timeout, "", "")) return false;
  const std::string a = Body(answer_);
  status_.state = AnswerField(a, 1, 1);
  status_.program = AnswerField(a, 2, 2);
  status_.rate = AnswerField(a, 4, 3);
  status_.auxChar = AnswerField(a, 7, 1);
  status_.cupNumber = AnswerField(a, 8, 3);
  return true;
}

bool cRT61::SendLetterCommand(char letter, const std::string& parameter) {
  if (SendCommand(std::string(1, letter) + parameter + kCR, 0)) return true;
  Fail(std::string("Il comando ") + letter + " non è andato a buon fine");
  return false;
}

bool cRT61::SendLotData(int /*timeout*/, const std::string& data) {
  if (SendCommand("V" + SpacesToZeros(data) + kCR, 0)) return true;
  Fail("Il comando V non è stato trasmesso correttamente");
  return false;
}

bool cRT61::SendCalibration(int /*timeout*/, const std::string& data) {
  if (SendCommand("(" + SpacesToZeros(data) + kCR, 0)) return true;
  Fail("Il comando ( non è stato trasmesso correttamente");
  return false;
}

bool cRT61::ReadTotals(int timeout, const std::string& selector) {
  if (!Exchange("V" + selector + kCR, timeout, "Il comando V non è stato trasmesso correttamente",
                "Il comando V non ha ricevuto una risposta corretta"))
    return false;
  const std::string a = Body(answer_);
  totals_.state = AnswerField(a, 2, 1);
  for (int k = 1; k <= 12; ++k) totals_.exitTotals[k - 1] = AnswerField(a, 8 * k - 7, 8);
  for (int k = 1; k <= 4; ++k) totals_.groupTotals[k - 1] = AnswerField(a, 8 * k + 89, 8);
  for (int k = 1; k <= 30; ++k) totals_.extraTotals[k - 1] = AnswerField(a, 8 * k + 129, 8);
  return true;
}

bool cRT61::QueryCells(char letter, int timeout) {
  KeepPortOpen();
  if (!line_->Write(std::string(1, letter) + kCR)) {
    Fail(std::string("Il comando ") + letter + " non è andato a buon fine");
    return false;
  }
  if (!CollectAnswer(timeout, letter)) {
    Fail(std::string("Il comando ") + letter + " non ha ricevuto una risposta corretta");
    return false;
  }
  const std::string a = Body(answer_);
  for (int k = 1; k <= 4; ++k) cells_.cells[k - 1] = AnswerField(a, 4 * k - 2, 4);
  return true;
}

bool cRT61::ReadCupTares(const std::string& parameter, int timeout) {
  KeepPortOpen();
  if (!line_->Write("R" + parameter + kCR)) {
    Fail("Il comando tara tazza non è andato a buon fine");
    return false;
  }
  if (!CollectAnswer(timeout, 'R')) {
    Fail("Il comando R non ha ricevuto una risposta corretta");
    return false;
  }
  const std::string a = Body(answer_);
  const int p = static_cast<int>(a.find('R')) + 1;
  cupTares_.firstCup = parameter.substr(0, 3);
  const long first = LeadingInt(parameter.substr(0, 3));
  const long count = LeadingInt(parameter.size() > 3 ? parameter.substr(3, 3) : std::string());
  if (first < 1 || count < 0) return true;
  for (long j = 0; j < count; ++j) {
    const long cup = first + j;
    if (cup > rcTestTaraTazza::kCups) break;  // beyond the table: not stored
    for (int k = 1; k <= rcTestTaraTazza::kLines; ++k) {
      const int pos = p + 7 + 16 * static_cast<int>(j) + 4 * (k - 1);
      cupTares_.tare[rcTestTaraTazza::Index(k, static_cast<int>(cup))] = AnswerField(a, pos, 4);
    }
  }
  return true;
}

bool cRT61::ReadVersion(int timeout) {
  if (!Exchange(">0\r", timeout, "", "Il comando di versione non ha ricevuto una risposta corretta"))
    return false;
  version_ = answer_;
  return true;
}

std::string cRT61::GetVersion() const {
  if (version_.empty()) return {};
  return version_.substr(0, version_.size() - 1);
}

bool cRT61::ReadBoardType(int timeout) {
  if (!Exchange(">1\r", timeout, "", "Il comando di type non ha ricevuto una risposta corretta"))
    return false;
  boardTypeText_ = answer_;
  return true;
}

int cRT61::BoardType() const {
  if (boardTypeText_.empty() || static_cast<unsigned char>(boardTypeText_[0]) <= '0') return 0;
  // The second character is the type digit; a text without one names no
  // board, so nothing is downloaded to an unit we do not recognise.
  if (boardTypeText_.size() < 2 || boardTypeText_[1] < '0' || boardTypeText_[1] > '9') return -1;
  return boardTypeText_[1] - '0' + 1;
}

// The direction is the character before the final CR: "0" left, else right.
void cRT61::TakeRotation() {
  rotation_ = (answer_.size() >= 2 && answer_[answer_.size() - 2] == '0') ? 0 : 1;
}

bool cRT61::ReadRotation(int timeout) {
  if (!Exchange("-2\r", timeout, "Il comando di controllo rotazione non è stato trasmesso correttamente",
                "Il comando di rotazione non ha ricevuto una risposta corretta"))
    return false;
  TakeRotation();
  return true;
}

bool cRT61::SetRotation(int timeout, int direction) {
  if (!Exchange(direction != 0 ? "-1\r" : "-0\r", timeout,
                "Il comando di Set rotazione non è stato trasmesso correttamente",
                "Il comando di Set rotazione non ha ricevuto una risposta corretta"))
    return false;
  TakeRotation();
  return true;
}

bool cRT61::SetTareDelay(int /*timeout*/, int delay) {
  // Three digits; the unit takes no more than 255.
  const std::string digits = (delay < 0 || delay >= 256) ? "000" : ZeroFill(delay, 3);
  SendCommand("-3" + digits + kCR, 1);
  Pause();
  return true;
}

bool cRT61::SetMagnetType(int /*timeout*/, int type) {
  SendCommand(type == 1 ? "-41\r" : "-40\r", 1);
  Pause();
  return true;
}
