// The scenes entered right after a scene that left a page up in the message box: while the
// entered scene fades in, the box shows nothing of that page, and where the fade drives the
// box it comes up with the fade's own reference from the first frame on.
#include <functional>
#include <string>

#include "SceneTestUtil.h"
#include "engine/Model.h"
#include "engine/TextFont.h"
#include "scenes/GarageObjects.h"
#include "scenes/PartBench.h"
#include "script/MsgBox.h"

namespace {

struct Entry {
  const char* what;
  int from, to;
  bool typedOut;     // the page left up was typed to its end (else it was still typing)
  int lastFadeStep;  // the entered scene fades in up to this step
  // The alpha the box must have at every frame of the fade-in; none: the box is not drawn.
  std::function<int(CGameApp&)> boxAlpha;
};

int TankModelAlpha(CGameApp& app) { return app.garage->tankModel->GetAlpha(); }
int PartModelAlpha(CGameApp& app) { return app.partBench->partModel->GetAlpha(); }
int Opaque(CGameApp&) { return 255; }

const Entry kEntries[] = {
    {"the garage after the parts shop", SceneId::PartsShop, SceneId::Garage, true, GarageStep::FadeIn, TankModelAlpha},
    {"the garage after the customize shop, mid-page", SceneId::CustomizeShop, SceneId::Garage, false,
     GarageStep::FadeIn, TankModelAlpha},
    {"the parts shop after the garage", SceneId::Garage, SceneId::PartsShop, true, ShopStep::FadeIn, PartModelAlpha},
    {"the customize shop after the garage, mid-page", SceneId::Garage, SceneId::CustomizeShop, false,
     ShopStep::FadeIn, PartModelAlpha},
    {"the garage after the prologue", SceneId::Prologue, SceneId::Garage, true, GarageStep::FadeIn, TankModelAlpha},
    {"the town map after a battle's ending story", SceneId::Battle, SceneId::TownMap, true, TownMapStep::FadeIn,
     nullptr},
    {"the save menu after a clear", SceneId::Battle, SceneId::SaveMenu, true, SaveMenuStep::FadeIn, nullptr},
    {"a battle after the save menu", SceneId::SaveMenu, SceneId::Battle, true, BattleStep::Intro, nullptr},
    // The ending keeps the box opaque while its model fades in, its own script not yet typed.
    {"the ending after a battle's ending story", SceneId::Battle, SceneId::Ending, true, StoryStep::FadeIn, Opaque},
};

class SceneEntryAfterPage : public SceneTest {
 protected:
  // A page of the last scene's in the box, typed to its end and its cursor shown, or typed
  // half way.
  static void LeavePageUp(bool typedOut) {
    g_msgBox->StartScriptWords({"ナレーション：", "前の場面の最後のページです。", "."}, 1);
    const size_t stop = typedOut ? g_msgBox->pageText.size() : g_msgBox->pageText.size() / 2;
    for (int i = 0; i < 200 && g_msgBox->revealPos < stop; ++i) g_msgBox->UpdateFrame();
    if (typedOut) g_msgBox->UpdateFrame();
    ASSERT_FALSE(g_msgBox->mainText->text.empty());
  }
  // The box's speech box and its text in the frame just drawn (text draws have no texture
  // name; the box's text starts inside the box, where the scenes that draw the box have no
  // text of their own).
  const testdev::Draw* BoxDraw() const { return recorder->FirstDrawOf("MsgBox\\MsgBox.dds"); }
  int BoxTextDraws() const {
    int n = 0;
    for (const testdev::Draw& d : recorder->draws) {
      const testdev::ScreenBox r = d.ScreenRect();
      if (d.textureName.empty() && d.fvf == plat::kFvfScreenQuad && r.left >= 230 && r.top >= 400) ++n;
    }
    return n;
  }
};

}  // namespace

TEST_F(SceneEntryAfterPage, FadeInShowsNoPageOfTheLastSceneAndTheBoxFollowsTheFade) {
  for (const Entry& e : kEntries) {
    SCOPED_TRACE(e.what);
    UseSlot(0);
    UseStageFile("ガルム砂漠1.stg");
    Enter(e.from);
    ASSERT_EQ(app.sceneId, e.from);
    LeavePageUp(e.typedOut);
    Enter(e.to);
    ASSERT_EQ(app.sceneId, e.to);

    // The frame of the change, then every frame of the fade-in.
    int frames = 0;
    do {
      SCOPED_TRACE(testing::Message() << "frame " << frames << ", step " << app.sceneStep);
      DrawFrame();
      if (e.boxAlpha) {
        const int expected = e.boxAlpha(app);
        ASSERT_NE(BoxDraw(), nullptr);
        EXPECT_EQ(BoxDraw()->Alpha(), expected);
        EXPECT_EQ(g_msgBox->mainText->GetAlpha(), expected);
        EXPECT_EQ(BoxTextDraws(), 0);
        // The ending's own script has set its first page, untyped until the fade is done.
        if (e.to != SceneId::Ending) {
          EXPECT_EQ(recorder->DrawsOf("MsgBox\\Cursor.tga").size(), 0u) << "no page cursor";
        }
        // The garage draws the mouse cursor through its fade as well.
        if (e.to == SceneId::Garage) {
          EXPECT_EQ(app.mouseCursor->GetAlpha(), expected);
        }
      } else {
        // Nothing of the box at all (the scene's own texts may stand where its text would).
        for (const char* part : {"MsgBox\\MsgBox.dds", "MsgBox\\CharaPicFrame.dds", "MsgBox\\Cursor.tga"})
          EXPECT_EQ(recorder->DrawsOf(part).size(), 0u) << part;
      }
      if (frames == 0) SaveFrame(std::to_string(e.to) + "-from-" + std::to_string(e.from));
      Update(30);
      ++frames;
    } while (app.sceneId == e.to && app.sceneStep <= e.lastFadeStep && frames < 200);
    EXPECT_GT(frames, 5) << "a fade-in was seen";
    EXPECT_EQ(app.sceneId, e.to);
  }
}
