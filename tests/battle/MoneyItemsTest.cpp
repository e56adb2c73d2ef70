// Money coins on the hand-driven clocks: the split of a drop, the random push from the
// reseeded generator, the life of a coin (solid, blinking, fading), the pickup band, and the
// shared model's alpha.
#include <cstdlib>

#include "BattleTestUtil.h"
#include "battle/MoneyItems.h"
#include "battle/RandomSource.h"

namespace {

using battletest::BattleWorld;

// Draws from a fixed list, over and over; seeds are counted.
struct ListGenerator {
  // The list and counters are static because Seed and Draw are handed over as plain functions with
  // no object behind them. They keep their values from one test to the next until a test sets
  // them.
  static inline std::vector<int> draws;
  static inline size_t next = 0;
  static inline int seeds = 0;
  // The seed value is ignored; rewinding the list makes each reseed replay the same draws.
  static void Seed(unsigned) {
    ++seeds;
    next = 0;
  }
  // The index wraps, so with four entries the fifth draw is the first again. An empty list gives 0
  // instead of dividing by zero.
  static int Draw() { return draws.empty() ? 0 : draws[next++ % draws.size()]; }
};

class MoneyCoins : public BattleWorld {
 protected:
  void SetUp() override {
    BattleWorld::SetUp();
    // A failed ASSERT in the base set-up returns only from that function, so without this check
    // the coins would be set up in a half-built world.
    if (IsSkipped() || HasFatalFailure()) return;
    const std::filesystem::path x = folder.Dir() / "GameData" / "XFile";
    // Every coin 0.4 across.
    for (const char* coin : {"Money500.x", "Money100.x", "Money50.x"})
      battletest::WriteText(x / coin, battletest::BoxX({-0.2f, -0.05f, -0.2f}, {0.2f, 0.05f, 0.2f}));
    coins.Init();
    coins.LoadModels();
    coins.StartScene();
  }
  void TearDown() override {
    // The chosen generator outlives the fixture, so it is put back here, where a failed assertion
    // cannot skip it. An empty one selects the C library's.
    RandomSource::SetGenerator({});
    BattleWorld::TearDown();
  }
  // The coin model's box as drawing leaves it (the box of the mesh drawn last).
  void BoxAsDrawn() { coins.coinModel->Load("Money500.x"); }
  static std::vector<int> Values(const CMoneyItems& items) {
    std::vector<int> v;
    for (const MoneyCoin& c : items.coins) v.push_back(c.denomination->first);
    return v;
  }

  // In whole seconds: after Advance(1) a drop seeds with 1000000001, the number the reseeding test
  // gives to srand itself.
  plat::ManualWallClock wallClock{1000000000};
  CMoneyItems coins;
};

}  // namespace

// The split is greedy: 1260 takes two 500s, two 100s and one 50, and the remaining 10 makes no
// coin.
TEST_F(MoneyCoins, DropSplitsIntoFiveHundredsHundredsAndFiftiesAndLosesTheRest) {
  const struct {
    int amount;
    std::vector<int> values;
  } cases[] = {
      {1260, {500, 500, 100, 100, 50}}, {10, {}}, {49, {}}, {50, {50}}, {100, {100}}, {500, {500}}, {650, {500, 100, 50}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amount);
    // Drops add to the coins already lying there, so each case starts from an empty list.
    coins.coins.clear();
    coins.SpawnMoney({1, 2, 3}, c.amount);
    EXPECT_EQ(Values(coins), c.values);
    for (const MoneyCoin& coin : coins.coins) {
      EXPECT_EQ(coin.position.z, 3.0f);
      EXPECT_EQ(coin.alpha, 255);
      EXPECT_EQ(coin.phase, MoneyCoin::Solid);
      EXPECT_EQ(coin.velocity.y, 4.0f);
      EXPECT_EQ(coin.velocity.z, 5.0f);
    }
  }
  EXPECT_EQ(coins.denominations.at(500), "Money500.x");
  EXPECT_EQ(coins.denominations.begin()->first, 500) << "largest first";
}

