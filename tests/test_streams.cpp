// The streaming modes: frames cut out of whatever pieces the line gives,
// decoded into records of numbers, queues and buffers that stay bounded,
// and the start and stop of each mode on an in-memory line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeLine.h"
#include "Rt61Codec.h"
#include "Rt61Stream.h"
#include "clRt61.h"

namespace {

std::string D4(int v) {
  std::string s = std::to_string(v);
  return std::string(s.size() < 4 ? 4 - s.size() : 0, '0') + s;
}

// A trace frame of 101 samples: sample k is first + k.
std::string TraceFrame(int cup, int first = 100) {
  std::string f = "O" + D4(cup) + D4(first) + D4(first + 100);
  for (int k = 0; k < rcTracciaGrafica::kSamples; ++k) f += D4(first + k);
  return f + "\r";
}
std::string EmptyCupFrame(int line, int cup, const std::string& value = "00012") {
  return "N" + std::to_string(line) + D4(cup) + value + "\r";
}
std::string CalibrationFrame(int line, int passes) {
  return "P" + std::to_string(line) + D4(passes) + "0987" + "0500\r";
}
std::string StoredFrame(int line, int cup, int tare, int net) {
  return "S" + std::to_string(line) + D4(cup) + D4(tare) + D4(net) + "\r";
}
std::string EncoderFrame(int turn) {
  return "T" + D4(turn).substr(1) + "2048" + "0001000200030004" + "0005\r";
}

std::vector<int> TraceCups(cStreamDecoder& d) {
  std::vector<int> cups;
  while (auto r = d.NextTrace()) cups.push_back(r->Tazza);
  return cups;
}

}  // namespace

// Whatever pieces the line delivers the frames in, every whole frame is
// decoded after each piece, in order, and nothing else is.
TEST(StreamFrames, EveryWholeFrameOfEachPieceInOrderJunkDropped) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    std::vector<std::vector<int>> cupsAfterEachPiece;
    std::uint64_t junkPieces;
  };
  const std::string a = TraceFrame(1), b = TraceFrame(2);
  const Case cases[] = {
      {"two frames in one read", {a + b}, {{1, 2}}, 0},
      {"a frame split across three reads", {a.substr(0, 3), a.substr(3, 200), a.substr(203)}, {{}, {}, {1}}, 0},
      {"junk and a CR before a frame", {"xx?9\r" + a}, {{1}}, 1},
      {"a CR with no start letter, then a frame", {"\r", "0123456789\r" + a}, {{}, {1}}, 2},
      {"the start's CR echo in front of the first frame", {"\r" + a.substr(0, 10), a.substr(10) + b}, {{}, {1, 2}}, 1},
      {"junk with no CR right before the letter", {"zz%" + a}, {{1}}, 0},
      {"a frame cut short by silence, then a whole one", {a.substr(0, 150), b}, {{}, {2}}, 0},
      {"a letter in a digit field", {a.substr(0, 20) + "x" + a.substr(21) + b}, {{2}}, 1},
      {"one sample too many", {a.substr(0, a.size() - 1) + "0000\r" + b}, {{2}}, 1},
      {"one sample too few", {a.substr(0, a.size() - 5) + "\r" + b}, {{2}}, 1},
      {"a frame longer than 600 bytes", {"O" + std::string(700, '1') + "\r" + b}, {{2}}, 1},
  };
  for (const Case& c : cases) {
    cStreamDecoder d(StreamKind::Trace);
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      d.Feed(c.pieces[i]);
      EXPECT_EQ(TraceCups(d), c.cupsAfterEachPiece[i]) << c.name << ", after piece " << i;
    }
    EXPECT_EQ(d.Counts().junkPieces, c.junkPieces) << c.name;
  }
}

// A trace frame gives its 101 samples, relative to its own letter: junk in
// front of it does not shorten it.
TEST(StreamFrames, ATraceHasItsHundredAndOneSamplesWhateverCameBefore) {
  for (const std::string& front : {std::string(), std::string("garbage"), std::string(300, '7')}) {
    cStreamDecoder d(StreamKind::Trace);
    d.Feed(front + TraceFrame(42, 200));
    const auto r = d.NextTrace();
    ASSERT_TRUE(r) << front.size();
    EXPECT_EQ(r->Tazza, 42);
    EXPECT_EQ(r->Minimo, 200);
    EXPECT_EQ(r->Massimo, 300);
    EXPECT_EQ(r->campioni.front(), 200);
    EXPECT_EQ(r->campioni.back(), 300) << "the 101st sample, with " << front.size() << " bytes in front";
  }
}

