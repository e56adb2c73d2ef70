// Tests that need a window: without a display they skip, unless TP_REQUIRE_DISPLAY is set in
// the environment (scripts/test.sh sets it), in which case they fail, so CI never passes a
// drawing test it did not run.
//
//   TEST(Window, Opens) { TP_REQUIRE_DISPLAY(); ... }     also in a fixture's SetUp
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Window.h"

namespace testsupport {

inline bool DisplayRequired() {
  const char* v = std::getenv("TP_REQUIRE_DISPLAY");
  return v && *v && *v != '0';
}

}  // namespace testsupport

#define TP_REQUIRE_DISPLAY()                                                        \
  do {                                                                              \
    if (!plat::DisplayAvailable()) {                                                \
      if (testsupport::DisplayRequired()) FAIL() << "no display (TP_REQUIRE_DISPLAY is set)"; \
      GTEST_SKIP() << "no display";                                                 \
    }                                                                               \
  } while (0)
