// The prologue and the ending on the build's GameData: over a whole turn the story model stays
// on the screen and clear of every picture of the message box, on every page of the scripts.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "SceneTestUtil.h"
#include "engine/Camera.h"
#include "engine/Model.h"
#include "engine/TexturedObject.h"
#include "platform/XMesh.h"
#include "script/MsgBox.h"
#include "scenes/StoryObjects.h"

namespace {

// Checks by geometry, not by pixels, that the turning story model never runs behind the message
// box's pictures. The model's mesh is projected to the window at every whole degree, and the union
// of those points becomes one rectangle. That rectangle is taken once per story, when the script
// step begins, and is then held against each picture shown on each page while Decide turns the
// pages. It is valid for all pages because it already covers every angle.
struct Box {
  float left, top, right, bottom;
  // Strict comparisons let boxes share an edge: one ending at x = 300 does not overlap one
  // starting there.
  bool Overlaps(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
};

std::string Describe(const Box& b) {
  char text[64];
  std::snprintf(text, sizeof text, "(%d, %d)-(%d, %d)", int(b.left), int(b.top), int(b.right), int(b.bottom));
  return text;
}

class StoryModelView : public SceneTest {
 protected:
  // The window rectangle that the model covers in some update of one full turn.
  Box TurnExtent() {
    CModel& model = *app.story->storyModel;
    const plat::Mesh* mesh = model.GetMesh();
    // Not an ASSERT, since those need a function returning void; the null case returns early
    // below.
    EXPECT_NE(mesh, nullptr);
    // Starts inside out so that the first point sets all four sides. If no point is added it stays
    // so, and of the test's checks on the extent only the one on width fails.
    Box extent{1e9f, 1e9f, -1e9f, -1e9f};
    if (!mesh) return extent;
    const plat::Vec3 rotation = model.rotation;
    const plat::Viewport viewport;
    for (int degrees = 0; degrees < 360; ++degrees) {
      model.SetRotationXYZ(0, float(degrees), 0);
      // The projection reads the world matrix, so it must be rebuilt after each change of
      // rotation.
      model.UpdateWorldMatrix();
      for (const plat::VertexModel& v : mesh->Data().vertices) {
        const plat::Vec3 p = plat::Vec3Project({v.x, v.y, v.z}, viewport, *app.story->sceneCamera->GetProjectionMatrix(),
                                               *app.story->sceneCamera->GetViewMatrix(), *model.GetWorldMatrixPtr());
        extent = {std::min(extent.left, p.x), std::min(extent.top, p.y), std::max(extent.right, p.x),
                  std::max(extent.bottom, p.y)};
      }
    }
    // Puts the model back at its own angle, as the scene goes on running after the measurement.
    model.rotation = rotation;
    model.UpdateWorldMatrix();
    return extent;
  }

  // The message box's pictures drawn in this frame, by name.
  std::vector<std::pair<std::string, Box>> DrawnParts() const {
    std::vector<std::pair<std::string, Box>> parts;
    // Position is the top left corner, so (10, 20) with size (100, 50) gives (10, 20)-(110, 70).
    // With `always` set, the quad counts even when it is empty.
    auto add = [&](const char* name, CScreenQuad* quad, bool always) {
      if (!always && quad->IsEmpty()) return;
      const plat::Vec3 p = quad->GetPosition(), s = quad->GetSize();
      parts.push_back({name, {p.x, p.y, p.x + s.x, p.y + s.y}});
    };
    add("background", g_msgBox->background, false);
    add("left image", g_msgBox->leftImage, false);
    add("centre image", g_msgBox->centerImage, false);
    add("right image", g_msgBox->rightImage, false);
    add("wide centre image", g_msgBox->wideCenterImage, false);
    add("picture", g_msgBox->picture, false);
    add("picture frame", g_msgBox->pictureFrame, true);
    add("box", g_msgBox->box, true);
    return parts;
  }
};

}  // namespace

TEST_F(StoryModelView, TheTurningModelIsClearOfTheBoxOnEveryPage) {
  struct Story {
    int scene;
    int pages;  // of the script in content/
  };
  for (const Story story : {Story{SceneId::Prologue, 5}, Story{SceneId::Ending, 4}}) {
    SCOPED_TRACE(story.scene == SceneId::Prologue ? "prologue" : "ending");
    app.ChangeScene(story.scene);
    for (int i = 0; i < 100 && app.sceneStep < StoryStep::Script; ++i) Update(30);
    ASSERT_EQ(app.sceneStep, StoryStep::Script);

    const Box extent = TurnExtent();
    SCOPED_TRACE("the model covers " + Describe(extent));
    EXPECT_GE(extent.left, 0);
    EXPECT_GE(extent.top, 0);
    EXPECT_LE(extent.right, 800);
    EXPECT_LE(extent.bottom, 600);
    EXPECT_GT(extent.right - extent.left, 100) << "big enough to see";

    int pages = 0;
    bool background = false;
    while (app.sceneId == story.scene && app.sceneStep == StoryStep::Script && pages < 20) {
      // Typing must finish first: Decide does nothing on a half-typed page, and the same page
      // would be counted twice.
      for (int i = 0; i < 300 && (g_msgBox->revealing || g_msgBox->revealPos < g_msgBox->pageText.size()); ++i)
        Update(16);
      ++pages;
      // One page with a background is enough; without any, the overlap check would never have met
      // that picture.
      background |= !g_msgBox->background->IsEmpty();
      ASSERT_FALSE(g_msgBox->buttonMenuOpen || g_msgBox->textMenuOpen);
      for (const auto& [name, box] : DrawnParts())
        EXPECT_FALSE(extent.Overlaps(box)) << "page " << pages << ": the " << name << " at " << Describe(box);
      Tap(ActionIndex::Decide);
    }
    EXPECT_EQ(pages, story.pages);
    EXPECT_TRUE(background) << "the script shows its background";
    // The last Decide began the fade-out, which gets up to 100 updates to reach the town map.
    for (int i = 0; i < 100 && app.sceneId == story.scene; ++i) Update(30);
    ASSERT_EQ(app.sceneId, SceneId::TownMap);
  }
}
