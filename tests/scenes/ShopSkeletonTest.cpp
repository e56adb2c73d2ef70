// What both shops do alike: the steps from the fade-in to the kind column, the kind column,
// the key gate, the grid walk and the way out, run for each shop.
#include <functional>

#include "ShopTestUtil.h"
#include "engine/MidiPlayer.h"
#include "engine/NumberDisplay.h"
#include "engine/SoundManager.h"
#include "scenes/PartBench.h"

namespace {

class ShopSkeleton : public ShopTest {
 protected:
  // Three weapons for sale (serials 1-3, whose names sort the other way round), one that is
  // not, and the player owning a copy of each of the three.
  void UseWeapons() {
    w1 = MakePart(1, PartKind::Weapon, "レーザー砲", "WpnLaser", 2, 2800, {1500});
    w2 = MakePart(2, PartKind::Weapon, "ミサイル砲", "WpnMissile", 3, 1000, {600, 900});
    w3 = MakePart(3, PartKind::Weapon, "ガトリング砲", "WpnGatling", 3, 1500, {700, 1000});
    UseMaster({w1, w2, w3, MakePart(4, PartKind::Weapon, "バックパック付きミサイル砲", "WpnBackpack", 1, 5000, {}, true)});
    UseOwned({Copy(w1), Copy(w2), Copy(w3)}, 3000);
  }
  int SelectedSerial() const { return app.partBench->selectedPartView && *app.partBench->selectedPartView != app.partBench->partViews.end() ? (*app.partBench->selectedPartView)->first : 0; }

