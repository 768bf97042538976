// The unit's command texts and the decoding of its answers, with no line:
// what each decoder says is wrong with an answer, and the frame cutter
// that streams are cut with.
#include <gtest/gtest.h>

#include "Rt61Codec.h"

using namespace rt61;

// Each case pairs the text a builder returns with the exact bytes the unit must get, carriage
// return included; lot data turns its spaces into zeros, any tare delay outside 0 to 255 goes as
// 000, and rotation 7 goes as 1.
TEST(Rt61Codec, CommandTexts) {
  struct Case {
    std::string text, sent;
  };
  const Case cases[] = {
      {StatusText(), "A\r"},
      {LetterText('C', "415"), "C415\r"},
      {LetterText('Z', ""), "Z\r"},
      {LotDataText("8C01   12345"), "V8C0100012345\r"},
      {CalibrationText("1 999"), "(10999\r"},
      {TotalsText("2"), "V2\r"},
      {CellsText('Q'), "Q\r"},
      {CupTaresText("510003"), "R510003\r"},
      {VersionText(), ">0\r"},
      {BoardTypeText(), ">1\r"},
      {RotationText(), "-2\r"},
      {SetRotationText(0), "-0\r"},
      {SetRotationText(7), "-1\r"},
      {TareDelayText(255), "-3255\r"},
      {TareDelayText(256), "-3000\r"},
      {TareDelayText(-1), "-3000\r"},
      {MagnetTypeText(1), "-41\r"},
      {MagnetTypeText(2), "-40\r"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.sent);
}

// The record is filled either way; the problem says what was missing.
TEST(Rt61Codec, ProblemsOfAnswers) {
  EXPECT_EQ(DecodeStatus("40712501234\r").problem, AnswerProblem::None);
  EXPECT_EQ(DecodeStatus("4071250123\r").problem, AnswerProblem::None);  // ten characters are enough
  // A four-character status is Short, yet its record is still filled, so the program field can be
  // checked as "00".
  const auto shortStatus = DecodeStatus("1005\r");
  EXPECT_EQ(shortStatus.problem, AnswerProblem::Short);
  EXPECT_EQ(shortStatus.record.program, "00");
  // With no carriage return the answer is Unterminated, even when it is empty.
  EXPECT_EQ(DecodeStatus("4071250123").problem, AnswerProblem::Unterminated);
  EXPECT_EQ(DecodeStatus("").problem, AnswerProblem::Unterminated);

  // A totals answer needs 376 characters before its carriage return, and 375 is already Short.
  std::string whole(376, '0'), short1(375, '0');
  whole += '\r';
  short1 += '\r';
  EXPECT_EQ(DecodeTotals(whole).problem, AnswerProblem::None);
  EXPECT_EQ(DecodeTotals(short1).problem, AnswerProblem::Short);

  // After the asked letter the cells answer needs sixteen characters, so eight are Short, and a
  // different first letter is MissingLetter.
  EXPECT_EQ(DecodeCells("Q0101020203030404\r", 'Q').problem, AnswerProblem::None);
  EXPECT_EQ(DecodeCells("Q01010202\r", 'Q').problem, AnswerProblem::Short);
  EXPECT_EQ(DecodeCells("X0101020203030404\r", 'Q').problem, AnswerProblem::MissingLetter);

  // An unrecognised board answer sets the record to -1 and the problem to Unrecognised.
  const auto board = DecodeBoardType("1x\r");
  EXPECT_EQ(board.record, -1);
  EXPECT_EQ(board.problem, AnswerProblem::Unrecognised);
  EXPECT_EQ(DecodeBoardType("12\r").record, 3);
  EXPECT_EQ(DecodeBoardType("12\r").problem, AnswerProblem::None);

  EXPECT_EQ(DecodeRotation("0\r").record, 0);
  EXPECT_EQ(DecodeRotation("1\r").record, 1);
  EXPECT_EQ(DecodeRotation("\r").problem, AnswerProblem::Short);

  EXPECT_EQ(DecodeVersion("PV7 3.12\r").record, "PV7 3.12");
}

// Each asked cup answers four four-character tares after the letter and six spaces, and the tares
// already read stay in the table when the answer runs out.
TEST(Rt61Codec, CupTaresShortAnswerLeavesTheRestEmpty) {
  rcTestTaraTazza table;
  // Two cups asked, one and a half answered.
  const std::string answer = "R" + std::string(6, ' ') + "0100020003000400" + "11002200\r";
  EXPECT_EQ(DecodeCupTares("001002", answer, table), AnswerProblem::Short);
  EXPECT_EQ(table.tare[rcTestTaraTazza::Index(4, 1)], "0400");
  // The second cup got two of its four tares, so its second slot holds "2200" and its third stays
  // empty.
  EXPECT_EQ(table.tare[rcTestTaraTazza::Index(2, 2)], "2200");
  EXPECT_EQ(table.tare[rcTestTaraTazza::Index(3, 2)], "");
  rcTestTaraTazza other;
  // An answer without the leading R is MissingLetter.
  EXPECT_EQ(DecodeCupTares("001001", "0100020003000400\r", other), AnswerProblem::MissingLetter);
}

// Bytes are kept across Feed calls, and Next gives a frame only once a carriage return has closed
// it.
TEST(FrameCutter, WholeFramesWhateverThePieces) {
  cLineCutter cutter;
  std::string frame;
  EXPECT_FALSE(cutter.Next(frame));
  cutter.Feed("T00");
  EXPECT_FALSE(cutter.Next(frame));
  cutter.Feed("1 05\rT002");
  ASSERT_TRUE(cutter.Next(frame));
  EXPECT_EQ(frame, "T001 05");
  EXPECT_FALSE(cutter.Next(frame));
  cutter.Feed(" 06\r\rT003\r");
  ASSERT_TRUE(cutter.Next(frame));
  EXPECT_EQ(frame, "T002 06");
  ASSERT_TRUE(cutter.Next(frame));
  EXPECT_EQ(frame, "");  // an empty frame is a frame
  ASSERT_TRUE(cutter.Next(frame));
  EXPECT_EQ(frame, "T003");
  EXPECT_FALSE(cutter.Next(frame));

  cutter.Feed("half");
  // Reset drops the unfinished "half", so it never becomes the start of "new".
  cutter.Reset();
  cutter.Feed("new\r");
  ASSERT_TRUE(cutter.Next(frame));
  EXPECT_EQ(frame, "new");
}

// A line longer than kMaxFrame keeps its newest kMaxFrame bytes: the two oldest x's go to make
// room for "yz".
TEST(FrameCutter, ABabblingLineKeepsOnlyTheNewestBytes) {
  cLineCutter cutter;
  cutter.Feed(std::string(cLineCutter::kMaxFrame, 'x'));
  cutter.Feed("yz\r");
  std::string frame;
  ASSERT_TRUE(cutter.Next(frame));
  EXPECT_EQ(frame.size(), cLineCutter::kMaxFrame);
  EXPECT_EQ(frame.substr(frame.size() - 2), "yz");
}
