/*
 * Exercises the program download assembler and the class lookup of a finished program. The helpers
 * build frame texts without their leading letter: a header with the program number and thirteen
 * three-digit limits, one exits frame per class, and one packing frame per class. SendAll feeds
 * them in the order header, all exits, all packing. TakeComplete then yields the assembled
 * program, but only once.
 */
#include "program.h"

#include <gtest/gtest.h>

#include <string>

namespace pv6sim {
namespace {

// Limits 100, 150, ..., 700: class k holds [50k + 50, 50k + 100).
std::string Header(int number) {
  // The number is zero-padded to two digits and followed by each limit. Every limit lies in
  // 100..700, so each takes three digits; for example, 7 gives "07100150...700".
  std::string text = (number < 10 ? "0" : "") + std::to_string(number);
  for (int k = 0; k < kLimits; ++k) text += std::to_string(100 + 50 * k);
  return text;
}
std::string Exits(int cls) {
  char buf[48];
  // The class number is followed by four two-digit exits: the class itself, class + 12, then two
  // zeros. Class 12 gives "1212240000", which is read back as {12, 24, 0, 0}.
  std::snprintf(buf, sizeof(buf), "%02d%02d%02d0000", cls, cls, cls + 12);
  return buf;
}
std::string Packing(int cls) {
  char buf[48];
  // Class 3 sends only its class number, so its packing rule stays empty.
  std::snprintf(buf, sizeof(buf), "%02d%s", cls, cls == 3 ? "" : "1000500");
  return buf;
}

void SendAll(ProgramDownload& d, int number) {
  // An ASSERT failing here returns from this helper only, not from the calling test.
  ASSERT_TRUE(d.Header(Header(number)));
  for (int c = 1; c <= kClasses; ++c) ASSERT_TRUE(d.Exits(Exits(c)));
  for (int c = 1; c <= kClasses; ++c) ASSERT_TRUE(d.Packing(Packing(c)));
}

TEST(Program, ClassOfFollowsTheLimits) {
  ProgramDownload d;
  SendAll(d, 7);
  const auto p = d.TakeComplete();
  ASSERT_TRUE(p);
  const struct {
    int weight, cls;
  } cases[] = {{99, 0}, {100, 1}, {149, 1}, {150, 2}, {425, 7}, {650, 12}, {699, 12}, {700, 0}};
  for (const auto& c : cases) EXPECT_EQ(p->ClassOf(c.weight), c.cls) << c.weight;

  Program flat;  // equal limits make empty classes
  // Classes 1 to 4 are [0, 0) and hold nothing, and class 5 is [0, 999). The first class that is
  // not empty catches every weight below 999.
  flat.limits = {0, 0, 0, 0, 0, 999, 999, 999, 999, 999, 999, 999, 999};
  EXPECT_EQ(flat.ClassOf(0), 5);
  EXPECT_EQ(flat.ClassOf(998), 5);
  EXPECT_EQ(flat.ClassOf(999), 0);
}

TEST(ProgramDownload, CompleteDownloadKeepsEveryField) {
  ProgramDownload d;
  SendAll(d, 7);
  const auto p = d.TakeComplete();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->number, 7);
  EXPECT_EQ(p->limits[0], 100);
  EXPECT_EQ(p->limits[12], 700);
  EXPECT_EQ(p->exits[11], (std::array<int, 4>{12, 24, 0, 0}));
  EXPECT_EQ(p->packing[0], "1000500");
  EXPECT_EQ(p->packing[2], "");  // class without a packing rule
  EXPECT_FALSE(d.TakeComplete()) << "a download is taken once";
}

TEST(ProgramDownload, IncompleteOrRestartedDownloadIsNotTaken) {
  ProgramDownload d;
  ASSERT_TRUE(d.Header(Header(3)));
  for (int c = 1; c <= kClasses; ++c) ASSERT_TRUE(d.Exits(Exits(c)));
  for (int c = 1; c < kClasses; ++c) ASSERT_TRUE(d.Packing(Packing(c)));
  EXPECT_FALSE(d.TakeComplete()) << "H12 missing";

  ASSERT_TRUE(d.Header(Header(4)));  // starts over: the frames above no longer count
  ASSERT_TRUE(d.Packing(Packing(12)));
  EXPECT_FALSE(d.TakeComplete());
  for (int c = 1; c <= kClasses; ++c) ASSERT_TRUE(d.Exits(Exits(c)));
  for (int c = 1; c <= kClasses; ++c) ASSERT_TRUE(d.Packing(Packing(c)));
  const auto p = d.TakeComplete();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->number, 4);
}

TEST(ProgramDownload, RefusesMalformedFrames) {
  ProgramDownload d;
  EXPECT_FALSE(d.Exits(Exits(1))) << "G before any F";
  EXPECT_FALSE(d.Packing(Packing(1))) << "H before any F";
  for (const std::string& bad : {Header(7).substr(1), Header(7) + "0", "0a" + Header(7).substr(2)}) {
    EXPECT_FALSE(d.Header(bad)) << bad;
  }
  // A valid header comes first, so the refusals below are due to the frames themselves.
  ASSERT_TRUE(d.Header(Header(7)));
  for (const char* bad : {"0001020304", "1301020304", "010102030", "01010203040", "01a1020304"}) {
    EXPECT_FALSE(d.Exits(bad)) << bad;
  }
  for (const char* bad : {"00", "13", "01100050", "013000500", "0110005000", "1"}) {
    EXPECT_FALSE(d.Packing(bad)) << bad;
  }
}

}  // namespace
}  // namespace pv6sim
