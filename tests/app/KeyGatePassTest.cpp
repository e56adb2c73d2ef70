// The scenes' key gate, on the test clock: what a pass reads and clears, and when the gate
// opens again.
#include <gtest/gtest.h>

#include "app/KeyGatePass.h"
#include "app/GameApp.h"
#include "engine/Timer.h"
#include "platform/Clock.h"

namespace {

class KeyGatePassTest : public ::testing::Test {
 protected:
  void SetUp() override { gate.Start(); }

  plat::ManualClock clock;
  CTimer gate;
  int actionState[kActionStateCount] = {};
};

TEST_F(KeyGatePassTest, AClosedPassReadsNothingClearsNothingAndLeavesTheGate) {
  actionState[ActionIndex::Decide] = 1;
  actionState[ActionIndex::Cancel] = 1;
  clock.Advance(99);
  CKeyGatePass early(gate, actionState);
  EXPECT_FALSE(early.IsOpen());
  EXPECT_FALSE(early.Take(ActionIndex::Decide));
  EXPECT_FALSE(early.Held(ActionIndex::Cancel));
  early.Close();
  EXPECT_EQ(actionState[ActionIndex::Decide], 1);
  EXPECT_EQ(actionState[ActionIndex::Cancel], 1);

  // The gate still counts from its start: 1 ms later it is open, with both keys as they were.
  clock.Advance(1);
  CKeyGatePass open(gate, actionState);
  EXPECT_TRUE(open.IsOpen());
  EXPECT_TRUE(open.Held(ActionIndex::Cancel));
  EXPECT_TRUE(open.Take(ActionIndex::Decide));
}

TEST_F(KeyGatePassTest, TakeClearsHeldKeepsAndOnlyCloseRestartsTheGate) {
  actionState[ActionIndex::Forward] = 1;
  actionState[ActionIndex::Cancel] = 1;
  clock.Advance(100);
  {
    CKeyGatePass keys(gate, actionState);
    ASSERT_TRUE(keys.IsOpen());
    EXPECT_TRUE(keys.Take(ActionIndex::Forward));
    EXPECT_FALSE(keys.Take(ActionIndex::Forward));  // acted on once per press
    EXPECT_FALSE(keys.Take(ActionIndex::Back));
    EXPECT_TRUE(keys.Held(ActionIndex::Cancel));
    EXPECT_TRUE(keys.Held(ActionIndex::Cancel));
    // No Close: a pass that leaves its step keeps the gate open.
  }
  EXPECT_EQ(actionState[ActionIndex::Forward], 0);
  EXPECT_EQ(actionState[ActionIndex::Cancel], 1);
  {
    CKeyGatePass next(gate, actionState);
    EXPECT_TRUE(next.IsOpen());
    next.Close();
  }
  clock.Advance(99);
  EXPECT_FALSE(CKeyGatePass(gate, actionState).IsOpen());
  clock.Advance(1);
  EXPECT_TRUE(CKeyGatePass(gate, actionState).IsOpen());
}

}  // namespace
