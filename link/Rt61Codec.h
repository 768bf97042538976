// The control unit's commands as text and its answers as records. Pure
// functions: no line, no clock, no operator. The transaction (Rt61Line.h)
// carries the texts; the client (clRt61.h) hands the decoded records on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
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
  Stream,       // a streaming mode's start ("O", "N", "P", "S", "T")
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

// The unit's streaming modes: after its start command the unit sends frames
// by itself until it gets the escape. One at a time.
enum class StreamKind : std::uint8_t { StoredWeights, Calibration, Encoder, EmptyCups, Trace };

// How the frames of a mode look: the start letter, then digit fields, then
// CR. Lengths count the letter, not the CR. Only the empty-cup value has no
// fixed width (it runs to the CR).
struct StreamLayout {
  char letter;
  std::size_t minLength;
  std::size_t maxLength;
};

namespace rt61 {

inline constexpr char kEscape = 27;

StreamLayout LayoutOf(StreamKind kind);
// The start command of a mode, CR included: the trace "O", the empty cups
// "N", the calibration "P" with the window's parameter; the stored weights
// "S" and the encoder "T" take none.
std::string StreamStartText(StreamKind kind, const std::string& parameter);

// The decoders of the streaming frames take one frame as the cutter gives
// it: from its letter to the character before its CR. A frame of another
// length than its layout's, or with anything but a number in a digit field
// (leading spaces and a minus sign are numbers), decodes to nothing: it is
// line noise. The line of a frame must be 1 to 4.
std::optional<rcTracciaGrafica> DecodeTraceFrame(std::string_view frame);
std::optional<rcCOntrolloTazzeVuote> DecodeEmptyCupFrame(std::string_view frame);
std::optional<rcCalibrazioneLinee> DecodeCalibrationFrame(std::string_view frame);
std::optional<rcTestMemorizzato> DecodeStoredWeightFrame(std::string_view frame);
std::optional<rcTestEncoder> DecodeEncoderFrame(std::string_view frame);
// The answer to the encoder test's start: the turn at characters 3-5, the
// value at 6-9, the five errors at 10-29 (the answer begins "T0").
cDecoded<rcTestEncoder> DecodeEncoderStart(const std::string& answer);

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

// Cuts the frames of one streaming mode out of what the line delivers, in
// any pieces. A frame is the bytes before a CR from the last start letter
// among them, when they have the layout's length; whatever comes before it
// (the echo of the start command's CR, a frame cut short when the unit fell
// silent, noise) and every CR-ended piece without such a frame is junk and
// dropped. Every whole frame of a Feed is cut at once, in order. Nothing
// grows without bound: an open piece keeps only its newest maxLength bytes
// (nothing older can belong to a frame) and at most kMaxFrames whole frames
// wait, the oldest dropped first.
class cStreamCutter : public cFrameCutter {
 public:
  static constexpr std::size_t kMaxFrames = 256;
  explicit cStreamCutter(StreamLayout layout) : layout_(layout) {}
  void Feed(std::string_view bytes) override;
  bool Next(std::string& frame) override;
  void Reset() override {
    open_.clear();
    frames_.clear();
  }

  // What was thrown away so far: CR-ended pieces that held no frame, bytes
  // before a frame's letter or beyond the open piece's bound, and whole
  // frames dropped because nobody took them.
  std::uint64_t JunkPieces() const { return junkPieces_; }
  std::uint64_t JunkBytes() const { return junkBytes_; }
  std::uint64_t DroppedFrames() const { return droppedFrames_; }
  // Bytes held now (the open piece and the frames waiting).
  std::size_t Held() const;

 private:
  void EndPiece();

  StreamLayout layout_;
  std::string open_;
  std::deque<std::string> frames_;
  std::uint64_t junkPieces_ = 0;
  std::uint64_t junkBytes_ = 0;
  std::uint64_t droppedFrames_ = 0;
};
