#include <gtest/gtest.h>

#include <string>

// Every literal of the game is compiled into Shift-JIS bytes.
TEST(Cp932Literals, JapaneseLiteralIsShiftJisBytes) {
  const std::string s = "終わり";
  const std::string expected = "\x8F\x49\x82\xED\x82\xE8";
  EXPECT_EQ(s, expected);
  EXPECT_EQ(std::string("＊").size(), 2u);
  EXPECT_EQ(std::string("\\").size(), 1u);
}