// Each mode's frame into its record: numbers in their fields, a minus sign
// or leading spaces allowed, the line 1 to 4, the exact length.
TEST(StreamFrames, EachModesFrameDecodesOnlyWithItsLayout) {
  using namespace rt61;
  const auto cup = DecodeEmptyCupFrame("N20123-0045");
  ASSERT_TRUE(cup);
  EXPECT_EQ(*cup, (rcCOntrolloTazzeVuote{2, 123, "-0045"}));
  const auto cal = DecodeCalibrationFrame("P30012 987-050");
  ASSERT_TRUE(cal);
  EXPECT_EQ(*cal, (rcCalibrazioneLinee{3, 12, 987, -50}));
  EXPECT_EQ(DecodeStoredWeightFrame("S401000250-012"), (rcTestMemorizzato{4, 100, 250, -12}));
  EXPECT_EQ(DecodeEncoderFrame("T00720480001000200030004   5"), (rcTestEncoder{7, 2048, {1, 2, 3, 4, 5}}));

  const char* refused[] = {
      "N50123-0045",                    // line 5
      "N20123",                         // no value
      "N20123-00451234",                // value longer than the unit sends
      "N20123-00x5",                    // letter in the value
      "N2012x-0045",                    // letter in the cup
      "P30012 987-05",                  // one character short
      "P30012 987-0500",                // one character long
      "P0001209870500",                 // line 0
      "S4010002500 12",                 // a space inside a field
      "SA01000250-012",                 // a letter for the line
      "T0072048000100020003000400-",    // a field with a sign and no digit
      "T00720480001000200030004000",    // short
  };
  for (const char* f : refused) {
    const std::string_view frame(f);
    bool any = false;
    switch (frame[0]) {
      case 'N': any = DecodeEmptyCupFrame(frame).has_value(); break;
      case 'P': any = DecodeCalibrationFrame(frame).has_value(); break;
      case 'S': any = DecodeStoredWeightFrame(frame).has_value(); break;
      case 'T': any = DecodeEncoderFrame(frame).has_value(); break;
    }
    EXPECT_FALSE(any) << f;
  }
}

// A stored-weight frame of line 3 changes line 3 only; the other lines keep
// their values (0 until their first frame).
TEST(StreamFrames, LineThreeOnlyUpdatesLineThree) {
  cStreamDecoder d(StreamKind::StoredWeights);
  d.Feed(StoredFrame(1, 10, 11, 12) + StoredFrame(3, 30, 31, 32));
  d.Feed(StoredFrame(3, 33, 34, 35));
  EXPECT_EQ(d.StoredWeight(1), (rcTestMemorizzato{1, 10, 11, 12}));
  EXPECT_EQ(d.StoredWeight(2), (rcTestMemorizzato{2, 0, 0, 0}));
  EXPECT_EQ(d.StoredWeight(3), (rcTestMemorizzato{3, 33, 34, 35}));
  EXPECT_EQ(d.StoredWeight(4), (rcTestMemorizzato{4, 0, 0, 0}));
  EXPECT_FALSE(d.StoredWeight(5).has_value());
  EXPECT_EQ(d.LatestChanges(), 3u);

  cStreamDecoder e(StreamKind::Encoder);
  e.Feed(EncoderFrame(1) + EncoderFrame(2) + "T12\r");
  EXPECT_EQ(e.Encoder().NGiro, 2) << "the latest whole frame";
  EXPECT_EQ(e.LatestChanges(), 2u);
}

// The empty cups come at over 170 frames a second and the tick takes 10:
// the queue keeps the newest kMaxQueue, drops the oldest, counts them.
TEST(StreamFrames, TheQueueKeepsTheNewestAndCountsWhatItDropped) {
  cStreamDecoder d(StreamKind::EmptyCups);
  std::string burst;
  for (int cup = 1; cup <= 100; ++cup) burst += EmptyCupFrame(cup % 4 + 1, cup);
  d.Feed(burst);
  EXPECT_EQ(d.QueueSize(), cStreamDecoder::kMaxQueue);
  EXPECT_EQ(d.Counts().frames, 100u);
  EXPECT_EQ(d.Counts().droppedRecords, 100u - cStreamDecoder::kMaxQueue);
  EXPECT_EQ(d.NextEmptyCup()->NTazza, static_cast<int>(100 - cStreamDecoder::kMaxQueue + 1));
  // A record of another mode is never handed out.
  EXPECT_FALSE(d.NextTrace().has_value());
}

