// The box's alpha setters and its image and volume fades on the test clock.
#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "tests/script/ScriptTestUtil.h"

namespace {

class MsgBoxFade : public ScriptBoxTest {
 protected:
  std::vector<int> Alphas() {
    CMsgBox& b = *box_;
    return {b.pictureFrame->GetAlpha(), b.picture->GetAlpha(),    b.box->GetAlpha(),
            b.mainText->GetAlpha(),     b.menuText->GetAlpha(),   b.pageCursor->GetAlpha(),
            b.background->GetAlpha(),   b.rightImage->GetAlpha(), b.centerImage->GetAlpha(),
            b.leftImage->GetAlpha(),    b.wideCenterImage->GetAlpha(), b.buttonImage->GetAlpha()};
  }
  plat::ManualClock clock_;
};

TEST_F(MsgBoxFade, AlphaSettersClampEveryPart) {
  box_->SetAlphaAll(300);
  EXPECT_EQ(Alphas(), std::vector<int>(12, 255));
  box_->AddAlphaAll(-300);
  EXPECT_EQ(Alphas(), std::vector<int>(12, 0));
  box_->AddAlphaAll(20);
  EXPECT_EQ(Alphas(), std::vector<int>(12, 20));
  // The layout gives the standing images 255 whatever its alpha.
  GameLayout(*box_, 0);
  EXPECT_EQ(box_->leftImage->GetAlpha(), 255);
  EXPECT_EQ(box_->wideCenterImage->GetAlpha(), 255);
  EXPECT_EQ(box_->box->GetAlpha(), 0);
  EXPECT_EQ(box_->mainText->GetAlpha(), 0);
}

TEST_F(MsgBoxFade, ImageFadeSteps) {
  struct Case {
    const char* script;
    int updatesToPage;   // updates until the script's next page is set
    int minimumMs;       // test-clock time those updates took at least
  };
  // Phase 0, 51 steps of 0.04 s, then the finishing update: 53 updates.
  const Case cases[] = {
      {"FadeIn All 後の頁 .", 53, 51 * 40},
      {"FadeOut Images 後の頁 .", 53, 51 * 40},
      {"FadeIn Right 後の頁 .", 53, 51 * 40},
      // A target with no image: the fade ends at once through its last phase.
      {"FadeIn 何も 後の頁 .", 3, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(Start(c.script), 0) << c.script;
    EXPECT_EQ(box_->imageFadeOn, 1);
    EXPECT_EQ(box_->StepScript(), 0);  // a decide press does nothing during a fade
    int updates = 0;
    const uint64_t start = clock_.Now();
    while (box_->pageText.empty() && updates < 500) {
      box_->UpdateFrame();
      ++updates;
      if (updates == 1 && std::string(c.script).find("All") != std::string::npos) {
        EXPECT_EQ(box_->box->GetAlpha(), 0);
        EXPECT_EQ(box_->mainText->GetAlpha(), 0);
      }
      if (updates == 2 && !box_->fadeImages.empty()) {
        // An update before the interval has passed changes nothing.
        const int before = box_->rightImage->GetAlpha();
        box_->UpdateFrame();
        EXPECT_EQ(box_->rightImage->GetAlpha(), before);
      }
      clock_.Advance(40);
    }
    EXPECT_EQ(updates, c.updatesToPage) << c.script;
    EXPECT_GE(static_cast<int>(clock_.Now() - start), c.minimumMs) << c.script;
    EXPECT_EQ(box_->imageFadeOn, 0);
    EXPECT_EQ(box_->pageText, "後の頁\n\n");
    TearDown();
  }
}

TEST_F(MsgBoxFade, VolumeFadeTakesAHundredUpdates) {
  for (bool in : {true, false}) {
    SetUp();
    Start(in ? "FadeIn Volume 後 ." : "FadeOut Volume 後 .");
    EXPECT_EQ(box_->volumeFadeOn, 1);
    box_->UpdateFrame();  // phase 0
    EXPECT_EQ(sound_.GetVolume(), in ? -5000 : 0);
    for (int i = 0; i < 100; ++i) box_->UpdateFrame();
    EXPECT_EQ(sound_.GetVolume(), in ? 0 : -5000);
    EXPECT_TRUE(box_->pageText.empty());
    box_->UpdateFrame();  // phase 2 steps the script
    EXPECT_EQ(box_->volumeFadeOn, 0);
    EXPECT_EQ(box_->pageText, "後\n\n");
    TearDown();
  }
}

TEST_F(MsgBoxFade, SceneChangeResetsPicturesAndKeepsScriptState) {
  Start("Texture 絵 Pics\\A.tga BG 絵 Left 絵 string $v = 1 FontMenu { メニューアイテム { 甲 1 t } } 後");
  box_->picture->textureName = "Pics\\A.tga";
  box_->DeleteDeviceObjects();
  box_->InitDeviceObjects(nullptr);
  GameLayout(*box_);
  for (CScreenQuad* q : {box_->picture, box_->background, box_->leftImage})
    EXPECT_EQ(q->textureName, "Nothing");
  EXPECT_EQ(box_->textMenuOpen, 1);
  EXPECT_EQ(box_->stringVariables.at("$v"), "1");
  EXPECT_EQ(box_->textureAliases.at("絵"), "Pics\\A.tga");
}

}  // namespace