TEST_F(MoneyCoins, EachDropReseedsSoDropsInOneSecondRepeat) {
  // The generator's ends: draw 0 gives the low end, 100 the high one.
  ListGenerator::draws = {0, 0, 100, 100};
  ListGenerator::seeds = 0;
  RandomSource::SetGenerator({ListGenerator::Seed, ListGenerator::Draw});
  // 150 makes a 100 and a 50, and each coin takes two draws, the sway angle first and then the
  // sideways speed. The single seed counted below shows that reseeding is per drop, not per coin.
  coins.SpawnMoney({0, 0, 0}, 150);
  ASSERT_EQ(coins.coins.size(), 2u);
  EXPECT_EQ(ListGenerator::seeds, 1);
  EXPECT_FLOAT_EQ(coins.coins[0].swayAngle, 0.0f);
  EXPECT_FLOAT_EQ(coins.coins[0].velocity.x, -22.8f);
  EXPECT_FLOAT_EQ(coins.coins[1].swayAngle, 360.0f);
  EXPECT_FLOAT_EQ(coins.coins[1].velocity.x, 21.0f);
  RandomSource source;
  // Four draws leave the index at 4, and 4 % 2 is 0, so the new list is read from its start even
  // without a reseed.
  ListGenerator::draws = {50, 7};
  // The first argument scales both ends: 6 * -3.8 = -22.8 and 6 * 3.5 = 21, a span of 43.8. A draw
  // of 50 lands halfway, at -0.9.
  EXPECT_FLOAT_EQ(source.RandomBetween(6, -3.8f, 3.5f), -22.8f + 50 * 0.01f * 43.8f);
  EXPECT_FLOAT_EQ(source.RandomBetween(360, 0, 1), 7 * 3.6f);

  // The C library's generator seeded with the wall clock's seconds.
  RandomSource::SetGenerator({});
  coins.coins.clear();
  coins.SpawnMoney({0, 0, 0}, 100);
  coins.SpawnMoney({5, 0, 0}, 100);
  wallClock.Advance(1);
  coins.SpawnMoney({0, 0, 0}, 100);
  ASSERT_EQ(coins.coins.size(), 3u);
  EXPECT_EQ(coins.coins[0].swayAngle, coins.coins[1].swayAngle);
  EXPECT_EQ(coins.coins[0].velocity.x, coins.coins[1].velocity.x);
  // Each value has only 101 steps, so one of the two may match by chance even under another seed.
  EXPECT_TRUE(coins.coins[2].swayAngle != coins.coins[0].swayAngle ||
              coins.coins[2].velocity.x != coins.coins[0].velocity.x);
  std::srand(1000000001u);
  const float sway = static_cast<float>(std::rand() % 101) * 0.01f * 360.0f;
  EXPECT_FLOAT_EQ(coins.coins[2].swayAngle, sway) << "srand(seconds), then rand";
}

TEST_F(MoneyCoins, CoinStaysSolidFiveSecondsBlinksSixTimesThenFadesOut) {
  coins.SpawnMoney({0, 0, 0}, 50);
  struct Change {
    uint64_t ms;
    int alpha;
  };
  std::vector<Change> changes;
  const uint64_t start = clock.Now();
  int alpha = 255;
  // The bound of 1000 steps, 30 s of clock time, makes a coin that is never erased fail the test
  // instead of hanging it.
  for (int i = 0; i < 1000 && !coins.coins.empty(); ++i) {
    clock.Advance(30);
    coins.UpdateCoins();
    // UpdateCoins may just have erased the coin, so the list is checked again before indexing.
    if (!coins.coins.empty() && coins.coins[0].alpha != alpha) {
      alpha = coins.coins[0].alpha;
      changes.push_back({clock.Now() - start, alpha});
    }
  }
  ASSERT_TRUE(coins.coins.empty()) << "erased at alpha 0";
  ASSERT_GE(changes.size(), 6u + 24u);
  EXPECT_GE(changes[0].ms, 5000u);
  // The last toggle returns to 250, not 255, and the fade counts down from there.
  const int toggles[] = {1, 255, 1, 255, 1, 250};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(changes[i].alpha, toggles[i]) << "toggle " << i + 1;
    if (i > 0) {
      EXPECT_GE(changes[i].ms - changes[i - 1].ms, 250u);
    }
  }
  // 250 down by 10 a tick: 24 more values, then 0 and the coin's gone.
  EXPECT_EQ(changes.size(), 6u + 24u);
  EXPECT_EQ(changes.back().alpha, 10);
  // Ending at 10 after 23 such steps puts changes[6] at 240, so the first step down from 250 is
  // covered too.
  for (size_t i = 7; i < changes.size(); ++i) EXPECT_EQ(changes[i].alpha, changes[i - 1].alpha - 10);
}

