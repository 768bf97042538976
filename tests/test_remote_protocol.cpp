// The remote client's line protocol without a socket: lines cut across
// receives, the commands a line asks for, the configuration text both
// ways, the factors and the trigger, the fields of the reply lines.
#include <gtest/gtest.h>

#include <vector>

#include "RemoteProtocol.h"

using namespace remote;

namespace {

// Concatenates n copies of s; n of 0 or less gives an empty string.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Feeds each receive and drains lines until NeedMore; on the first TooLong it stops, flags it and
// returns the lines taken so far, so nothing after the refusal is seen.
std::vector<std::string> Lines(const std::vector<std::string>& receives, bool* tooLong = nullptr) {
  cLineSplitter split;
  std::vector<std::string> lines;
  for (const std::string& r : receives) {
    split.Feed(r);
    std::string line;
    for (;;) {
      const auto result = split.Next(line);
      if (result == cLineSplitter::Result::NeedMore) break;
      if (result == cLineSplitter::Result::TooLong) {
        if (tooLong) *tooLong = true;
        return lines;
      }
      lines.push_back(line);
    }
  }
  return lines;
}

// The machine of the documented example: 4 lines, 15 exits, tare delay 5,
// 100 cups, phase 0, encoder right, 100% magnets, COM1, no auxiliary port,
// opening 10, windows 20 to 60, exit distances 2, factor 0.
cConfiguration Example() {
  cConfiguration c("/nonexistent/pv6.ini", "/nonexistent/q52.cfg");
  // The documented values other than the settings set below come from rcConfigMacchina's defaults,
  // as kExampleText shows.
  c.machine = rcConfigMacchina{};
  c.settings.DelayTara = 5;
  c.settings.RotationDirection = 1;
  c.settings.TreStep = 0;
  c.settings.Xmoltiply = 0;
  return c;
}

const std::string kExampleText =
    "4"
    "15"
    "  5"
    "100"
    " 0"
    "1"
    "2"
    "1"
    "0"
    "10"
    "20202020"
    "60606060" +
    Repeat(" 2", 16) + "1";

}  // namespace

