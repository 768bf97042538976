#include "Transfer.h"

#include <cmath>
#include <cstdlib>

#include "DialogGate.h"
#include "FixedWidth.h"
#include "Logging.h"
#include "Totals.h"

namespace {
constexpr size_t kMaxPad = 34;

std::string First(const std::string& text, size_t n) { return text.substr(0, n); }

std::string TwoDigits(int n) { return ZeroFill(n, 2); }
}  // namespace

std::optional<std::string> ScaleWeight(const std::string& text, int factor) {
  if (text.empty()) return std::string();
  if (factor < 1) return text;
  if (text.find('.') == std::string::npos) {
    const auto value = ParseStrictInteger(text);
    if (!value) return std::nullopt;
    return std::to_string(*value / factor);
  }
  const auto kg = ParseDecimal(text);
  if (!kg || std::fabs(*kg) > 1e12) return std::string("0");
  const long long grams = std::llrint(*kg * 1000.0);  // to nearest, ties to even
  return std::to_string(grams / factor);
}

std::string PadLeft(const std::string& text, size_t width) {
  if (text.size() >= width) return text;
  return std::string(std::min(width - text.size(), kMaxPad), ' ') + text;
}

std::string PadRight(const std::string& text, size_t width) {
  if (text.size() >= width) return text;
  return text + std::string(std::min(width - text.size(), kMaxPad), ' ');
}

ProgramTexts ProgramTextsOf(const rcProgramma& p, int xmoltiply) {
  ProgramTexts t;
  for (size_t k = 0; k < 13; ++k) {
    const std::string& stored = p.LimiteCal[k];
    t.limits[k] = stored;
    if (xmoltiply >= 2) {
      if (auto v = ParseStrictInteger(stored)) t.limits[k] = ZeroFill(*v * xmoltiply, 4);
    }
  }
  for (size_t i = 0; i < 48; ++i) t.exits[i] = p.Uscita[i];
  for (size_t k = 0; k < 12; ++k) {
    t.pconf[k] = p.Pconf[k];
    t.nconf[k] = p.Nconf[k];
    t.mode[k] = p.Modo[k];
  }
  return t;
}

std::optional<std::array<std::string, 25>> BuildProgramFrames(const ProgramTexts& program, int number,
                                                              int xmoltiply, std::string* why) {
  std::array<std::string, 25> frames;
  std::string f = SpacesToZeros(FixRight(std::to_string(number), 2));
  for (const std::string& limit : program.limits) {
    std::string three;
    if (xmoltiply > 1) {
      const auto scaled = ScaleWeight(limit, xmoltiply);
      if (!scaled) {
        if (why) *why = "'" + limit + "' non è un valore intero valido";
        return std::nullopt;
      }
      three = PadLeft(First(*scaled, 3), 3);
    } else {
      three = First(limit, 3);
    }
    f += SpacesToZeros(three);
  }
  frames[0] = f;
  for (int i = 1; i <= 12; ++i) {
    std::string g = TwoDigits(i);
    for (int j = 0; j < 4; ++j) g += SpacesToZeros(First(program.exits[static_cast<size_t>((i - 1) * 4 + j)], 2));
    frames[static_cast<size_t>(i)] = g;
    std::string h = TwoDigits(i);
    const std::string& mode = program.mode[static_cast<size_t>(i - 1)];
    const std::string& pconf = program.pconf[static_cast<size_t>(i - 1)];
    const std::string& nconf = program.nconf[static_cast<size_t>(i - 1)];
    if (mode == "Peso") h += "1" + SpacesToZeros(First(pconf, 6));
    else if (mode == "Numero") h += "2" + SpacesToZeros(First(nconf, 6));
    else if (mode == "Alternato") h += "0" + SpacesToZeros(First(nconf, 6));
    frames[static_cast<size_t>(12 + i)] = h;
  }
  return frames;
}

