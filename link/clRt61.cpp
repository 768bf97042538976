/*
 * Implements each unit command as one transaction on the line: a codec function builds the text,
 * the line sends it or exchanges it for an answer, and only a Done transaction is decoded into the
 * typed reply, so a failed one keeps the default record with its outcome and failed step.
 * Streaming modes hand the line to a cStreamReader. StartStream creates it and marks the mode, the
 * Next methods read from it only while that kind runs, and StopStream or Close halt and drop it.
 */
#include "clRt61.h"

namespace {

// The outcome and the step are copied as the line reported them; letter stays 0 for commands that
// have none.
cLinkResult Result(UnitCommand command, const cTransaction& t, char letter = 0) {
  return {command, letter, t.outcome, t.step};
}

template <class T>
cReply<T> Reply(UnitCommand command, cTransaction&& t, char letter = 0) {
  cReply<T> r;
  // Only the cLinkResult part of the reply is assigned through the base-class reference, so value
  // and problem keep their defaults until Take runs; the collected answer is then moved out of the
  // transaction.
  static_cast<cLinkResult&>(r) = Result(command, t, letter);
  r.answer = std::move(t.answer);
  return r;
}

template <class T>
void Take(cReply<T>& reply, cDecoded<T>&& decoded) {
  // Every caller in this file reaches here only after a Done transaction, so a failed reading
  // keeps the default value and AnswerProblem::None.
  reply.value = std::move(decoded.record);
  reply.problem = decoded.problem;
}

}  // namespace

void cRT61::Close() {
  // Halt comes before reset, so the reader stops its read before it is destroyed; streaming_ is
  // cleared too, so a later StartStream is not refused.
  if (reader_) reader_->Halt();
  reader_.reset();
  streaming_.reset();
  line_.SetReaderActive(false);
  line_.Close();
}

cLinkResult cRT61::SendCommand(const std::string& text, int echoMode) {
  return Result(UnitCommand::Raw, line_.Send(text, echoMode));
}

cReply<rcStateMachine> cRT61::ReadStatus(int timeout) {
  auto r = Reply<rcStateMachine>(UnitCommand::Status, line_.Exchange(rt61::StatusText(), timeout));
  if (r) Take(r, rt61::DecodeStatus(r.answer));
  return r;
}

cLinkResult cRT61::SendLetterCommand(char letter, const std::string& parameter) {
  return Result(UnitCommand::Letter, line_.Send(rt61::LetterText(letter, parameter), 0), letter);
}

cLinkResult cRT61::SendLotData(int /*timeout*/, const std::string& data) {
  return Result(UnitCommand::LotData, line_.Send(rt61::LotDataText(data), 0));
}

cLinkResult cRT61::SendCalibration(int /*timeout*/, const std::string& data) {
  return Result(UnitCommand::Calibration, line_.Send(rt61::CalibrationText(data), 0));
}

cReply<rcRichiestaTotali> cRT61::ReadTotals(int timeout, const std::string& selector) {
  auto r = Reply<rcRichiestaTotali>(UnitCommand::Totals, line_.Exchange(rt61::TotalsText(selector), timeout));
  if (r) Take(r, rt61::DecodeTotals(r.answer));
  return r;
}

cReply<rcTestCelle> cRT61::QueryCells(char letter, int timeout) {
  auto r = Reply<rcTestCelle>(UnitCommand::Cells, line_.WriteAndCollect(rt61::CellsText(letter), timeout, letter),
                              letter);
  if (r) Take(r, rt61::DecodeCells(r.answer, letter));
  return r;
}

cLinkResult cRT61::ReadCupTares(const std::string& parameter, int timeout, rcTestTaraTazza& table,
                                const std::function<void(size_t)>& onBytes) {
  // Unlike the other readings, the decoded cups go into the caller's table and no decoder problem
  // is returned; a failed transaction leaves the table as it was.
  const cTransaction t = line_.WriteAndCollect(rt61::CupTaresText(parameter), timeout, 'R', onBytes);
  if (t.Done()) rt61::DecodeCupTares(parameter, t.answer, table);
  return Result(UnitCommand::CupTares, t);
}

cReply<std::string> cRT61::ReadVersion(int timeout) {
  auto r = Reply<std::string>(UnitCommand::Version, line_.Exchange(rt61::VersionText(), timeout));
  if (!r) return r;
  Take(r, rt61::DecodeVersion(r.answer));
  // Cached only on a Done reading: a failed one leaves any earlier version and hasVersion_
  // untouched.
  version_ = r.value;
  hasVersion_ = true;
  return r;
}

cReply<int> cRT61::ReadBoardType(int timeout) {
  auto r = Reply<int>(UnitCommand::BoardType, line_.Exchange(rt61::BoardTypeText(), timeout));
  if (r) Take(r, rt61::DecodeBoardType(r.answer));
  return r;
}

cReply<int> cRT61::ReadRotation(int timeout) {
  auto r = Reply<int>(UnitCommand::Rotation, line_.Exchange(rt61::RotationText(), timeout));
  if (r) Take(r, rt61::DecodeRotation(r.answer));
  return r;
}

cReply<int> cRT61::SetRotation(int timeout, int direction) {
  auto r = Reply<int>(UnitCommand::SetRotation, line_.Exchange(rt61::SetRotationText(direction), timeout));
  // The answer to setting the direction is decoded like a rotation reading, giving the direction
  // the unit now reports.
  if (r) Take(r, rt61::DecodeRotation(r.answer));
  return r;
}