TEST(RemoteLines, CutAcrossReceivesAsTheClientSendsThem) {
  struct Case {
    const char* what;
    std::vector<std::string> receives;
    std::vector<std::string> lines;
  };
  const std::string iac = "\xff";
  // A line ends at LF and is the text before the first CR; with no CR, as in "status\n", it is
  // empty. Telnet negotiation and subnegotiation are dropped even when split across receives, and
  // a doubled IAC gives one byte 255.
  const Case cases[] = {
      {"one line", {"status\r\n"}, {"status"}},
      {"split after the blank: one line, handled once", {"print ", "reset\r\n"}, {"print reset"}},
      {"split between CR and LF", {"status\r", "\n"}, {"status"}},
      {"two lines in one receive: both", {"req_kappa\r\nstatus\r\n"}, {"req_kappa", "status"}},
      {"LF alone: an empty line", {"\n"}, {""}},
      {"text ended by LF alone: an empty line", {"status\n"}, {""}},
      {"text after the CR is not the line's", {"stop\rxyz\r\n"}, {"stop"}},
      {"no LF yet: no line", {"status\r"}, {}},
      {"telnet negotiation at the start", {iac + "\xfb\x01" + iac + "\xfd\x03" + "exit\r\n"}, {"exit"}},
      {"telnet negotiation split", {iac, "\xfb", "\x01ok\r\n"}, {"ok"}},
      {"telnet subnegotiation",
       {iac + "\xfa\x18" + std::string(1, '\0') + "xterm" + iac + "\xf0" + "x\r\n"},
       {"x"}},
      {"IAC IAC is the byte 255",
       {"a" + iac + iac + "b\r\n"},
       {"a\xff"
        "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(c.receives), c.lines) << c.what;
}

TEST(RemoteLines, ALineOverFourKilobytesIsRefused) {
  bool tooLong = false;
  // Exactly kMaxLine bytes before the CR are still a line.
  EXPECT_EQ(Lines({std::string(kMaxLine, 'a') + "\r\n"}, &tooLong),
            std::vector<std::string>{std::string(kMaxLine, 'a')});
  EXPECT_FALSE(tooLong);
  // Fed in small receives without a LF, as a client that never ends its line.
  std::vector<std::string> receives(100, std::string(1000, 'x'));
  // The status line after the overlong one is never delivered.
  receives.push_back("\r\nstatus\r\n");
  EXPECT_TRUE(Lines(receives, &tooLong).empty());
  EXPECT_TRUE(tooLong);
}

TEST(RemoteLines, ThePartOfALineKeptIsBounded) {
  cLineSplitter split;
  std::string line;
  for (int i = 0; i < 1000; ++i) {
    split.Feed(std::string(4000, 'x'));
    if (split.Next(line) == cLineSplitter::Result::TooLong) break;
    // While no LF arrives the splitter keeps at most 4000 pending bytes per feed; after TooLong it
    // holds nothing and keeps answering TooLong.
    ASSERT_LE(split.Pending(), 4000u);
  }
  EXPECT_EQ(split.Next(line), cLineSplitter::Result::TooLong);
  EXPECT_EQ(split.Pending(), 0u);
}

TEST(RemoteCommands, MatchedInTheOrderOfTesting) {
  struct Case {
    std::string line;
    bool testRunning;
    std::vector<Command> commands;
  };
  // exit and req_cfg must match the whole line, status only its start; print needs "print reset",
  // test_osc needs an argument, and the empty line is a command only while a test runs; matching
  // is case-sensitive.
  const Case cases[] = {
      {"exit", false, {Command::Exit}},
      {"exit ", false, {}},
      {"req_cfg", false, {Command::ReqCfg}},
      {"req_cfg x", false, {}},
      {"status", false, {Command::Status}},
      {"status...", false, {Command::Status}},
      {"print reset", false, {Command::Print}},
      {"print", false, {}},
      {"reset", false, {Command::Reset}},
      {"req_taraupdate", false, {Command::TareUpdate}},
      {"req_kappa", false, {Command::ReqKappa}},
      {"set_kappa 2=1234", false, {Command::SetKappa}},
      {"set_cfg=", false, {Command::SetCfg}},
      {"test_osc", false, {}},
      {"test_osc 2300", false, {Command::TestTrace}},
      {"test_tara", false, {Command::TestTare}},
      {"table_tara", false, {Command::TareTable}},
      {"stop", false, {Command::Stop}},
      {"", false, {}},
      {"", true, {Command::EmptyLine}},
      {"STATUS", false, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Match(c.line, c.testRunning), c.commands) << "'" << c.line << "'";
}

TEST(RemoteConfig, TheDocumentedMachineIs66Characters) {
  const std::string text = ConfigText(Example());
  EXPECT_EQ(text, kExampleText);
  EXPECT_EQ(text.size(), 66u);
}

TEST(RemoteConfig, WiderValuesWrittenWholeAndTheFactor) {
  cConfiguration c = Example();
  c.machine.NumTazze = 1000;
  c.settings.Xmoltiply = -3;
  std::string text = ConfigText(c);
  EXPECT_EQ(text.size(), 67u);
  // A value wider than its field is written whole, shifting what follows: cups 1000 take offsets 6
  // to 9.
  EXPECT_EQ(text.substr(6, 4), "1000");
  // Factors 0 and -3 are both sent as '1'; 5 is sent as '5'.
  EXPECT_EQ(text.back(), '1');
  c.settings.Xmoltiply = 5;
  c.settings.TreStep = 1;
  c.machine.TipoAttivMagn = 1;
  text = ConfigText(c);
  EXPECT_EQ(text.back(), '5');
  // With the four-digit cups the magnet field moves from offset 12 to 13.
  EXPECT_EQ(text[13], '3');  // variable magnets in three steps
}

TEST(RemoteConfig, ALineTakenBackIsTheConfigurationSent) {
  cConfiguration c = Example();
  c.machine.NumLinee = 2;
  c.machine.NumUscite = 30;
  c.settings.DelayTara = 255;
  c.machine.NumTazze = 7;
  c.machine.FaseZero = 42;
  c.settings.RotationDirection = 0;
  c.settings.TreStep = 1;
  c.machine.TipoAttivMagn = 2;
  c.machine.ComCentralina = 3;
  c.machine.ComAusiliaria = 2;
  c.machine.Apertura = 99;
  c.machine.Ini = {1, 2, 3, 4};
  c.machine.Fin = {91, 92, 93, 94};
  for (size_t k = 0; k < 30; ++k) c.machine.Dist[k] = static_cast<int>(k);
  // The first 65 characters leave out the factor, which a set_cfg line must not carry.
  const std::string line = "set_cfg=" + ConfigText(c).substr(0, 65);
  const auto values = ParseSetConfig(line);
  ASSERT_TRUE(values);
  cConfiguration back = Example();
  // Set before Apply to show the factor and distances from index 16 on are left alone.
  back.settings.Xmoltiply = 7;
  back.machine.Dist[20] = 55;
  Apply(*values, back);
  EXPECT_EQ(back.machine.NumLinee, 2);
  EXPECT_EQ(back.machine.NumUscite, 30);
  EXPECT_EQ(back.settings.DelayTara, 255);
  EXPECT_EQ(back.machine.NumTazze, 7);
  EXPECT_EQ(back.machine.FaseZero, 42);
  EXPECT_EQ(back.settings.RotationDirection, 0);
  EXPECT_EQ(back.settings.TreStep, 1);
  EXPECT_EQ(back.machine.TipoAttivMagn, 2);
  EXPECT_EQ(back.machine.ComCentralina, 3);
  EXPECT_EQ(back.machine.ComAusiliaria, 2);
  EXPECT_EQ(back.machine.Apertura, 99);
  EXPECT_EQ(back.machine.Ini, c.machine.Ini);
  EXPECT_EQ(back.machine.Fin, c.machine.Fin);
  for (size_t k = 0; k < 16; ++k) EXPECT_EQ(back.machine.Dist[k], static_cast<int>(k));
  // Not carried: the factor and exits 17 to 30.
  EXPECT_EQ(back.settings.Xmoltiply, 7);
  EXPECT_EQ(back.machine.Dist[20], 55);
}

TEST(RemoteConfig, ABadFieldRefusesTheWholeLine) {
  // "set_cfg=" is 8 characters, so the good line is 73 long.
  const std::string good = "set_cfg=" + kExampleText.substr(0, 65);
  ASSERT_TRUE(ParseSetConfig(good));
  struct Case {
    const char* what;
    std::string line;
  };
  // pos is 1-based over the whole line: 9 is the lines digit, 10 the exits, 12 the tare delay, 20
  // the direction, 21 the magnets, 24 the opening, 26 the first start and 72 the last distance.
  auto with = [&good](size_t pos, const std::string& text) {
    std::string l = good;
    l.replace(pos - 1, text.size(), text);
    return l;
  };
  const Case cases[] = {
      {"one character short", good.substr(0, 72)},
      {"one character more (the factor sent back)", good + "1"},
      {"empty", "set_cfg="},
      {"letters in the exits", with(10, "1x")},
      {"five lines", with(9, "5")},
      {"no line", with(9, "0")},
      {"31 exits", with(10, "31")},
      {"tare delay beyond 255", with(12, "300")},
      {"encoder direction 2", with(20, "2")},
      {"magnet code 0", with(21, "0")},
      {"magnet code 5", with(21, "5")},
      {"negative opening", with(24, "-1")},
      {"a blank field", with(26, "  ")},
      {"a letter in the last distance", with(72, " x")},
  };
  for (const Case& c : cases) EXPECT_FALSE(ParseSetConfig(c.line)) << c.what;
}

TEST(RemoteKappa, TheFactorLine) {
  struct Case {
    std::string line;
    std::optional<int> line_, value;
  };
  // The line is the character after "set_kappa " and the value at most four characters from the
  // 13th; "4x12" shows the separator is not checked. A leading blank is accepted, but a trailing
  // blank, a sign or a letter refuses the line.
  const Case cases[] = {
      {"set_kappa 2=1234", 2, 1234},
      {"set_kappa 7=1234", 0, 1234},   // stores nothing, still saves
      {"set_kappa 4x12", 4, 12},       // a shorter rest taken whole
      {"set_kappa 1=12345", 1, 1234},  // four characters from the 13th
      {"set_kappa 1= 950", 1, 950},
      {"set_kappa 2", std::nullopt, std::nullopt},
      {"set_kappa 2=", std::nullopt, std::nullopt},
      {"set_kappa 2=-50", std::nullopt, std::nullopt},
      {"set_kappa 2=12a4", std::nullopt, std::nullopt},
      {"set_kappa 2=12 ", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto change = ParseSetKappa(c.line);
    ASSERT_EQ(change.has_value(), c.value.has_value()) << c.line;
    if (!change) continue;
    EXPECT_EQ(change->line, *c.line_) << c.line;
    EXPECT_EQ(change->value, *c.value) << c.line;
  }
}

TEST(RemoteKappa, TheFactorsLineIs20Characters) {
  // Each factor is right-aligned to four and followed by a blank; 12345 is written whole.
  EXPECT_EQ(KappaLine({1000, 950, 12, 1000}), "1000  950   12 1000 \r\n");
  EXPECT_EQ(KappaLine({12345, 0, 0, 0}), "12345    0    0    0 \r\n");
  // Four zero-padded four-digit fields: 1000, 0950, 0012, 1000.
  EXPECT_EQ(CalibrationText({1000, 950, 12, 1000}), "1000095000121000");
}

TEST(RemoteTrace, TheTriggerGoesOnlyWithALineAndAThreshold) {
  struct Case {
    std::string line;
    std::optional<std::string> trigger;
  };
  // Four or five digits are taken; a first digit of 5 or 0 refuses the line, as do three or six
  // digits, a letter or a trailing blank.
  const Case cases[] = {
      {"test_osc 2300", "2300"},         {"test_osc 41000", "41000"},     {"test_osc ", std::nullopt},
      {"test_osc 5300", std::nullopt},   {"test_osc 0300", std::nullopt}, {"test_osc 230", std::nullopt},
      {"test_osc 230000", std::nullopt}, {"test_osc 23a0", std::nullopt}, {"test_osc 2300 ", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(TraceTrigger(c.line), c.trigger) << c.line;
}

TEST(RemoteTrace, TwoLinesOfFiftySamples) {
  rcTracciaGrafica r;
  for (size_t k = 0; k < rcTracciaGrafica::kSamples; ++k) r.campioni[k] = static_cast<int>(k + 1);
  r.campioni[0] = -5;
  r.campioni[100] = 9999;  // the 101st is not sent
  const std::string text = TraceLines(r);
  std::string expected = "ON1 -005 ";
  for (int k = 2; k <= 50; ++k) expected += Field4(k) + " ";
  expected += "\r\nON2 ";
  for (int k = 51; k <= 100; ++k) expected += Field4(k) + " ";
  expected += "\r\n";
  EXPECT_EQ(text, expected);
  EXPECT_EQ(text.find("9999"), std::string::npos);
  // "ON1 " is 4 characters and each of the 50 samples 5, a four-character field and a blank: 254.
  EXPECT_EQ(text.substr(0, text.find("\r\n")).size(), 4u + 50u * 5u);
}

TEST(RemoteFields, AsTheTestWindowsShowThem) {
  EXPECT_EQ(CellField(5, false), "005");
  // Values are zero-padded to three digits with any sign in front; the wide flag pads to four.
  EXPECT_EQ(CellField(-5, false), "-005");
  EXPECT_EQ(CellField(1234, false), "1234");
  EXPECT_EQ(CellField(50, true), "0050");
  // The net field pads with blanks, or with zeros when the flag is set.
  EXPECT_EQ(NetField(12, false), "  12");
  EXPECT_EQ(NetField(12, true), "0012");
  EXPECT_EQ(Field4(7), "0007");
  EXPECT_EQ(FieldsLine({"1", "22", "333", "4444"}), "1 22 333 4444 \r\n");
}
