// The customize shop: the owned parts of a kind in three columns, the clerk's page about the
// selected part, and the level-ups up to the limit.
#include "ShopTestUtil.h"
#include "scenes/PartBench.h"

namespace {

using CustomizeShop = ShopTest;

const char kLine[] = "カスタマイズショップ店員：";

TEST_F(CustomizeShop, GridListsEveryOwnedPartOfTheKindInSerialOrder) {
  const PartPtr laser = MakePart(1, PartKind::Weapon, "レーザー砲", "WpnLaser", 2, 2800, {1500});
  const PartPtr missile = MakePart(2, PartKind::Weapon, "ミサイル砲", "WpnMissile", 3, 1000, {600, 900});
  const PartPtr gatling = MakePart(3, PartKind::Weapon, "ガトリング砲", "WpnGatling", 3, 1500, {700, 1000});
  const PartPtr body = MakePart(5, PartKind::Body, "軽装甲ボディ", "BodyLight", 3, 800, {500, 800});
  UseMaster({laser, missile, gatling, body});
  // Two missiles (one equipped, one free), so five weapons: names sort ガ, ガ, ミ, ミ, レ; the
  // grid goes by serial.
  const PartPtr missileA = Copy(missile, "レイ"), missileB = Copy(missile);
  const PartPtr laserOwned = Copy(laser, "ミナ"), gatlingOwned = Copy(gatling);
  const PartPtr gatlingTwo = Copy(gatling);
  UseOwned({gatlingOwned, missileA, missileB, laserOwned, gatlingTwo, Copy(body)}, 5000);
  ReachGrid(kCustomize, 1);
  const std::vector<PartRecord*> expected = {laserOwned.get(), missileA.get(), missileB.get(), gatlingOwned.get(),
                                             gatlingTwo.get()};
  ASSERT_EQ(GridParts(), expected);
  int i = 0;
  for (const auto& [serial, view] : app.partBench->partViews) {
    EXPECT_TRUE(Near(view.placement.position, GridPosition(kThreeColumnGrid, i))) << i;
    ++i;
  }
  EXPECT_TRUE(Near(std::next(app.partBench->partViews.begin(), 4)->second.placement.position, plat::Vec3(1.5f, 0.6f, 0)));

  // Drawn in grid order, each at its place, turning 2 degrees per update.
  Updates(10);
  const float turn = std::next(app.partBench->partViews.begin(), 2)->second.placement.rotation.y;
  Update(16);
  EXPECT_FLOAT_EQ(std::next(app.partBench->partViews.begin(), 2)->second.placement.rotation.y, turn + 2.0f);
  const auto models = DrawnModels(DrawFrame());
  ASSERT_EQ(models.size(), 5u);
  const char* files[] = {"Parts\\WpnLaser1.x", "Parts\\WpnMissile1.x", "Parts\\WpnMissile1.x", "Parts\\WpnGatling1.x",
                         "Parts\\WpnGatling1.x"};
  for (size_t k = 0; k < models.size(); ++k) {
    EXPECT_EQ(models[k].file, files[k]) << k;
    const plat::Vec3 at = GridPosition(kThreeColumnGrid, static_cast<int>(k));
    EXPECT_NEAR(models[k].position.x, at.x, 1e-4) << k;
    EXPECT_NEAR(models[k].position.y, at.y, 1e-4) << k;
  }
  SaveFrame("weapons");

  // The page of the first part (equipped by ミナ), then of a free one.
  EXPECT_EQ(Page(), std::string(kLine) + "それは、レーザー砲だな。現在のカスタマイズポイントは、1 だ。ミナのタンクが装備中だぜ。");
  Tap(ActionIndex::TurnLeft);
  EXPECT_EQ(SelectedPart(), gatlingTwo.get());
  EXPECT_EQ(Page(), std::string(kLine) + "それは、ガトリング砲だな。現在のカスタマイズポイントは、1 だ。");
}

TEST_F(CustomizeShop, LevelUpsUpToTheLimit) {
  // Level 1 of a part with limit 3, prices 300 and 800, money 1100, equipped by レイ's unit.
  const PartPtr master = MakePart(8, PartKind::Caterpillar, "高速キャタピラ", "CatFast", 3, 1800, {300, 800});
  const PartPtr part = Copy(master, "レイ");
  UseMaster({master});
  UseOwned({part}, 1100);
  auto unit = std::make_shared<UnitRecord>();
  unit->pilotName = "レイ";
  unit->caterpillar = part;
  app.liveRecord.unitsByPilot["レイ"] = unit;

  ReachGrid(kCustomize, 3);
  EXPECT_EQ(Page(), std::string(kLine) + "それは、高速キャタピラだな。現在のカスタマイズポイントは、1 だ。レイのタンクが装備中だぜ。");
  EXPECT_EQ(DrawnModels(DrawFrame()).at(0).file, "Parts\\CatFast1.x");
  const plat::Vec3 box = app.partBench->partViews.begin()->second.placement.boxMin;

  Tap(ActionIndex::Decide);
  EXPECT_EQ(Page(), std::string(kLine) + "カスタマイズには、300 トブリかかるが、いいかい？");
  Tap(ActionIndex::Decide);
  EXPECT_EQ(part->level, 2);
  EXPECT_EQ(app.GetMoney(), 800);
  EXPECT_EQ(unit->caterpillar->level, 2) << "the unit holds the same record";
  // The next frame draws the new level's model; the cursor's box stays the one measured
  // when the grid was built.
  EXPECT_EQ(DrawnModels(DrawFrame()).at(0).file, "Parts\\CatFast2.x");
  EXPECT_EQ(app.partBench->partViews.begin()->second.placement.boxMin, box);

  Tap(ActionIndex::Decide);
  EXPECT_EQ(Page(), std::string(kLine) + "カスタマイズには、800 トブリかかるが、いいかい？");
  Tap(ActionIndex::Decide);
  EXPECT_EQ(part->level, 3);
  EXPECT_EQ(app.GetMoney(), 0);

  // At the limit: decide asks nothing, and the page says so.
  const std::string thanks = Page();
  Tap(ActionIndex::Decide);
  EXPECT_EQ(app.sceneStep, ShopStep::ChoosePart);
  EXPECT_EQ(Page(), thanks);
  Tap(ActionIndex::TurnRight);
  EXPECT_EQ(Page(), std::string(kLine) +
                        "それは、高速キャタピラだな。現在のカスタマイズポイントは、3 だから、もうカスタマイズはできないな。"
                        "レイのタンクが装備中だぜ。");
  Tap(ActionIndex::Decide);
  EXPECT_EQ(app.sceneStep, ShopStep::ChoosePart);
  EXPECT_EQ(part->level, 3);
  EXPECT_EQ(master->level, 1);
}

}  // namespace
