#include "clRt61.h"

namespace {

cLinkResult Result(UnitCommand command, const cTransaction& t, char letter = 0) {
  return {command, letter, t.outcome, t.step};
}

template <class T>
cReply<T> Reply(UnitCommand command, cTransaction&& t, char letter = 0) {
  cReply<T> r;
  static_cast<cLinkResult&>(r) = Result(command, t, letter);
  r.answer = std::move(t.answer);
  return r;
}

template <class T>
void Take(cReply<T>& reply, cDecoded<T>&& decoded) {
  reply.value = std::move(decoded.record);
  reply.problem = decoded.problem;
}

}  // namespace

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
  const cTransaction t = line_.WriteAndCollect(rt61::CupTaresText(parameter), timeout, 'R', onBytes);
  if (t.Done()) rt61::DecodeCupTares(parameter, t.answer, table);
  return Result(UnitCommand::CupTares, t);
}

cReply<std::string> cRT61::ReadVersion(int timeout) {
  auto r = Reply<std::string>(UnitCommand::Version, line_.Exchange(rt61::VersionText(), timeout));
  if (!r) return r;
  Take(r, rt61::DecodeVersion(r.answer));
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
  if (r) Take(r, rt61::DecodeRotation(r.answer));
  return r;
}

cLinkResult cRT61::SetTareDelay(int /*timeout*/, int delay) {
  line_.Send(rt61::TareDelayText(delay), 1);
  line_.Pause();
  return {UnitCommand::TareDelay};
}

cLinkResult cRT61::SetMagnetType(int /*timeout*/, int type) {
  line_.Send(rt61::MagnetTypeText(type), 1);
  line_.Pause();
  return {UnitCommand::MagnetType};
}
