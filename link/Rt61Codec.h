// The control unit's commands as text and its answers as records. Pure
// functions: no line, no clock, no operator. The transaction (Rt61Line.h)
// carries the texts; the client (clRt61.h) hands the decoded records on.
#pragma once

#include <string>
#include <string_view>

#include "Global.h"

// The commands of the unit, as the client names them to its callers.
enum class UnitCommand {
  Raw,          // a text given whole by the caller
  Status,       // "A"
  Letter,       // a letter and its parameter ("C", "F", "G", "H", "V1", "Z", ...)
  LotData,      // "V" and a totals frame
  Calibration,  // "(" and the calibration factors
  Totals,       // "V" and a selector
  Cells,        // a cell query letter
  CupTares,     // "R"
  Version,      // ">0"
  BoardType,    // ">1"
  Rotation,     // "-2"
  SetRotation,  // "-0" / "-1"
  TareDelay,    // "-3"
  MagnetType,   // "-4"
};

// What a decoder found wrong in an answer. The record holds whatever the
// answer had either way: a short answer fills its first fields and leaves
// the rest empty, as the unit's own older boards do.
enum class AnswerProblem {
  None,
  Unterminated,   // no CR at the end
  Short,          // fewer characters than the record's fields take
  MissingLetter,  // the query's letter is not in the answer
  Unrecognised,   // a value that names nothing (a board type)
};

template <class T>
struct cDecoded {
  T record{};
  AnswerProblem problem = AnswerProblem::None;
};

namespace rt61 {

inline constexpr char kCR = '\r';

// The texts sent, CR included.
std::string StatusText();
std::string LetterText(char letter, const std::string& parameter);
// Spaces of the frame travel as zeros.
std::string LotDataText(const std::string& frame);
std::string CalibrationText(const std::string& factors);
std::string TotalsText(const std::string& selector);
std::string CellsText(char letter);
std::string CupTaresText(const std::string& parameter);
std::string VersionText();
std::string BoardTypeText();
std::string RotationText();
// direction 0 left, anything else right.
std::string SetRotationText(int direction);
// Three digits; out of 0..255 it sends "000".
std::string TareDelayText(int delay);
// type 1 is "-41", anything else "-40".
std::string MagnetTypeText(int type);

// The decoders take the answer as collected, its final CR included.
cDecoded<rcStateMachine> DecodeStatus(const std::string& answer);
cDecoded<rcRichiestaTotali> DecodeTotals(const std::string& answer);
// The answer of a cell query begins with the unit's echo of its letter.
cDecoded<rcTestCelle> DecodeCells(const std::string& answer, char letter);
// Fills the cups the parameter ("fffnnn": first cup, count) names into
// table; cups beyond the table are not stored.
AnswerProblem DecodeCupTares(const std::string& parameter, const std::string& answer, rcTestTaraTazza& table);
// The version text without its final CR.
cDecoded<std::string> DecodeVersion(const std::string& answer);
// 0 PV6, 1 PV6mod, 2 PV7, 3 PV7-1; -1 names no board (Unrecognised).
cDecoded<int> DecodeBoardType(const std::string& answer);
// The direction is the character before the final CR: "0" left (0), else right (1).
cDecoded<int> DecodeRotation(const std::string& answer);

}  // namespace rt61

// Cuts a stream of bytes from the unit into frames, whatever pieces the
// line delivers them in. The streaming readings of the service windows
// each have their own frame; a cutter keeps the bytes of a frame not yet
// whole for the next Feed.
class cFrameCutter {
 public:
  virtual ~cFrameCutter() = default;
  virtual void Feed(std::string_view bytes) = 0;
  // The next whole frame, without its end; false when none is whole yet.
  virtual bool Next(std::string& frame) = 0;
  // Forgets a frame begun: the stream starts again.
  virtual void Reset() = 0;
};

// Frames ended by CR. A frame that grows beyond kMaxFrame without its CR is
// line noise: its older bytes are dropped, so a babbling line cannot make
// the buffer grow without end.
class cLineCutter : public cFrameCutter {
 public:
  static constexpr size_t kMaxFrame = 64 * 1024;
  void Feed(std::string_view bytes) override;
  bool Next(std::string& frame) override;
  void Reset() override {
    pending_.clear();
    open_ = 0;
  }

 private:
  std::string pending_;  // whole frames with their CR, then the frame still open
  size_t open_ = 0;      // where the frame still open begins in pending_
};
