// What the service windows send and show, as tables over the rules.
#include <gtest/gtest.h>

#include "ServiceRules.h"

using namespace service;

TEST(CellTest, FiguresAsTheWindowShowsThem) {
  const struct {
    long value;
    const char* text;
  } plain[] = {{5, "005"}, {0, "000"}, {-5, "-005"}, {1234, "1234"}, {-1234, "-1234"}, {99, "099"}, {-50, "-050"}};
  for (const auto& c : plain) EXPECT_EQ(CellText(c.value), c.text) << c.value;

  const struct {
    long reading, tare;
    const char* text;
  } relative[] = {
      {20, 25, "-005"},     {25, 20, "005"},     {-12000, 0, "-999"},  // longer than 4: "-999"
      {0, 12000, "-999"},   {9999, 0, "9999"},   {12345, 0, "-999"},   // a positive one too
      {-999, 0, "-999"},    {-1000, 0, "-999"},  {100, 100, "000"},
  };
  for (const auto& c : relative) EXPECT_EQ(RelativeCellText(c.reading, c.tare), c.text) << c.reading << " " << c.tare;
}

// The magnets: a first press of a mode switches everything off first; a
// second press of the same mode sends only its exit; a change of mode
// switches off again.
TEST(MagnetTest, CommandsOfEachPress) {
  using M = MagnetMode;
  const struct {
    M current, wanted;
    int exit;
    std::vector<std::string> sent;
  } cases[] = {
      {M::None, M::Dynamic, 7, {"000", "107"}},
      {M::Dynamic, M::Dynamic, 7, {"107"}},
      {M::Dynamic, M::Static, 12, {"000", "212"}},
      {M::Static, M::Static, 30, {"230"}},
      {M::Static, M::Dynamic, 1, {"000", "101"}},
      {M::None, M::Dynamic, 0, {}},   // no such exit: nothing goes
      {M::None, M::Static, 31, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MagnetCommands(c.current, c.wanted, c.exit), c.sent)
        << static_cast<int>(c.current) << "->" << static_cast<int>(c.wanted) << " exit " << c.exit;
}

TEST(EmptyCupTest, LimitShownAndSent) {
  EXPECT_EQ(EmptyCupLimitAtStart(0).shown, "010");
  EXPECT_EQ(EmptyCupLimitAtStart(0).upDown, 10);
  EXPECT_EQ(EmptyCupLimitAtStart(5).shown, "50");
  const struct {
    int position, factor;
    const char* shown;
    const char* sent;
  } cases[] = {
      {10, 0, "010", "010"},  // factor 0: sent as shown
      {4, 5, "020", "4"},     // factor 5: shown in grams, sent in the unit's counts
      {1, 1, "001", "1"},
      {99, 10, "990", "99"},
      {120, 10, "1200", "120"},  // never cut
  };
  for (const auto& c : cases) {
    const std::string shown = EmptyCupLimitText(c.position, c.factor);
    EXPECT_EQ(shown, c.shown) << c.position << " x" << c.factor;
    EXPECT_EQ(EmptyCupLimitParameter(shown, c.factor), std::optional<std::string>(c.sent)) << shown;
  }
  EXPECT_EQ(EmptyCupLimitParameter("abc", 5), std::nullopt);
  EXPECT_EQ(EmptyCupLimitParameter("-20", 5), std::nullopt);
}

TEST(TareTable, RequestForTheConfiguredCups) {
  const struct {
    int cups;
    const char* argument;
    int wait, read;
    bool cut;
  } cases[] = {
      {100, "001100", 15000, 100, false},
      {1, "001001", 150, 1, false},
      {255, "001255", 38250, 255, false},
      {512, "001512", 76800, 512, false},
      {600, "001512", 76800, 512, true},  // the unit keeps no more: read those, say so
  };
  for (const auto& c : cases) {
    const auto r = TareRequestFor(c.cups);
    ASSERT_TRUE(r.has_value()) << c.cups;
    EXPECT_EQ(r->argument, c.argument) << c.cups;
    EXPECT_EQ(r->wait, c.wait) << c.cups;
    EXPECT_EQ(r->cups, c.read) << c.cups;
    EXPECT_EQ(r->cut, c.cut) << c.cups;
  }
  EXPECT_FALSE(TareRequestFor(0).has_value());
  EXPECT_FALSE(TareRequestFor(-3).has_value());
}

TEST(TareTable, UpAndDownByTenRows) {
  const struct {
    int first, rows, up, down;
  } cases[] = {
      {0, 100, 0, 10},   {10, 100, 0, 20},  {11, 100, 1, 21},  {85, 100, 75, 95},
      {90, 100, 80, 99},  // fewer than 10 below: the last row
      {99, 100, 89, 99}, {0, 5, 0, 4},      {0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TareRowsUp(c.first), c.up) << c.first;
    EXPECT_EQ(TareRowsDown(c.first, c.rows), c.down) << c.first << " of " << c.rows;
  }
}

TEST(ExitCheck, InstructionText) {
  EXPECT_EQ(ExitInstruction(12, 15, 3000, 30), "12153000");
  EXPECT_EQ(ExitInstruction(3, 7, 10, 16), "03070010");
  EXPECT_EQ(ExitInstruction(1, 1, 1, 1), "01010001");
  EXPECT_EQ(ExitInstruction(13, 1, 10, 30), "");   // no class 13
  EXPECT_EQ(ExitInstruction(1, 17, 10, 16), "");   // beyond the machine's exits
  EXPECT_EQ(ExitInstruction(1, 1, 3001, 30), "");  // more pieces than the counter holds
  EXPECT_EQ(ExitInstruction(1, 1, 0, 30), "");
}

// The exits of the program in work are marked, up to the machine's 30;
// exits written with blanks or zeros count as numbers, other texts not.
TEST(ExitCheck, UsedExitsOfTheProgram) {
  rcProgramma p;
  p.Uscita.fill("");
  p.Uscita[0] = " 2";
  p.Uscita[5] = "05";
  p.Uscita[47] = "9";
  p.Uscita[10] = "25";  // beyond the first 16 exits: marked too
  p.Uscita[11] = "x";
  p.Uscita[12] = "0";
  p.Uscita[13] = "31";
  p.Uscita[50] = "7";  // past the twelve classes' slots: not an exit of a class
  const auto used = UsedExits(p);
  for (int exit = 0; exit <= 30; ++exit) {
    const bool expected = exit == 2 || exit == 5 || exit == 9 || exit == 25;
    EXPECT_EQ(used[static_cast<size_t>(exit)], expected) << exit;
  }
}

// Every sample is drawn once whatever the shift: the sample of point i is
// i + d - 1 taken round the hundred.
TEST(Oscilloscope, EachSampleOnceWhateverTheShift) {
  const struct {
    int point, shift, sample;
  } cases[] = {{1, 1, 1},   {100, 1, 100}, {1, 0, 100}, {2, 0, 1},  {100, 0, 99},
               {1, -5, 95}, {6, -5, 100},  {7, -5, 1},  {1, 50, 50}, {60, 50, 9}, {1, 199, 99}};
  for (const auto& c : cases) EXPECT_EQ(ShiftedSample(c.point, c.shift), c.sample) << c.point << " " << c.shift;
  for (int shift = -120; shift <= 120; ++shift) {
    std::vector<int> drawn(101, 0);
    for (int point = 1; point <= 100; ++point) ++drawn[static_cast<size_t>(ShiftedSample(point, shift))];
    for (int sample = 1; sample <= 100; ++sample) ASSERT_EQ(drawn[static_cast<size_t>(sample)], 1) << shift;
  }
}

TEST(Oscilloscope, CoverageOfTheCupsSeen) {
  cTraceCoverage line(100);
  for (int cup : {1, 2, 2, 5}) line.Saw(cup);
  EXPECT_EQ(line.Text(), "   3 /  100");
  cTraceCoverage big(512);  // beyond the 500 the old counters held
  for (int cup : {501, 512, 513, 0, -1}) big.Saw(cup);
  EXPECT_EQ(big.Seen(), 2);
  EXPECT_EQ(big.Text(), "   2 /  512");
}

// Window 20 to 60: points 20 to 60 in the inside curve, 1 to 20 and 60 to
// 100 in the outside one (the edges in both); the shift moves the samples,
// not the window.
TEST(Oscilloscope, CurvesInsideAndOutsideTheWindow) {
  std::array<int, 100> samples{};
  for (int k = 0; k < 100; ++k) samples[static_cast<size_t>(k)] = 1000 + k + 1;  // sample n is 1000 + n
  const TraceCurves c = CurvesOf(samples, 1, 20, 60);
  for (int i = 1; i <= 100; ++i) {
    const bool in = i >= 20 && i <= 60, out = i <= 20 || i >= 60;
    EXPECT_EQ(c.inside[static_cast<size_t>(i)], in ? 1000 + i : 0) << i;
    EXPECT_EQ(c.outside[static_cast<size_t>(i)], out ? 1000 + i : 0) << i;
  }
  EXPECT_EQ(c.inside[0], c.inside[1]);
  EXPECT_EQ(c.outside[0], c.outside[1]);
  const TraceCurves moved = CurvesOf(samples, 5, 20, 60);  // phase up by 5
  EXPECT_EQ(moved.outside[1], 1005);
  EXPECT_EQ(moved.outside[96], 1100);
  EXPECT_EQ(moved.outside[97], 1001);
}

TEST(Oscilloscope, ZoomAndItsFallBack) {
  EXPECT_EQ(ZoomAxis(200, 700), (std::pair<int, int>{200, 800}));
  EXPECT_EQ(ZoomAxis(0, 1023), (std::pair<int, int>{0, 1227}));
  EXPECT_EQ(ZoomAxis(700, 700), kWholeAxis);  // no span: the whole scale
  EXPECT_EQ(ZoomAxis(800, 200), kWholeAxis);  // reversed
}

// The runs the chart draws: the window's edges in both colours, point 0
// with the run of point 1, nothing inside a reversed window, and a window
// past the last point leaving no run after it.
TEST(Oscilloscope, RunsOfTheChart) {
  std::array<int, 100> samples{};
  for (int k = 0; k < 100; ++k) samples[static_cast<size_t>(k)] = 1000 + k + 1;
  struct Span {
    int first, last;  // points, or -1 -1 for no run
  };
  auto span = [](const std::vector<std::pair<int, int>>& run) {
    return run.empty() ? Span{-1, -1} : Span{run.front().first, run.back().first};
  };
  const struct {
    int start, end;
    Span before, inside, after;
  } cases[] = {
      {20, 60, {0, 20}, {20, 60}, {60, 100}},
      {1, 100, {0, 1}, {0, 100}, {100, 100}},
      {60, 20, {0, 60}, {-1, -1}, {20, 100}},   // reversed: all outside
      {0, 120, {-1, -1}, {0, 100}, {-1, -1}},    // wider than the trace
      {50, 50, {0, 50}, {50, 50}, {50, 100}},
  };
  for (const auto& c : cases) {
    const TraceRuns runs = RunsOf(CurvesOf(samples, 1, c.start, c.end), c.start, c.end);
    const Span got[] = {span(runs.before), span(runs.inside), span(runs.after)};
    const Span want[] = {c.before, c.inside, c.after};
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(got[k].first, want[k].first) << c.start << "-" << c.end << " run " << k;
      EXPECT_EQ(got[k].last, want[k].last) << c.start << "-" << c.end << " run " << k;
    }
    // Every point carries its sample, whichever run holds it.
    for (const auto* run : {&runs.before, &runs.inside, &runs.after})
      for (auto [point, value] : *run) EXPECT_EQ(value, 1000 + (point == 0 ? 1 : point)) << point;
  }
}

TEST(Oscilloscope, TriggerFromTheValidatedLineAndThreshold) {
  const struct {
    int line, threshold;
    std::optional<std::string> trigger;
  } cases[] = {{2, 300, "2300"}, {1, 100, "1100"}, {4, 1000, "41000"}, {0, 300, {}},
               {5, 300, {}},     {1, 99, {}},      {1, 1001, {}}};
  for (const auto& c : cases) EXPECT_EQ(TraceTrigger(c.line, c.threshold), c.trigger) << c.line << " " << c.threshold;
}
