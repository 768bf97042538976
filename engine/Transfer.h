// Program and totals download: a grading program becomes 25 command frames
// (F, G1..G12, H1..H12) and a lot's class totals 12 more ("8C01".."8C12");
// the polling cycle sends one frame per 100 ms tick, showing the progress
// in the status bar.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "RunState.h"
#include "clRt61.h"
#include "pv6arc.h"

// A weight as the operator sees it (grams, or kilograms with a decimal
// point) in the unit's counting units of `factor` grams. Empty stays empty,
// a factor below 1 leaves the text; a decimal text that is not a number
// gives "0"; an integer text that is not a number gives no value.
std::optional<std::string> ScaleWeight(const std::string& text, int factor);
// Spaces in front (PadLeft) or after (PadRight) up to width; never cut;
// at most 34 spaces are added.
std::string PadLeft(const std::string& text, size_t width);
std::string PadRight(const std::string& text, size_t width);

// The program in work as the editor shows it: limits in grams (or in the
// operator's units), exits, packing rules.
struct ProgramTexts {
  std::array<std::string, 13> limits;   // PesoCalMin1..12, PesoCalMax12
  std::array<std::string, 48> exits;    // Uscita1a..Uscita12d
  std::array<std::string, 12> pconf;
  std::array<std::string, 12> nconf;
  std::array<std::string, 12> mode;     // "Peso", "Numero", "Alternato"
};

// The editor's texts of a stored program: limits times the scale factor
// (zero-padded to 4) when it is 2 or more, as stored otherwise.
ProgramTexts ProgramTextsOf(const rcProgramma& p, int xmoltiply);

// 25 frames: F, G1..G12, H1..H12. Class limits and, with the "Peso" rule,
// package weights are weights: scaled by a factor above 1, a blank one
// sent as zeros. No value, and `why` names the program, the class and the
// field, when a field does not give the digits the unit expects (a weight
// that is not a number, a CR or any other character in a stored field):
// nothing half-built is ever sent.
std::optional<std::array<std::string, 25>> BuildProgramFrames(const ProgramTexts& program, int number,
                                                              int xmoltiply, std::string* why = nullptr);
// 12 frames "8C01".. with the class totals padded to 8.
std::optional<std::array<std::string, 12>> BuildTotalsFrames(const std::array<std::string, 12>& classTotals,
                                                             int xmoltiply, bool alwaysScale = false);

class cDialogGate;

class cTransfer {
 public:
  static constexpr const char* kInterrupted = "Trasferimento interrotto: centralina spenta";
  static constexpr const char* kInterruptedPanel = "Trasf. interrotto";

  // gate: the boxes of the link pass through it (may be null; then every
  // failed frame shows its own box and an interrupted download none).
  cTransfer(RunState& run, cRT61& link, cDialogGate* gate = nullptr)
      : run_(run), link_(link), gate_(gate) {}

  std::array<std::string, 25> ProgramFrames{};
  std::array<std::string, 12> TotalsFrames{};
  // Called when a totals download ends: the measurement restarts.
  std::function<void()> OnTotalsSent;
  // Called once when the unit stopped answering in the middle of a
  // download: the download is over and the unit holds no usable program.
  std::function<void()> OnInterrupted;

  // Mode 1 program, 2 totals, 3 program then totals.
  void Start(int mode);
  // One frame; called by the polling cycle while TransferMode is not 0.
  void RunTransferStep();
  // Panel 2: "Trasf. " + label + "Pv6 = " + progress in 3 + " %", the
  // interruption while the unit holds no program, or empty.
  std::string PanelText() const;

 private:
  // One frame through the link. A frame that failed is followed by a
  // status request: a unit that still answers had a bad exchange and the
  // download goes on (the frame's own box is shown); a unit that does not
  // answer ends the download with one message instead of a box per frame.
  bool SendFrame(const std::function<bool()>& send);
  void Interrupt();

  RunState& run_;
  cRT61& link_;
  cDialogGate* gate_;
};