// A line that babbles without CR, or with CRs and no frame, holds at most
// one frame's worth of bytes.
TEST(StreamFrames, JunkNeverGrowsTheBuffer) {
  for (StreamKind kind : {StreamKind::Trace, StreamKind::EmptyCups, StreamKind::Encoder}) {
    cStreamDecoder d(kind);
    const std::string noise(600, 'O');
    for (int i = 0; i < 2000; ++i) d.Feed(i % 3 == 0 ? noise + "\r" : noise);
    EXPECT_LE(d.Held(), rt61::LayoutOf(kind).maxLength);
    EXPECT_EQ(d.QueueSize(), 0u);
    EXPECT_GT(d.Counts().junkBytes, 1000000u);
  }
}

TEST(StreamFrames, TheEncoderStartAnswer) {
  const auto start = rt61::DecodeEncoderStart("T0012204800010002000300040005\r");
  EXPECT_EQ(start.problem, AnswerProblem::None);
  EXPECT_EQ(start.record, (rcTestEncoder{12, 2048, {1, 2, 3, 4, 5}}));
  EXPECT_EQ(rt61::DecodeEncoderStart("T00122048\r").problem, AnswerProblem::Short);
}

namespace {

// The unit of the in-memory line, streaming: the escape is echoed and
// followed by `tail` (what the unit still sends after it).
struct StreamingUnit {
  VirtualClock clock;
  FakeLine line{clock};
  ScriptedUnit unit{line};
  cRT61 rt{line, clock};
  std::string tail;
  int escapes = 0;
  bool readerGoneAtEscape = true;
  StreamingUnit() {
    rt.SetStreamThreads(false);
    unit.answers["A"] = "10100000001\r";
    unit.answers["Q"] = "-050012300450067\r";
    unit.answers["S"] = "S\r";
    unit.answers["T"] = "T0000204800000000000000000000\r";
    auto scripted = line.onByte;
    line.onByte = [this, scripted](char c) {
      if (c != rt61::kEscape) return scripted(c);
      ++escapes;
      readerGoneAtEscape = readerGoneAtEscape && rt.Reader() == nullptr;
      line.Feed(std::string(1, c) + tail);
    };
  }
  void PumpAll() {
    while (line.Pending() > 0) rt.PumpStream();
  }
};

}  // namespace

// Every mode: its start text, a reader while it runs, and at its stop the
// reader gone before the escape goes.
TEST(StreamModes, StartTextReaderAndEscapeInEveryMode) {
  struct Case {
    StreamKind kind;
    const char* parameter;
    const char* started;  // the line the unit received
  };
  const Case cases[] = {
      {StreamKind::Trace, "1050", "O1050"},     {StreamKind::EmptyCups, "010", "N010"},
      {StreamKind::Calibration, "500", "P500"}, {StreamKind::StoredWeights, "", "S"},
      {StreamKind::Encoder, "", "T"},
  };
  for (const Case& c : cases) {
    StreamingUnit u;
    const cStreamStart start = u.rt.StartStream(c.kind, c.parameter, 1500);
    ASSERT_TRUE(start.Done()) << c.started;
    EXPECT_EQ(u.unit.lines, std::vector<std::string>{c.started});
    ASSERT_NE(u.rt.Reader(), nullptr) << c.started;
    EXPECT_EQ(u.rt.Streaming(), c.kind);

    const cStreamStop stop = u.rt.StopStream();
    EXPECT_EQ(stop.kind, c.kind) << c.started;
    EXPECT_TRUE(stop.escapeSent);
    EXPECT_TRUE(stop.quiet);
    EXPECT_EQ(u.escapes, 1) << c.started;
    EXPECT_TRUE(u.readerGoneAtEscape) << c.started << ": nothing reads the line when the escape goes";
    EXPECT_EQ(u.rt.Reader(), nullptr);
    EXPECT_FALSE(u.rt.Streaming());
  }
}