cLinkResult cRT61::SetTareDelay(int /*timeout*/, int delay) {
  // The result of Send is not kept: the brace initialiser leaves outcome and step at their Done
  // defaults whatever the line reported.
  line_.Send(rt61::TareDelayText(delay), 1);
  line_.Pause();
  return {UnitCommand::TareDelay};
}

cLinkResult cRT61::SetMagnetType(int /*timeout*/, int type) {
  line_.Send(rt61::MagnetTypeText(type), 1);
  line_.Pause();
  return {UnitCommand::MagnetType};
}

cStreamStart cRT61::StartStream(StreamKind kind, const std::string& parameter, int timeout) {
  cStreamStart r;
  r.command = UnitCommand::Stream;
  r.kind = kind;
  r.letter = rt61::LayoutOf(kind).letter;
  if (streaming_) {
    // One mode at a time: nothing is written while another runs.
    r.outcome = r.step = LinkOutcome::NotSent;
    return r;
  }
  const std::string text = rt61::StreamStartText(kind, parameter);
  cTransaction t;
  // Only the stored weights and the encoder wait for an answer; every other mode is only written.
  switch (kind) {
    case StreamKind::StoredWeights: t = line_.Exchange(text, timeout); break;
    case StreamKind::Encoder: t = line_.Exchange(text, timeout, 'T'); break;
    default: t = line_.Send(text, 0); break;
  }
  r.outcome = t.outcome;
  r.step = t.step;
  r.answer = std::move(t.answer);
  // A failed start returns with no reader and streaming_ unset, so the mode can be asked for
  // again.
  if (!t.Done()) return r;
  if (kind == StreamKind::Encoder) {
    auto start = rt61::DecodeEncoderStart(r.answer);
    r.encoderStart = start.record;
    r.problem = start.problem;
  }
  // The reader reads line_.Line() directly. streaming_ and the reader-active flag are set before
  // its thread starts, and the thread starts only when stream threads are on; tests pump it with
  // PumpStream instead.
  reader_ = std::make_unique<cStreamReader>(line_.Line(), kind);
  streaming_ = kind;
  line_.SetReaderActive(true);
  if (streamThreads_) reader_->Start();
  return r;
}

cStreamStop cRT61::StopStream() {
  using std::chrono::duration_cast;
  using std::chrono::microseconds;
  using std::chrono::steady_clock;
  cStreamStop r;
  // readerGone spans from here to the reader halted and destroyed, and escapeAndDrain from then to
  // the end; escapeAndDrain stays zero when the escape could not be written.
  const auto asked = steady_clock::now();
  if (reader_) {
    reader_->Halt();
    r.kind = streaming_;
    // Counts are taken before the reader is destroyed; with no reader, kind stays empty and counts
    // keep their defaults.
    r.counts = reader_->Counts();
    reader_.reset();
  }
  streaming_.reset();
  line_.SetReaderActive(false);
  const auto gone = steady_clock::now();
  r.readerGone = duration_cast<microseconds>(gone - asked);
  const std::string escape(1, rt61::kEscape);
  // Written whether or not a reader ran; when it fails, quiet stays false and drainedBytes 0.
  r.escapeSent = line_.WriteDirect(escape);
  if (!r.escapeSent) return r;
  auto drained = line_.Drain(kDrainQuiet, kDrainLongest);
  // A unit still sending gets the escape once more; a stop coming ends the
  // drain, and nothing follows it.
  if (!drained.quiet && !drained.cut && line_.WriteDirect(escape)) {
    const auto again = line_.Drain(kDrainQuiet, kDrainLongest);
    // The second drain decides quiet and its bytes add to the first: 40 bytes then a quiet drain
    // of 0 give drainedBytes 40 and quiet true.
    drained.quiet = again.quiet;
    drained.bytes += again.bytes;
  }
  r.quiet = drained.quiet;
  r.drainedBytes = drained.bytes;
  r.escapeAndDrain = duration_cast<microseconds>(steady_clock::now() - gone);
  return r;
}

std::optional<rcTracciaGrafica> cRT61::NextTraceRecord() {
  // Each Next method returns nothing unless a reader exists and runs that very kind, so asking for
  // the wrong mode never reads from another mode's reader.
  if (!reader_ || reader_->Kind() != StreamKind::Trace) return std::nullopt;
  return reader_->NextTrace();
}

std::optional<rcCOntrolloTazzeVuote> cRT61::NextEmptyCupRecord() {
  if (!reader_ || reader_->Kind() != StreamKind::EmptyCups) return std::nullopt;
  return reader_->NextEmptyCup();
}

std::optional<rcCalibrazioneLinee> cRT61::NextCalibrationRecord() {
  if (!reader_ || reader_->Kind() != StreamKind::Calibration) return std::nullopt;
  return reader_->NextCalibration();
}

std::optional<rcTestMemorizzato> cRT61::NextStoredTestRecord(int line) {
  if (!reader_ || reader_->Kind() != StreamKind::StoredWeights) return std::nullopt;
  return reader_->StoredWeight(line);
}

std::optional<rcTestEncoder> cRT61::NextEncoderRecord() {
  if (!reader_ || reader_->Kind() != StreamKind::Encoder) return std::nullopt;
  return reader_->Encoder();
}

// Both give zero counts when no reader runs, which includes any time after StopStream.
std::uint64_t cRT61::StreamChanges() { return reader_ ? reader_->LatestChanges() : 0; }

StreamCounts cRT61::StreamCounters() { return reader_ ? reader_->Counts() : StreamCounts{}; }
