// The parts shop: the catalogue of the master's parts for sale in four columns, the
// description script of each, and the purchase of a copy.
#include <algorithm>

#include "ShopTestUtil.h"
#include "scenes/PartBench.h"

namespace {

// Each test here first sets the master, then the owned parts and money, and only then opens the
// grid of one kind.
class PartsShop : public ShopTest {
 protected:
  // A description script of the shop's own words for a data file.
  static void StoreDescription(const std::string& dataFile) {
    // The page the tests expect is shorter than this script: the speaker's "・普" and the closing "
    // ." do not show, so WpnLaser reads "ショップ妹：説明WpnLaser".
    StoreWordFile("GameData\\Text\\PartsShop\\" + dataFile + ".Dat", "ショップ妹・普： 説明" + dataFile + " .");
  }
};

const char kLine[] = "ショップ妹：";

TEST_F(PartsShop, CatalogueListsThePartsForSaleInSerialOrderFourToARow) {
  // Seven weapons, one not for sale, and one whose limit is its level (listed, not sold).
  const char* files[] = {"WpnMissile", "WpnGatling", "WpnLaser", "WpnBackpack", "WpnMissile", "WpnGatling", "WpnLaser"};
  // The names run backwards against the serials, so a grid sorted by name would fail the order
  // check.
  const char* names[] = {"砲Ｇ", "砲Ｆ", "砲Ｅ", "砲Ｄ", "砲Ｃ", "砲Ｂ", "砲Ａ"};
  std::vector<PartPtr> weapons;
  for (int i = 0; i < 7; ++i) {
    // Serials are 1 to 7. The part at index 3 (serial 4) is the one not for sale; the one at index
    // 6 has limit 1, equal to its level, while the others can reach 3.
    weapons.push_back(MakePart(i + 1, PartKind::Weapon, names[i], files[i], i == 6 ? 1 : 3, 1000 + i, {600, 900}, i == 3));
    StoreDescription(files[i]);
  }
  UseMaster({weapons[0], weapons[1], weapons[2], weapons[3], weapons[4], weapons[5], weapons[6]});
  UseOwned({}, 5000);
  ReachGrid(kParts, 1);
  const std::vector<PartRecord*> expected = {weapons[0].get(), weapons[1].get(), weapons[2].get(),
                                             weapons[4].get(), weapons[5].get(), weapons[6].get()};
  ASSERT_EQ(GridParts(), expected);
  // Index 5 is the second row's second column (5 = 4 + 1). The literal position pins the layout
  // apart from the helper used in the loop below.
  EXPECT_TRUE(Near(std::next(app.partBench->partViews.begin(), 5)->second.placement.position, plat::Vec3(1.15f, 0.4f, 0)));
  int i = 0;
  // Cells are counted by place, not by serial: serial 5 takes the fourth cell, leaving no gap for
  // the unsold serial 4.
  for (const auto& [serial, view] : app.partBench->partViews) EXPECT_TRUE(Near(view.placement.position, GridPosition(kFourColumnGrid, i++)));
  Updates(20);
  const auto models = DrawnModels(DrawFrame());
  ASSERT_EQ(models.size(), 6u);
  SaveFrame("weapons");

  // Each move starts the newly selected part's description.
  EXPECT_EQ(Page(), std::string(kLine) + "説明WpnMissile");
  const struct {
    int action;
    const char* page;
  } kMoves[] = {{ActionIndex::TurnRight, "説明WpnGatling"}, {ActionIndex::TurnRight, "説明WpnLaser"},
                {ActionIndex::TurnRight, "説明WpnMissile"}, {ActionIndex::TurnLeft, "説明WpnLaser"},
                {ActionIndex::TurnLeft, "説明WpnGatling"}};
  // Starting at cell 0, the moves reach cells 1, 2, 3, 2 and 1. Cell 3 is serial 5, which shares
  // its data file with serial 1, hence the same text.
  for (const auto& move : kMoves) {
    Tap(move.action);
    EXPECT_EQ(Page(), std::string(kLine) + move.page);
  }
  // The last one is at its limit: described, but decide asks nothing.
  Tap(ActionIndex::TurnLeft);
  // The previous tap reached the first part, so this one wraps round to the last.
  Tap(ActionIndex::TurnLeft);
  ASSERT_EQ(SelectedPart(), weapons[6].get());
  EXPECT_EQ(Page(), std::string(kLine) + "説明WpnLaser");
  Tap(ActionIndex::Decide);
  // The price question would have changed the step. With 5000 in hand and a price of 1006, money
  // is not what stops the sale.
  EXPECT_EQ(app.sceneStep, ShopStep::ChoosePart);
  EXPECT_EQ(app.GetMoney(), 5000);
}

TEST_F(PartsShop, PurchasesAddFreeLevelOneCopiesThatTheCustomizeShopLists) {
  const PartPtr fast = MakePart(8, PartKind::Caterpillar, "高速キャタピラ", "CatFast", 3, 1800, {800, 1200});
  const PartPtr standard = MakePart(7, PartKind::Caterpillar, "標準キャタピラ", "CatStd", 2, 600, {400});
  UseMaster({fast, standard});
  const PartPtr owned = Copy(standard, "レイ");
  // Exactly two purchases at 1800, which leaves 0 for the third attempt.
  UseOwned({owned}, 3600);
  // A copy by value, so that a purchase changing the master record itself would show.
  const PartRecord before = *fast;

  ReachGrid(kParts, 3);
  // Serial 7 comes first in the grid although the master was given serial 8 first, so one step
  // right is needed.
  Tap(ActionIndex::TurnRight);
  ASSERT_EQ(SelectedPart(), fast.get());
  // A purchase takes two decides, one to get the question and one to accept it; the selection
  // stays on the part for the next round.
  for (int purchase = 1; purchase <= 2; ++purchase) {
    Tap(ActionIndex::Decide);
    EXPECT_EQ(Page(), std::string(kLine) + "1800トブリになるけど、ええかぁ？");
    Tap(ActionIndex::Decide);
    EXPECT_EQ(app.GetMoney(), 3600 - 1800 * purchase);
  }
  const int kind = KindIndex(PartKind::Caterpillar);
  // These iterators are used again after the change of scene, so the entries must stay in the live
  // record until the end of the test.
  const auto bought = app.liveRecord.partsByName[kind].equal_range("高速キャタピラ");
  ASSERT_EQ(std::distance(bought.first, bought.second), 2);
  for (auto it = bought.first; it != bought.second; ++it) {
    const PartRecord& p = *it->second;
    EXPECT_NE(&p, fast.get()) << "a new record";
    EXPECT_EQ(p.serial, 8);
    EXPECT_EQ(p.level, 1);
    EXPECT_EQ(p.levelLimit, 3);
    EXPECT_EQ(p.owner, "Nothing");
    EXPECT_EQ(p.customizePrice, fast->customizePrice);
  }
  // Owned parts are filed by name and by price; a purchase must enter both.
  EXPECT_EQ(app.liveRecord.partsByPrice[kind].count(1800), 2u);
  EXPECT_NE(bought.first->second, std::next(bought.first)->second);
  EXPECT_EQ(fast->level, before.level);
  EXPECT_EQ(fast->owner, before.owner);
  EXPECT_EQ(app.masterByName[kind].size(), 2u);
  // Too little money for a third.
  Tap(ActionIndex::Decide);
  Tap(ActionIndex::Decide);
  EXPECT_EQ(Page(), std::string(kLine) + "お金が、足らんでぇ。");
  // One owned before plus two bought; the refused third adds nothing.
  EXPECT_EQ(app.liveRecord.partsByName[kind].size(), 3u);

  // The customize shop lists both copies beside the one owned before, in serial order.
  Enter(SceneId::CustomizeShop);
  ReachGrid(kCustomize, 3);
  const std::vector<PartRecord*> grid = GridParts();
  ASSERT_EQ(grid.size(), 3u);
  EXPECT_EQ(grid[0], owned.get());
  // Both copies have serial 8, so serial order alone does not separate them: the grid must keep
  // the order they have in the name map.
  EXPECT_EQ(grid[1], bought.first->second.get());
  EXPECT_EQ(grid[2], std::next(bought.first)->second.get());
}

TEST_F(PartsShop, SaleThatCannotDeliverTakesNoMoneyAndGivesNoPart) {
  const PartPtr body = MakePart(4, PartKind::Body, "重装甲ボディ", "BodyHeavy", 3, 800);
  UseMaster({body});
  const PartPtr owned = Copy(body, "レイ");
  UseOwned({owned}, 2000);
  ReachGrid(kParts, 2);
  Tap(ActionIndex::Decide);
  ASSERT_EQ(app.sceneStep, ShopStep::PriceQuestion);
  const std::string question = Page();
  // The kind column's selection no longer names a kind: the copy has nowhere to go.
  app.partBench->selectedLeftButton = app.partBench->leftButtons.find(4);
  // Confirms that key 4 is the exit button, which is what makes the coming sale undeliverable.
  ASSERT_EQ((*app.partBench->selectedLeftButton)->second.caption, "外に出る");

  testing::internal::CaptureStderr();
  Tap(ActionIndex::Decide);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(app.sceneStep, ShopStep::ChoosePart);
  EXPECT_EQ(app.GetMoney(), 2000);
  // Every kind is searched in both maps, so a copy filed under a wrong kind would be found too.
  for (int k = 0; k < kPartKindCount; ++k) {
    EXPECT_EQ(app.liveRecord.partsByName[k].size(), k == KindIndex(PartKind::Body) ? 1u : 0u) << "kind " << k;
    EXPECT_EQ(app.liveRecord.partsByPrice[k].size(), k == KindIndex(PartKind::Body) ? 1u : 0u) << "kind " << k;
  }
  // The remaining body is the very record owned before, not a replacement.
  EXPECT_EQ(app.liveRecord.partsByName[KindIndex(PartKind::Body)].begin()->second, owned);
  EXPECT_EQ(Page(), question) << "no thanks";
  // The failed sale reports itself in exactly one line on stderr.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("parts shop"), std::string::npos) << err;
}

}  // namespace