// A start that did not go leaves no reader to wait for; its stop still
// sends the escape. A second mode while one runs is refused unsent.
TEST(StreamModes, AFailedStartLeavesNoReaderAndItsStopStillSendsTheEscape) {
  StreamingUnit u;
  u.unit.dropEchoIf = [](char c) { return c == 'N'; };
  const cStreamStart start = u.rt.StartStream(StreamKind::EmptyCups, "010", 0);
  EXPECT_EQ(start.outcome, LinkOutcome::NotSent);
  EXPECT_EQ(u.rt.Reader(), nullptr);
  EXPECT_FALSE(u.rt.Streaming());
  const cStreamStop stop = u.rt.StopStream();
  EXPECT_FALSE(stop.kind.has_value());
  EXPECT_TRUE(stop.escapeSent);
  EXPECT_EQ(u.escapes, 1);

  u.unit.dropEchoIf = nullptr;
  ASSERT_TRUE(u.rt.StartStream(StreamKind::Trace, "1", 0).Done());
  const size_t written = u.line.written.size();
  EXPECT_EQ(u.rt.StartStream(StreamKind::EmptyCups, "010", 0).outcome, LinkOutcome::NotSent);
  EXPECT_EQ(u.rt.ReadStatus(500).outcome, LinkOutcome::NotSent) << "the reader has the line";
  EXPECT_EQ(u.line.written.size(), written) << "nothing written while a mode streams";
}

// What the unit still sends after the escape never reaches the next
// answer: the cells right after a stop read as the unit sent them.
TEST(StreamModes, WhatComesAfterTheEscapeIsDrainedBeforeTheNextCommand) {
  StreamingUnit u;
  ASSERT_TRUE(u.rt.StartStream(StreamKind::EmptyCups, "010", 0).Done());
  std::string frames;
  for (int cup = 1; cup <= 30; ++cup) frames += EmptyCupFrame(cup % 4 + 1, cup);
  u.line.Feed(frames);
  u.PumpAll();
  ASSERT_EQ(u.rt.NextEmptyCupRecord()->NTazza, 11) << "the oldest the queue kept";
  // About 300 ms of frames after the escape.
  u.tail.clear();
  for (int cup = 1; cup <= 48; ++cup) u.tail += EmptyCupFrame(1, cup);
  const cStreamStop stop = u.rt.StopStream();
  EXPECT_TRUE(stop.quiet);
  EXPECT_EQ(stop.drainedBytes, 1 + u.tail.size());
  EXPECT_EQ(stop.counts.frames, 30u);
  EXPECT_EQ(stop.counts.droppedRecords, 30u - cStreamDecoder::kMaxQueue);

  // The cells are read by position with no echo check: any frame left on
  // the line would sit in front of their answer.
  const auto cells = u.rt.QueryCells('Q', 1500);
  ASSERT_TRUE(cells.Done());
  EXPECT_EQ(cells.answer, "Q-050012300450067\r");
  EXPECT_EQ(cells.value.cells[0], "-050");
  EXPECT_EQ(cells.value.cells[3], "0067");
}

// A unit that keeps streaming after the escape gets it once more, and the
// stop says it did not fall quiet; the stop ends all the same.
TEST(StreamModes, AUnitThatNeverStopsIsToldTwiceAndTheStopEnds) {
  StreamingUnit u;
  ASSERT_TRUE(u.rt.StartStream(StreamKind::Calibration, "500", 0).Done());
  for (int i = 0; i < 2000; ++i) u.tail += CalibrationFrame(i % 4 + 1, i % 1000);  // about 15 s of frames
  const cStreamStop stop = u.rt.StopStream();
  EXPECT_FALSE(stop.quiet);
  EXPECT_EQ(u.escapes, 2);
  EXPECT_GT(stop.drainedBytes, 0u);
}

// The records while a mode runs, taken one at a time: the mode asked for
// only.
TEST(StreamModes, RecordsOfTheRunningModeOnly) {
  StreamingUnit u;
  ASSERT_TRUE(u.rt.StartStream(StreamKind::StoredWeights, "", 1500).Done());
  u.line.Feed(StoredFrame(2, 7, 100, 250) + "noise\r");
  u.PumpAll();
  EXPECT_EQ(u.rt.NextStoredTestRecord(2), (rcTestMemorizzato{2, 7, 100, 250}));
  EXPECT_EQ(u.rt.NextStoredTestRecord(1), (rcTestMemorizzato{1, 0, 0, 0}));
  EXPECT_FALSE(u.rt.NextEncoderRecord().has_value());
  EXPECT_FALSE(u.rt.NextTraceRecord().has_value());
  EXPECT_EQ(u.rt.StreamCounters().junkPieces, 1u);
  u.rt.StopStream();
  EXPECT_FALSE(u.rt.NextStoredTestRecord(2).has_value()) << "nothing once stopped";
}
