/*
 * Tests the text helpers shared by the simulator: escaping bytes into single-line text and back,
 * zero-padded digit fields, and strict digit parsing.
 */
#include "text.h"

#include <gtest/gtest.h>

#include "sim_process.h"

namespace pv6sim {
namespace {

// Printable bytes stay plain, CR and LF become \r and \n, a backslash is doubled, and any other
// byte becomes \x with two lowercase hex digits.
TEST(Escape, WritesEachKindOfByte) {
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"A1 z~", "A1 z~"},  // printable, space kept plain
      {"\r\n", "\\r\\n"},
      {"a\\b", "a\\\\b"},
      {std::string("\0\x1b\x7f", 3), "\\x00\\x1b\\x7f"},
      {"\xff\x80", "\\xff\\x80"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Escape(c.bytes), c.text) << c.text;
}

TEST(Escape, EveryByteComesBackThroughBothUnescapers) {
  // The simulator escapes, the client library unescapes: both sides of the
  // control channel must agree on every byte value.
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string text = Escape(all);
  // Escaped text never holds a newline, so any byte string fits on one control-channel line.
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(Unescape(text), all);
  EXPECT_EQ(SimProcess::Unescape(text), all);
}

TEST(Unescape, RefusesMalformedEscapes) {
  for (const char* bad : {"\\", "ab\\q", "\\x4", "\\xg0", "\\x"}) {
    EXPECT_FALSE(Unescape(bad).has_value()) << bad;
  }
  EXPECT_EQ(Unescape("\\x41\\X"), std::nullopt);
  // Hex digits are accepted in either case, but the escape letter x must be lowercase.
  EXPECT_EQ(Unescape("x\\x0D\\x0a"), std::string("x\r\n"));
}

TEST(Digits, ZeroPadsAndWrapsLikeACounter) {
  const struct {
    long long value;
    int width;
    const char* text;
  } cases[] = {
      {0, 3, "000"}, {7, 2, "07"}, {125, 3, "125"}, {1234, 3, "234"}, {-5, 3, "000"},
      {99999999, 8, "99999999"}, {100000000, 8, "00000000"},
  };
  // Digits keeps the lowest width digits (1234 at width 3 gives "234"), and a negative value gives
  // zeros.
  for (const auto& c : cases) EXPECT_EQ(Digits(c.value, c.width), c.text) << c.value;
}

TEST(ParseDigits, TakesOnlyDigits) {
  EXPECT_EQ(ParseDigits("007"), 7);
  EXPECT_EQ(ParseDigits("120"), 120);
  for (const char* bad : {"", " 7", "7 ", "-1", "1a"}) EXPECT_FALSE(ParseDigits(bad)) << bad;
  // AllDigits has no length limit, unlike a number that must fit in an integer.
  EXPECT_TRUE(AllDigits(std::string(41, '9')));
  EXPECT_FALSE(AllDigits(std::string(40, '9') + "x"));
}

}  // namespace
}  // namespace pv6sim