TEST_F(MoneyCoins, CoinMovesOnlyOnItsTicks) {
  coins.SpawnMoney({0, 0, 0}, 50);
  clock.Advance(20);
  coins.UpdateCoins();
  EXPECT_EQ(coins.coins[0].position.y, 0.0f) << "before 0.025 s";
  // The starting angle is random, so the tick is checked as a difference from it.
  const float sway = coins.coins[0].swayAngle;
  clock.Advance(10);
  coins.UpdateCoins();
  const MoneyCoin& c = coins.coins[0];
  EXPECT_EQ(c.rotation.y, 5.0f);
  EXPECT_EQ(c.swayAngle, sway + 10.0f);
  EXPECT_GT(c.position.y, 0.0f);
  // One tick's travel from a starting speed of 5 is 0.0225.
  EXPECT_NEAR(c.position.z, 5.0f * 0.9f * 0.005f, 1e-6f);
}

TEST_F(MoneyCoins, PickupTakesACoinWhoseEdgeIsWithinHalfAUnitInsideTheBox) {
  BoxAsDrawn();
  // The band is measured from the coin's edge: a right face at 0.1 is 0.3 past the left edge at
  // -0.2 and takes the coin, while one at 0.35 is 0.55 past and does not.
  const struct {
    const char* what;
    plat::Vec3 lo, hi;
    bool taken;
  } cases[] = {
      // The coin spans x and z from -0.2 to 0.2.
      {"box's right face 0.3 into the coin's left edge", {-2, 0, -2}, {0.1f, 1, 2}, true},
      {"box's right face past the band", {-2, 0, -2}, {0.35f, 1, 2}, false},
      {"box's left face inside the coin's right band", {-0.1f, 0, -2}, {2, 1, 2}, true},
      {"box's far face (z) inside the band", {-2, 0, -2}, {2, 1, 0.1f}, true},
      {"box's near face (z) inside the band", {-2, 0, -0.1f}, {2, 1, 2}, true},
      {"coin deep inside the box", {-2, 0, -2}, {2, 1, 2}, false},
      {"box beside the coin", {0.5f, 0, -2}, {2, 1, 2}, false},
      {"heights are not compared", {-2, 50, -2}, {0.1f, 60, 2}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    coins.coins.clear();
    coins.SpawnMoney({0, 0, 0}, 550);
    // The 500 and the 50 are put on one spot, so a single pickup takes both: the value is their
    // sum, but the result is still 1.
    for (MoneyCoin& coin : coins.coins) coin.position = {0, 0, 0};
    // Starting at -1 shows that a miss writes 0 rather than leaving the value alone.
    int value = -1;
    EXPECT_EQ(coins.PickUpMoney(c.lo, c.hi, &value), c.taken ? 1 : 0);
    EXPECT_EQ(value, c.taken ? 550 : 0);
    EXPECT_EQ(coins.GetCoinCount(), c.taken ? 0 : 2);
  }
}

TEST_F(MoneyCoins, CoinsCanBeTakenWhileBlinkingAndFading) {
  BoxAsDrawn();
  coins.SpawnMoney({0, 0, 0}, 150);
  // The 100 blinks at alpha 1; the 50, a little later, fades.
  while (coins.coins[0].phase != MoneyCoin::Blinking || coins.coins[0].alpha != 1) {
    clock.Advance(30);
    coins.UpdateCoins();
  }
  coins.coins[1].phase = MoneyCoin::Fading;
  coins.coins[1].alpha = 120;
  coins.coins[0].position = {0, 0, 0};
  coins.coins[1].position = {10, 0, 0};
  int value = 0;
  // Copies, because the first pickup erases a coin and the other one moves down to index 0.
  const plat::Vec3 at0 = coins.coins[0].position, at1 = coins.coins[1].position;
  // The box's right face is at the coin's centre, 0.2 past its left edge and so within the band.
  // The other coin, 10 away, is out of reach.
  EXPECT_EQ(coins.PickUpMoney(at0 + plat::Vec3(-2, 0, -2), at0 + plat::Vec3(0, 1, 2), &value), 1);
  EXPECT_EQ(value, 100);
  EXPECT_EQ(coins.PickUpMoney(at1 + plat::Vec3(-2, 0, -2), at1 + plat::Vec3(0, 1, 2), &value), 1);
  EXPECT_EQ(value, 50);
  EXPECT_EQ(coins.GetCoinCount(), 0);
}

TEST_F(MoneyCoins, AlphaOperationsTouchTheSharedModelNotTheCoins) {
  coins.SpawnMoney({0, 0, 0}, 100);
  EXPECT_EQ(coins.coinModel->GetAlpha(), 200);
  coins.SetAlpha(0);
  coins.AddAlpha(-40);
  // The model's alpha is not clamped at 0, and the coin's own alpha stays as it was.
  EXPECT_EQ(coins.coinModel->GetAlpha(), -40);
  EXPECT_EQ(coins.coins[0].alpha, 255);
}
