/*
 * Runs tables of words through the integer and float scanners. Each row names the word, whether a
 * number is read from it, and the value the variable holds afterwards. The variable is preset to a
 * value the failing rows expect back, so those rows also show that a failed scan leaves its target
 * alone.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "data/NumberWord.h"

TEST(NumberWord, IntegersTakeTheLongestDecimalPrefix) {
  struct Case { const char* word; bool read; int value; };
  const Case cases[] = {
      {"12", true, 12},     {"-7", true, -7},          {"+5", true, 5},
      {"12abc", true, 12},  {"3.7", true, 3},          {"0x1F", true, 0},
      {"abc", false, 99},   {"-", false, 99},          {"", false, 99},
      {"+-3", false, 99},   {"2147483647", true, 2147483647},
      {"4294967295", true, -1},                         // 32 bits, as 32-bit input takes it
      {"-2147483648", true, INT32_MIN},
  };
  for (const Case& c : cases) {
    int v = 99;
    EXPECT_EQ(ScanInt(c.word, v), c.read) << c.word;
    EXPECT_EQ(v, c.value) << c.word;
  }
  // The sign is accepted here too and wraps modulo 2 to the 32nd, so "-1" and "4294967295" give
  // the same value.
  uint32_t u = 0;
  EXPECT_TRUE(ScanUnsigned("-1", u));
  EXPECT_EQ(u, 4294967295u);
  EXPECT_TRUE(ScanUnsigned("4294967295", u));
  EXPECT_EQ(u, 4294967295u);
}

TEST(NumberWord, FloatsAreDecimalOnly) {
  struct Case { const char* word; bool read; float value; };
  // An exponent without digits is dropped, not refused: "1e+" is 1. Out-of-range numbers still
  // count as read, held at FLT_MAX or 0.
  const Case cases[] = {
      {"45.5", true, 45.5f},  {"-1.25", true, -1.25f}, {".5", true, 0.5f},
      {"5.", true, 5.0f},     {"1e3", true, 1000.0f},  {"2E-1x", true, 0.2f},
      {"1e", true, 1.0f},     {"1e+", true, 1.0f},     {"12abc", true, 12.0f},
      {"0x10", true, 0.0f},   // no hex: the "0" is the number
      {"inf", false, 7.0f},   {"nan", false, 7.0f},    {".", false, 7.0f},
      {"-.e1", false, 7.0f},  {"1e999", true, FLT_MAX}, {"1e-999", true, 0.0f},
      {"-1e40", true, -FLT_MAX},
  };
  for (const Case& c : cases) {
    float v = 7.0f;
    EXPECT_EQ(ScanFloat(c.word, v), c.read) << c.word;
    EXPECT_FLOAT_EQ(v, c.value) << c.word;
  }
}