  PartPtr w1, w2, w3;
};

// Where each kind button stands while not pressed.
const float kKindY[] = {0, 50, 130, 210, 290};

TEST_F(ShopSkeleton, FadeInGreetingAndTheKindColumn) {
  for (const ShopCase& shop : kShops) {
    SCOPED_TRACE(shop.name);
    StoreWordFile(shop.greetingScript, std::string(shop.speaker) + " 一枚目のあいさつ . " + shop.speaker + " 二枚目のあいさつ .");
    UseWeapons();
    Enter(shop.scene);
    ASSERT_EQ(app.sceneStep, ShopStep::FadeIn);
    EXPECT_EQ(app.partBench->partModel->GetAlpha(), 0);
    EXPECT_EQ(app.partBench->buttonSprite->GetAlpha(), 0);
    EXPECT_NE(app.midiPlayer->deviceId, 0) << "the shop's music plays";
    EXPECT_FALSE(app.partBench->selectedLeftButton.has_value());

    // 51 ticks of 5 (one per 0.03 s), with the kind buttons drawn and no cursor.
    for (int tick = 1; tick <= 51; ++tick) {
      Update(30);
      ASSERT_EQ(app.partBench->partModel->GetAlpha(), tick * 5);
      ASSERT_EQ(app.partBench->buttonSprite->GetAlpha(), tick * 5);
    }
    const auto& fading = DrawFrame();
    EXPECT_EQ(recorder->DrawsOf("Button\\ArmsButton.dds").size(), 1u);
    EXPECT_EQ(recorder->DrawsOf("Button\\ComeOutButton.dds").size(), 1u);
    EXPECT_TRUE(recorder->DrawsOf("MouseCursor1.tga").empty());
    EXPECT_TRUE(recorder->DrawsOf("Button\\YesButton.dds").empty());
    EXPECT_FALSE(fading.empty());
    Update(30);  // the fade is set; the volume is at its level already
    EXPECT_EQ(app.sceneStep, ShopStep::Greeting);
    Update(16);
    EXPECT_EQ(app.sceneStep, ShopStep::Talk);
    EXPECT_EQ(Page(), std::string(shop.nameLine) + "一枚目のあいさつ");

    // Decide while the page is typed does nothing; once it is typed it turns the page, and
    // at the end of the greeting the kind column opens with "武器" pressed.
    ASSERT_EQ(g_msgBox->revealing, 1);
    Tap(ActionIndex::Decide);
    EXPECT_EQ(Page(), std::string(shop.nameLine) + "一枚目のあいさつ");
    EXPECT_EQ(app.sceneStep, ShopStep::Talk);
    TypeOut();
    Tap(ActionIndex::Decide);
    EXPECT_EQ(Page(), std::string(shop.nameLine) + "二枚目のあいさつ");
    EXPECT_EQ(app.sceneStep, ShopStep::Talk);
    TypeOut();
    Tap(ActionIndex::Decide);
    ASSERT_EQ(app.sceneStep, ShopStep::ChooseKind);
    EXPECT_EQ(SelectedKind(), 1);
    EXPECT_EQ((*app.partBench->selectedLeftButton)->second.caption, "武器");
    EXPECT_NE(Page().find(shop.nameLine), std::string::npos) << "the kind prompt";
    EXPECT_EQ(Page().find("あいさつ"), std::string::npos);

    DrawFrame();
    const auto arms = recorder->DrawsOf("Button\\ArmsButton.dds");
    ASSERT_EQ(arms.size(), 1u);
    EXPECT_EQ(arms[0]->ScreenRect(), (testdev::ScreenBox{52, 52, 212, 116}));
    const auto body = recorder->DrawsOf("Button\\BodyButton.dds");
    ASSERT_EQ(body.size(), 1u);
    EXPECT_EQ(body[0]->ScreenRect(), (testdev::ScreenBox{50, 130, 210, 194}));
    const auto cursor = recorder->DrawsOf("MouseCursor1.tga");
    ASSERT_EQ(cursor.size(), 1u);
    EXPECT_EQ(cursor[0]->ScreenRect().left, 132) << "the centre of the pressed button";
    EXPECT_EQ(cursor[0]->ScreenRect().top, 84);
    // The money, 3000, in four digits of 20 x 15 from (270, 320).
    const auto digits = recorder->DrawsOf("Number1.tga");
    ASSERT_FALSE(digits.empty());
    float left = 800, right = 0, top = 600, bottom = 0;
    for (const testdev::Draw* d : digits) {
      left = std::min(left, d->ScreenRect().left), right = std::max(right, d->ScreenRect().right);
      top = std::min(top, d->ScreenRect().top), bottom = std::max(bottom, d->ScreenRect().bottom);
    }
    EXPECT_GE(left, 270);
    EXPECT_EQ(top, 320);
    EXPECT_EQ(bottom, 335);
    EXPECT_EQ(right - left, 80) << "four digits of 20";
    SaveFrame(shop.scene == SceneId::CustomizeShop ? "customize-kinds" : "parts-kinds");
  }
}

TEST_F(ShopSkeleton, KindColumnWrapsAndKeepsEveryButtonAtItsPlaceOrPressed) {
  UseWeapons();
  for (const ShopCase& shop : kShops) {
    SCOPED_TRACE(shop.name);
    ReachKinds(shop);
    // Up on "武器" selects "外に出る", down on it "武器"; then a longer walk.
    const struct {
      int action;
      int selected;
    } kMoves[] = {{ActionIndex::Forward, 4}, {ActionIndex::Back, 1}, {ActionIndex::Back, 2}, {ActionIndex::Back, 3},
                  {ActionIndex::Forward, 2}, {ActionIndex::Back, 3},   {ActionIndex::Back, 4}, {ActionIndex::Back, 1},
                  {ActionIndex::Forward, 4}, {ActionIndex::Forward, 3}};
    for (const auto& move : kMoves) {
      Tap(move.action);
      ASSERT_EQ(SelectedKind(), move.selected);
      for (const auto& [number, button] : app.partBench->leftButtons) {
        const float shift = number == move.selected ? 2.0f : 0.0f;
        ASSERT_EQ(button.placement.position, plat::Vec3(50 + shift, kKindY[number] + shift, 1.0f)) << number;
      }
      ASSERT_EQ(app.mouseCursor->GetPosition(), plat::Vec3(132, kKindY[move.selected] + 34, 1.0f));
    }
    EXPECT_EQ(app.sceneStep, ShopStep::ChooseKind);
  }
}

TEST_F(ShopSkeleton, LeavingFadesThePictureThenTheVolumeAndChangesToTheTownMap) {
  UseWeapons();
  for (const ShopCase& shop : kShops) {
    SCOPED_TRACE(shop.name);
    ReachGrid(shop, 1);
    Tap(ActionIndex::Cancel);
    ASSERT_EQ(app.sceneStep, ShopStep::ChooseKind);
    const int music = app.midiPlayer->deviceId;
    Tap(ActionIndex::Forward);
    ASSERT_EQ((*app.partBench->selectedLeftButton)->second.caption, "外に出る");
    Press(ActionIndex::Decide);
    Update(16);
    Release(ActionIndex::Decide);
    ASSERT_EQ(app.sceneStep, ShopStep::FadeOut);
    EXPECT_TRUE(app.partBench->partViews.empty()) << "the grid is emptied";
    EXPECT_EQ(app.partBench->partModel->GetAlpha(), 250) << "the fade-out's first tick, in the same update";
    int ticks = 1;
    for (; ticks < 100 && app.partBench->partModel->GetAlpha() > 0; ++ticks) Update(30);
    EXPECT_EQ(ticks, 51);
    EXPECT_EQ(app.partBench->buttonSprite->GetAlpha(), 0);
    EXPECT_EQ(app.mouseCursor->GetAlpha(), 0);
    EXPECT_EQ(app.numberDisplay->GetAlpha(), 0);
    EXPECT_EQ(g_msgBox->box->GetAlpha(), 0);
    // Then the volume, 50 down per update to -4000; the music stops with the scene change.
    EXPECT_EQ(app.soundManager->GetVolume(), 0);
    std::vector<int> volumes;
    for (int i = 0; i < 100 && app.sceneStep == ShopStep::FadeOut; ++i) {
      Update(16);
      volumes.push_back(app.soundManager->GetVolume());
    }
    // 80 steps, then the update that finds the target and ends the fade.
    ASSERT_EQ(volumes.size(), 81u);
    for (size_t i = 0; i < 80; ++i) ASSERT_EQ(volumes[i], -50 * int(i + 1)) << i;
    EXPECT_EQ(volumes[80], -4000);
    EXPECT_EQ(app.sceneStep, ShopStep::Leave);
    EXPECT_EQ(app.sceneId, shop.scene);
    Update(16);
    EXPECT_EQ(app.sceneId, SceneId::TownMap);
    EXPECT_NE(app.midiPlayer->deviceId, music) << "the shop's piece stopped";
    EXPECT_EQ(app.partBench, nullptr);
  }
}

TEST_F(ShopSkeleton, KeysAreSeenAtTheGateOnceEachPress) {
  // Each case starts in the weapons grid (three parts, the first selected) right after a
  // pass of the key gate; it ends with this serial selected, in this step.
  const struct {
    const char* name;
    std::function<void()> keys;
    int serial;
    int step;
  } kCases[] = {
      {"pressed and released before the gate",
       [this] {
         Press(ActionIndex::TurnRight);
         Update(16);
         Release(ActionIndex::TurnRight);
         Updates(10, 16);
       },
       1, ShopStep::ChoosePart},
      {"held over many gates",
       [this] {
         Press(ActionIndex::TurnRight);
         Updates(40, 16);
         Release(ActionIndex::TurnRight);
         Update(16);
       },
       2, ShopStep::ChoosePart},
      {"pressed anew after its release",
       [this] {
         Tap(ActionIndex::TurnRight);
         Tap(ActionIndex::TurnRight);
       },
       3, ShopStep::ChoosePart},
      {"decide held from the grid into the question",
       [this] {
         Press(ActionIndex::Decide);
         Updates(40, 16);
         Release(ActionIndex::Decide);
         Update(16);
       },
       1, ShopStep::PriceQuestion},
      {"right at once after cancel in the question",
       [this] {
         Tap(ActionIndex::Decide);
         Press(ActionIndex::Cancel);
         Update(110);
         Release(ActionIndex::Cancel);
         ASSERT_EQ(app.sceneStep, ShopStep::ChoosePart);
         Press(ActionIndex::TurnRight);
         Update(1);  // seen: the cancel left the gate open
         Release(ActionIndex::TurnRight);
       },
       2, ShopStep::ChoosePart},
  };
  UseWeapons();
  for (const ShopCase& shop : kShops) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::string(shop.name) + ": " + c.name);
      ReachGrid(shop, 1);
      Update(110);  // a pass of the gate
      const int money = app.GetMoney();
      c.keys();
      EXPECT_EQ(SelectedSerial(), c.serial);
      EXPECT_EQ(app.sceneStep, c.step);
      EXPECT_EQ(app.GetMoney(), money) << "no answer was given";
    }
  }
}