std::optional<std::array<std::string, 12>> BuildTotalsFrames(const std::array<std::string, 12>& classTotals,
                                                             int xmoltiply, bool alwaysScale) {
  std::array<std::string, 12> frames;
  for (size_t i = 0; i < 12; ++i) {
    std::string total = classTotals[i];
    if (xmoltiply > 1 || alwaysScale) {
      const auto scaled = ScaleWeight(total, xmoltiply);
      if (!scaled) return std::nullopt;
      total = *scaled;
    }
    frames[i] = "8C" + TwoDigits(static_cast<int>(i + 1)) + PadLeft(total, 8);
  }
  return frames;
}

void cTransfer::Start(int mode) {
  // A transfer started while one runs starts again from its first frame.
  run_.TransferInterrupted = false;
  run_.TransferMode = mode;
  run_.TransferStep = 1;
  run_.TransferIndex = 1;
  run_.TransferProgress = 0;
}

void cTransfer::RunTransferStep() {
  const int mode = run_.TransferMode;
  if (mode == 1 || mode == 3) {
    run_.TransferLabel = " Programma ";
    auto& index = run_.TransferIndex;
    switch (run_.TransferStep) {
      case 1:
        if (!SendFrame([&] { return link_.SendLetterCommand('F', ProgramFrames[0]); })) return;
        index = 1;
        run_.TransferStep = 2;
        run_.TransferProgress += 4;
        break;
      case 2:
      case 3: {
        const bool exits = run_.TransferStep == 2;
        const int i = std::clamp(index, 1, 12);
        if (!SendFrame([&] {
              return link_.SendLetterCommand(exits ? 'G' : 'H',
                                             ProgramFrames[static_cast<size_t>(exits ? i : 12 + i)]);
            }))
          return;
        ++index;
        run_.TransferProgress += 4;
        if (index >= 13) {
          index = 1;
          ++run_.TransferStep;
        }
        break;
      }
      default:
        break;
    }
    // The last frame ends the program part in the same tick.
    if (run_.TransferStep >= 4) {
      index = 1;
      if (mode == 1) {
        run_.TransferMode = 0;
      } else {
        run_.TransferMode = 2;
        run_.TransferStep = 1;
        run_.TransferProgress = 0;
      }
    }
  } else if (mode == 2) {
    run_.TransferLabel = " Bolla ";
    if (run_.TransferStep >= 1 && run_.TransferStep <= 12) {
      if (!SendFrame([&] { return link_.SendLotData(500, TotalsFrames[static_cast<size_t>(run_.TransferStep - 1)]); }))
        return;
      run_.TransferProgress += 8;
      ++run_.TransferStep;
    }
    if (run_.TransferStep > 12 || run_.TransferStep < 1) {
      run_.TransferMode = 0;
      run_.TransferStep = 0;
      run_.TransferIndex = 0;
      run_.TransferProgress = 0;
      if (OnTotalsSent) OnTotalsSent();
    }
  }
}

bool cTransfer::SendFrame(const std::function<bool()>& send) {
  if (gate_) gate_->Hold();
  const bool sent = send();
  const bool answering = sent || link_.ReadStatus(500);
  qCDebug(lcTransfer) << "mode" << run_.TransferMode << "step" << run_.TransferStep << "index" << run_.TransferIndex
                      << (sent ? "sent" : answering ? "failed, the unit answers" : "failed, the unit is silent");
  if (gate_) {
    if (answering) gate_->Release();
    else gate_->Drop();
  }
  if (!answering) Interrupt();
  return answering;
}

void cTransfer::Interrupt() {
  run_.TransferMode = 0;
  run_.TransferStep = 0;
  run_.TransferIndex = 0;
  run_.TransferProgress = 0;
  run_.TransferInterrupted = true;
  if (OnInterrupted) OnInterrupted();
}

std::string cTransfer::PanelText() const {
  if (run_.TransferInterrupted && run_.TransferMode <= 0) return kInterruptedPanel;
  if (run_.TransferMode <= 0) return {};
  return "Trasf. " + run_.TransferLabel + "Pv6 = " + FixRight(std::to_string(run_.TransferProgress), 3) + " %";
}
