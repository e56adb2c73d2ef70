// The message box drawn through the real device with the game's own textures.
#include <gtest/gtest.h>

#include "app/D3D8Application.h"
#include "engine/TextureCache.h"
#include "platform/Encoding.h"
#include "tests/gfx/GfxFixture.h"
#include "tests/script/ScriptTestUtil.h"

namespace {

// Renders the message box through a real device and judges the result by the pixels read back.
// SetUp starts the texture cache on the device, then builds the box on top; TearDown takes them
// down in reverse. A test feeds words to the box, Draw renders one frame of its present state, and
// single pixels or rectangles are compared. What Render returned stays in lastRender_ for the test
// to check.
class MsgBoxGl : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // asked for here before device_ is used.
    if (IsSkipped() || HasFatalFailure()) return;
    if (!plat::GameFileExists(std::string(TP_BINARY_DIR) + "/GameData/Texture/Chara/Rei.tga"))
      GTEST_SKIP() << "no game data: build the gamedata target";
    CLineCipher::SetTrace(false);
    InitTextureCache(std::string(TP_BINARY_DIR) + "/GameData/Texture/");
    CreateTextureCacheBuffers(device_.get());
    box_ = std::make_unique<CMsgBox>();
    box_->Create(&dataFile_, nullptr, actionState_, &sound_, "ＭＳ Ｐゴシック", 12, 1);
    box_->InitDeviceObjects(device_.get());
    GameLayout(*box_);
    box_->SetAlphaAll(255);
    box_->RegisterTextureAlias("レイ・普", "Chara\\Rei.tga");
  }
  void TearDown() override {
    box_.reset();
    // TearDown also runs after a SetUp that skipped or failed, when there may be no device.
    if (device_) {
      ReleaseTextureCache();
      ForgetTextureDevice();
    }
    CLineCipher::SetTrace(true);
    DeviceTest::TearDown();
  }
  std::vector<uint8_t> Draw() {
    plat::GfxDevice& d = *device_;
    CD3D8Application::SetDefaultStates(d);  // as the game draws
    // Opaque black makes every pixel the box leaves untouched read as black, which the Black
    // checks depend on.
    d.Clear(0xFF000000, 1.0f);
    d.BeginScene();
    lastRender_ = box_->Render();
    d.EndScene();
    return d.ReadFrame();
  }
  // Pixels of the rectangle that differ between two frames.
  static int Changed(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int x0, int y0,
                     int x1, int y1) {
    int n = 0;
    // The right and bottom edges are exclusive: (250, 435) to (742, 470) compares 492 x 35 = 17220
    // pixels.
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const Rgba p = At(a, x, y), q = At(b, x, y);
        if (p.r != q.r || p.g != q.g || p.b != q.b) ++n;
      }
    return n;
  }
  static bool Black(Rgba p) { return p.r < 8 && p.g < 8 && p.b < 8; }

  CDataFile dataFile_{1};
  CSoundManager sound_;
  int actionState_[kActionStateCount] = {};
  // Declared after the objects whose pointers Create receives, so those outlive the box.
  std::unique_ptr<CMsgBox> box_;
  int lastRender_ = 0;
};

TEST_F(MsgBoxGl, PageOfTextAppearsInTheBox) {
  box_->StartScriptWords(Words("レイ・普： トブリナクスの町を守るのはオレたちだ。 ."), 1);
  const auto untyped = Draw();
  // Both conditions are needed, because revealing is still set in the update that shows the last
  // character. The limit of 200 lets a stuck typewriter fail the checks instead of hanging the
  // test.
  for (int i = 0; i < 200 && (box_->revealPos < box_->pageText.size() || box_->revealing); ++i)
    box_->UpdateFrame();
  const auto typed = Draw();
  EXPECT_EQ(lastRender_, 0);
  // The text lies from (250, 435) inside the box; the box and the frame stand in both frames.
  EXPECT_GT(Changed(untyped, typed, 250, 435, 742, 470), 100);
  EXPECT_EQ(Changed(untyped, typed, 0, 0, 800, 400), 0);
  EXPECT_FALSE(Black(At(typed, 700, 470)));   // the box
  EXPECT_FALSE(Black(At(typed, 116, 470)));   // the character picture
}

TEST_F(MsgBoxGl, OpenMenuReplacesTheBox) {
  box_->StartScriptWords(Words("本文 ."), 1);
  const auto page = Draw();
  ASSERT_FALSE(Black(At(page, 700, 470)));
  box_->StartScriptWords(Words("FontMenu { フォーマット 2 x 2 メニューアイテム { 選択一 1 a 選択二 2 b } } 後"), 1);
  ASSERT_EQ(box_->textMenuOpen, 1);
  const auto menu = Draw();
  EXPECT_TRUE(Black(At(menu, 700, 470)));  // no box behind the menu
  int lit = 0;
  for (int y = 410; y < 440; ++y)
    for (int x = 250; x < 330; ++x) lit += !Black(At(menu, x, y));
  EXPECT_GT(lit, 20);  // the first label
}

TEST_F(MsgBoxGl, ButtonMenuStopsAtAMissingButtonImage) {
  box_->RegisterTextureAlias("甲ボタン", "Button\\YesButton.dds");
  // One column and two rows stack the buttons, so the samples at y 100 and y 300 fall into
  // different cells.
  box_->StartScriptWords(Words("ButtonMenu Left { フォーマット 1 x 2 メニューアイテム { 甲 1 a 乙 2 b } } 後"), 1);
  const auto frame = Draw();
  EXPECT_EQ(lastRender_, E_FAIL);  // "乙ボタン" is no alias
  EXPECT_FALSE(Black(At(frame, 60, 100)));  // the first button was drawn
  EXPECT_TRUE(Black(At(frame, 60, 300)));
}

TEST_F(MsgBoxGl, TexUnloadTakesTheTextureFromEveryPart) {
  // Two parts share one alias, so a single TexUnload has to reach both.
  box_->StartScriptWords(Words("BG レイ・普 Left レイ・普 本文 ."), 1);
  ASSERT_EQ(box_->background->IsEmpty(), 0);
  ASSERT_EQ(box_->leftImage->IsEmpty(), 0);
  const auto shown = Draw();
  EXPECT_FALSE(Black(At(shown, 100, 200)));
  box_->StartScriptWords(Words("TexUnload レイ・普 次 ."), 1);
  EXPECT_EQ(box_->background->IsEmpty(), 1);
  EXPECT_EQ(box_->leftImage->IsEmpty(), 1);
  const auto gone = Draw();
  EXPECT_TRUE(Black(At(gone, 100, 200)));
  // TexLoad reads the file again; the parts get it back only through a command.
  box_->StartScriptWords(Words("TexLoad レイ・普 BG レイ・普 次 ."), 1);
  EXPECT_EQ(box_->background->IsEmpty(), 0);
  EXPECT_EQ(box_->leftImage->IsEmpty(), 1);
}

}  // namespace