TEST_F(ShopSkeleton, GridWrapsAtBothEndsAndOneEntryKeepsItself) {
  UseWeapons();
  // One caterpillar, in the shop and owned.
  const PartPtr c = MakePart(7, PartKind::Caterpillar, "高速キャタピラ", "CatFast", 3, 1800, {800, 1200});
  UseMaster({w1, w2, w3, c});
  UseOwned({Copy(w1), Copy(w2), Copy(w3), Copy(c)}, 3000);
  for (const ShopCase& shop : kShops) {
    SCOPED_TRACE(shop.name);
    ReachGrid(shop, 1);
    EXPECT_EQ(SelectedSerial(), 1);
    const struct {
      int action, serial;
    } kWalk[] = {{ActionIndex::TurnLeft, 3}, {ActionIndex::TurnRight, 1}, {ActionIndex::TurnRight, 2},
                 {ActionIndex::TurnRight, 3}, {ActionIndex::TurnRight, 1}};
    for (const auto& move : kWalk) {
      Tap(move.action);
      ASSERT_EQ(SelectedSerial(), move.serial);
    }
    // The cursor stands on the selected model's box corner.
    const ViewEntry& view = (*app.partBench->selectedPartView)->second;
    EXPECT_EQ(app.mouseCursor->GetPosition(), ViewCursorPoint(view, *app.GetViewport(), *app.partBench->sceneCamera));

    Tap(ActionIndex::Cancel);
    ASSERT_EQ(app.sceneStep, ShopStep::ChooseKind);
    EXPECT_EQ(SelectedKind(), 1) << "the kind stays selected";
    ChooseKind(3);
    ASSERT_EQ(app.partBench->partViews.size(), 1u);
    for (int action : {ActionIndex::TurnRight, ActionIndex::TurnLeft}) {
      g_msgBox->pageText.clear();
      Tap(action);
      EXPECT_EQ(SelectedSerial(), 7);
      EXPECT_FALSE(g_msgBox->pageText.empty()) << "the part's page again";
    }
    // Back to "武器" for the next shop: the first entry is selected again.
    Tap(ActionIndex::Cancel);
    Tap(ActionIndex::Forward);
    Tap(ActionIndex::Forward);
    Tap(ActionIndex::Decide);
    EXPECT_EQ(SelectedSerial(), 1);
  }
}

