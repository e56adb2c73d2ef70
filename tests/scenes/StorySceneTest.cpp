// The prologue and the ending on the test clock, with small scripts in a scratch folder.
#include <string>
#include <vector>

#include "SceneTestUtil.h"
#include "data/DataFile.h"
#include "engine/Camera.h"
#include "engine/Model.h"
#include "engine/TexturedObject.h"
#include "script/MsgBox.h"
#include "scenes/StoryObjects.h"
#include "scenes/TownMapObjects.h"

namespace {

struct Story {
  int scene;
  const char* script;  // under the text folder
  int boxAlphaAtStart;
  int leaveSteps;  // updates from the end of the fade-out to the town map
};
const Story kStories[] = {
    {SceneId::Prologue, "Prologue\\Prologue1.Dat", 0, 0},
    {SceneId::Ending, "Ending\\Ending1.Dat", 255, 1},
};

class StoryScene : public SceneTest {
 protected:
  // Stores `text` as the story's script (removes the script for none), then changes to the
  // story scene.
  void Begin(const Story& story, const char* text) {
    const std::string path = std::string("GameData\\Text\\") + story.script;
    if (text) StoreWordFile(path, text);
    else GameDataFolder::Remove(path);
    Enter(story.scene);
  }
  int BoxAlpha() const { return g_msgBox->box->GetAlpha(); }
  void FadeIn() {
    for (int i = 0; i < 60 && app.sceneStep < StoryStep::Script; ++i) Update(30);
    ASSERT_EQ(app.sceneStep, StoryStep::Script);
  }
  void TypeOut() {
    for (int i = 0; i < 200 && (g_msgBox->revealing || g_msgBox->revealPos < g_msgBox->pageText.size()); ++i)
      Update(16);
  }
};

}  // namespace

TEST_F(StoryScene, PagesAdvanceOnlyWhenTypedAndTheEndFadesToTheTownMap) {
  for (const Story& story : kStories) {
    SCOPED_TRACE(story.script);
    Begin(story, "ナレーション： 一枚目のページ . ナレーション： 二枚目のページ .");
    ASSERT_EQ(app.sceneId, story.scene);
    ASSERT_NE(app.story->storyModel, nullptr);
    EXPECT_NE(app.story->storyModel->GetMesh(), nullptr) << "Tobrinax1.x";
    EXPECT_EQ(app.story->storyModel->GetAlpha(), 0);
    EXPECT_EQ(BoxAlpha(), story.boxAlphaAtStart);

    // The model turns a degree per update from the first on; the box fades in with the
    // model in the prologue and is opaque throughout in the ending.
    Update(16);
    EXPECT_EQ(app.sceneStep, StoryStep::FadeIn);
    EXPECT_FLOAT_EQ(app.story->storyModel->rotation.y, 1.0f);
    int updates = 1;
    for (int tick = 1; tick <= 51; ++tick, ++updates) {
      Update(30);
      ASSERT_EQ(app.story->storyModel->GetAlpha(), tick * 5);
      ASSERT_EQ(BoxAlpha(), story.boxAlphaAtStart ? 255 : tick * 5);
    }
    Update(16), ++updates;
    ASSERT_EQ(app.sceneStep, StoryStep::Script);
    EXPECT_FLOAT_EQ(app.story->storyModel->rotation.y, float(updates));
    EXPECT_EQ(BoxAlpha(), 255);

    // A decide while the page is typed does nothing.
    Update(16);  // the first letter
    const std::string first = g_msgBox->pageText;
    EXPECT_NE(first.find("一枚目"), std::string::npos);
    ASSERT_EQ(g_msgBox->revealing, 1);
    Tap(ActionIndex::Decide);
    EXPECT_EQ(g_msgBox->pageText, first);
    TypeOut();
    Tap(ActionIndex::Decide);
    EXPECT_NE(g_msgBox->pageText.find("二枚目"), std::string::npos);
    TypeOut();
    EXPECT_EQ(app.sceneStep, StoryStep::Script) << "the script waits at its last page";
    Tap(ActionIndex::Decide);  // its second update is the fade-out's first tick
    EXPECT_EQ(app.sceneStep, StoryStep::FadeOut);
    EXPECT_EQ(app.story->storyModel->GetAlpha(), 250);
    for (int tick = 2; tick <= 51; ++tick) {
      Update(30);
      ASSERT_EQ(app.story->storyModel->GetAlpha(), 255 - tick * 5);
    }
    EXPECT_EQ(BoxAlpha(), 0);
    Update(16);
    if (story.leaveSteps) {
      EXPECT_EQ(app.sceneId, story.scene);
      EXPECT_EQ(app.sceneStep, StoryStep::Leave);
      Update(16);
    }
    EXPECT_EQ(app.sceneId, SceneId::TownMap);
    EXPECT_EQ(app.story, nullptr);
    // The camera is the town map's own now, with the town map's view.
    ASSERT_NE(app.townMap, nullptr);
    EXPECT_EQ(*app.townMap->sceneCamera->GetViewMatrix(),
              plat::MatrixLookAtLH(plat::Vec3(0, 2, -5), plat::Vec3(0, 0, 0), plat::Vec3(0, 1, 0)));
  }
}

TEST_F(StoryScene, MissingScriptEndsAtTheFirstDecideAndMissingModelDrawsNothing) {
  for (const Story& story : kStories) {
    SCOPED_TRACE(story.script);
    Begin(story, nullptr);
    app.story->storyModel->RestoreDeviceObjects("NoSuchModel.x");
    EXPECT_EQ(app.story->storyModel->GetMesh(), nullptr);
    // Decide pressed during the fade-in and held: taken at the first gate pass of the script.
    Press(ActionIndex::Decide);
    Update(30);
    FadeIn();
    EXPECT_EQ(app.RenderScene(), 0);
    Update(16);
    EXPECT_EQ(app.sceneStep, StoryStep::FadeOut);
    Release(ActionIndex::Decide);
    for (int i = 0; i < 60 && app.sceneId == story.scene; ++i) {
      Update(30);
      if (app.sceneId == story.scene) {
        ASSERT_EQ(app.RenderScene(), 0);
      }
    }
    EXPECT_EQ(app.sceneId, SceneId::TownMap);
  }
}

TEST_F(StoryScene, HeldDecideAdvancesEveryGatePassUntilTheEnd) {
  Begin(kStories[0], "ナ： あ . ナ： い . ナ： う . ナ： え .");
  FadeIn();
  Press(ActionIndex::Decide);
  // Each page is seen, one after the other, at least 0.1 s apart; the held key then ends
  // the script.
  std::vector<std::string> seen{g_msgBox->pageText};
  std::vector<int> changedAt;
  int ms = 0;
  for (; ms < 3000 && app.sceneStep == StoryStep::Script; ms += 16) {
    Update(16);
    if (app.sceneStep == StoryStep::Script && g_msgBox->pageText != seen.back()) {
      seen.push_back(g_msgBox->pageText);
      changedAt.push_back(ms);
    }
  }
  Release(ActionIndex::Decide);
  EXPECT_EQ(app.sceneStep, StoryStep::FadeOut);
  ASSERT_EQ(seen.size(), 4u);
  const char* pages[] = {"あ", "い", "う", "え"};
  for (size_t i = 0; i < 4; ++i) EXPECT_NE(seen[i].find(pages[i]), std::string::npos) << i;
  for (size_t i = 1; i < changedAt.size(); ++i) EXPECT_GE(changedAt[i] - changedAt[i - 1], 100) << i;
  EXPECT_LT(ms, 1500) << "the held key does not wait for more than the typing and the gate";
}
