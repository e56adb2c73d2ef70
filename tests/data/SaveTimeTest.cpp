/*
 * Checks the text FormatSaveTime makes from a std::tm, for two ordinary dates and then for fields
 * far outside their ranges.
 */
#include <gtest/gtest.h>

#include <climits>

#include "data/SaveTime.h"

TEST(SaveTime, FormatsAsAsctimeAndStaysBoundedOutOfRange) {
  std::tm t{};
  // tm_year counts from 1900 and tm_mon from 0, so 102 and 8 read as 2002 and Sep.
  t.tm_year = 102; t.tm_mon = 8; t.tm_mday = 10; t.tm_wday = 2;
  t.tm_hour = 14; t.tm_min = 5; t.tm_sec = 31;
  EXPECT_EQ(FormatSaveTime(t), "Tue Sep 10 14:05:31 2002\n");
  // A day of one digit is zero-padded, as the hours are.
  std::tm jan{};
  jan.tm_year = 80; jan.tm_mon = 0; jan.tm_mday = 2; jan.tm_wday = 3;
  jan.tm_hour = 2; jan.tm_min = 3; jan.tm_sec = 55;
  EXPECT_EQ(FormatSaveTime(jan), "Wed Jan 02 02:03:55 1980\n");

  std::tm bad{};
  bad.tm_mon = 12; bad.tm_wday = -1; bad.tm_mday = INT_MIN; bad.tm_year = INT_MAX;
  bad.tm_hour = INT_MAX; bad.tm_min = -5; bad.tm_sec = 99;
  const std::string text = FormatSaveTime(bad);
  // 0x3F is '?': a weekday or month without a name becomes three of them.
  EXPECT_EQ(text.substr(0, 7), std::string(3, 0x3F) + " " + std::string(3, 0x3F));
  EXPECT_NE(text.find("2147485547\n"), std::string::npos);  // 1900 + INT_MAX, no overflow
}