TEST_F(ShopSkeleton, EmptyGridTakesOnlyCancel) {
  // No body for sale and none owned.
  UseWeapons();
  UseMaster({w1, MakePart(5, PartKind::Body, "軽装甲ボディ", "BodyLight", 3, 800, {500, 800}, true),
             MakePart(6, PartKind::Body, "重装甲ボディ", "BodyHeavy", 2, 2000, {1200}, true)});
  for (const ShopCase& shop : kShops) {
    SCOPED_TRACE(shop.name);
    ReachKinds(shop);
    ChooseKind(2);
    ASSERT_EQ(app.sceneStep, ShopStep::ChoosePart);
    EXPECT_TRUE(app.partBench->partViews.empty());
    EXPECT_FALSE(app.partBench->selectedPartView.has_value());
    const std::string prompt = g_msgBox->pageText;
    const plat::Vec3 cursor = app.mouseCursor->GetPosition();
    for (int action : {ActionIndex::TurnRight, ActionIndex::TurnLeft, ActionIndex::Decide}) {
      Tap(action);
      EXPECT_EQ(app.sceneStep, ShopStep::ChoosePart);
      EXPECT_EQ(g_msgBox->pageText, prompt) << "no part page, no question";
      EXPECT_EQ(app.mouseCursor->GetPosition(), cursor) << "the cursor is not put on a part";
    }
    const auto& draws = DrawFrame();
    EXPECT_TRUE(DrawnModels(draws).empty());
    Tap(ActionIndex::Cancel);
    EXPECT_EQ(app.sceneStep, ShopStep::ChooseKind);
  }
}

TEST_F(ShopSkeleton, MissingGreetingEndsAtTheFirstDecide) {
  UseWeapons();
  for (const ShopCase& shop : kShops) {
    SCOPED_TRACE(shop.name);
    GameDataFolder::Remove(shop.greetingScript);
    // The scene before left the box typing.
    g_msgBox->StartScriptWords({"ナレーション：", "まだ打っている途中のページ", "."}, 1);
    g_msgBox->UpdateFrame();
    ASSERT_EQ(g_msgBox->revealing, 1);
    Enter(shop.scene);
    ASSERT_TRUE(UpdateUntil([&] { return app.sceneStep == ShopStep::Talk; }, 200, 30));
    Tap(ActionIndex::Decide);
    EXPECT_EQ(app.sceneStep, ShopStep::ChooseKind);
    EXPECT_EQ(SelectedKind(), 1);
  }
}

}  // namespace
