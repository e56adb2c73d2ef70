// The frame and its start-up and shut-down sequences, with a real window and device.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/D3D8Application.h"
#include "app/GameApp.h"
#include "engine/TexturedObject.h"
#include "engine/Timer.h"
#include "platform/Clock.h"
#include "platform/Result.h"
#include "platform/Window.h"
#include "script/MsgBox.h"
#include "tests/support/Display.h"
#include "tests/support/GameDataFolder.h"

namespace {

// Records the hooks the frame calls; any hook can be made to fail.
class ProbeApp : public CD3D8Application {
 public:
  ProbeApp() { createHidden = true; }
  std::vector<std::string> calls;
  std::string failIn;
  int updates = 0, renders = 0;

  // Records the call before the result is decided, so a failing hook is in the list too. An empty
  // failIn matches no hook name and lets the whole sequence pass.
  int Hook(const char* name) {
    calls.push_back(name);
    return failIn == name ? E_FAIL : 0;
  }
  int OneTimeInit() override { return Hook("OneTimeInit"); }
  int InitDeviceObjects() override { return Hook("InitDeviceObjects"); }
  int RestoreDeviceObjects() override { return Hook("RestoreDeviceObjects"); }
  int StartScene() override { return Hook("StartScene"); }
  // Counted apart from Hook, so that calls keeps only the start-up and shut-down sequence however
  // many frames run.
  int UpdateFrame() override {
    ++updates;
    return failIn == "UpdateFrame" ? E_FAIL : 0;
  }
  int RenderScene() override {
    ++renders;
    return 0;
  }
  int InvalidateDeviceObjects() override { return Hook("InvalidateDeviceObjects"); }
  int DeleteDeviceObjects() override { return Hook("DeleteDeviceObjects"); }
  int OneTimeCleanup() override { return Hook("OneTimeCleanup"); }
};

}  // namespace

TEST(Frame, StartUpRunsTheHooksInOrder) {
  TP_REQUIRE_DISPLAY();
  ProbeApp app;
  ASSERT_EQ(app.Create(), 0);
  EXPECT_EQ(app.calls, (std::vector<std::string>{"OneTimeInit", "InitDeviceObjects",
                                                  "RestoreDeviceObjects", "StartScene"}));
  EXPECT_TRUE(app.errorText.empty());
  EXPECT_NE(app.defaultStateBlock, 0u);
  app.SendClose();
}

TEST(Frame, EachFailingStartUpHookStoresItsTextAndStopsTheSequence) {
  TP_REQUIRE_DISPLAY();
  // callsMade includes the failing hook: with InitDeviceObjects failing, OneTimeInit and
  // InitDeviceObjects are recorded, which makes 2. A failing StartScene still fails Create but
  // leaves errorText empty.
  struct Case { const char* hook; const char* text; size_t callsMade; };
  const Case cases[] = {
      {"OneTimeInit", "OneTimeInit Error.", 1},
      {"InitDeviceObjects", "InitDeviceObjects Error.", 2},
      {"RestoreDeviceObjects", "RestoreDeviceObjects Error.", 3},
      {"StartScene", "", 4},
  };
  for (const Case& c : cases) {
    ProbeApp app;
    app.failIn = c.hook;
    EXPECT_TRUE(FAILED(app.Create())) << c.hook;
    EXPECT_EQ(app.errorText, c.text) << c.hook;
    EXPECT_EQ(app.calls.size(), c.callsMade) << c.hook;
  }
}

TEST(Frame, UpdatesRunOnlyAfterTheStep) {
  TP_REQUIRE_DISPLAY();
  // Declared before the app, so the clock is in place when the app's timers are made and outlives
  // them.
  plat::ManualClock clock;
  ProbeApp app;
  ASSERT_EQ(app.Create(), 0);
  app.frameTimer->Reset();

  // The step is no longer than 20 ms, as the last part shows, so an app that made up for lost time
  // would run at least five updates here.
  clock.Advance(100);  // long after the last update: exactly one update
  EXPECT_EQ(app.RenderFrame(), 0);
  EXPECT_EQ(app.updates, 1);
  EXPECT_EQ(app.renders, 1);

  clock.Advance(10);  // too early: no update, the frame still draws
  EXPECT_EQ(app.RenderFrame(), 0);
  EXPECT_EQ(app.updates, 1);
  EXPECT_EQ(app.renders, 2);

  // The skipped frame must not restart the wait: 10 ms and 10 ms add up to 20, which is enough,
  // while 10 alone was not.
  clock.Advance(10);  // 20 ms after the update
  app.RenderFrame();
  EXPECT_EQ(app.updates, 2);
  app.SendClose();
}

TEST(Frame, FailingUpdateDrawsNothingAndClosesWithoutErrorText) {
  TP_REQUIRE_DISPLAY();
  plat::ManualClock clock;
  ProbeApp app;
  ASSERT_EQ(app.Create(), 0);
  app.failIn = "UpdateFrame";
  clock.Advance(50);
  // Run: the failed frame sends the close request; the chain ends the loop with 0.
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(app.updates, 1);
  EXPECT_EQ(app.renders, 0);
  EXPECT_TRUE(app.errorText.empty());
  // Start-up alone records four hooks, so stepping back three from the end stays inside the
  // vector.
  const std::vector<std::string> tail(app.calls.end() - 3, app.calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"InvalidateDeviceObjects", "DeleteDeviceObjects",
                                             "OneTimeCleanup"}));
  EXPECT_EQ(app.device, nullptr);
}

TEST(Frame, MinimisedRunsNoFrameAndCloseStillEndsTheLoop) {
  TP_REQUIRE_DISPLAY();
  plat::ManualClock clock;
  ProbeApp app;
  ASSERT_EQ(app.Create(), 0);
  plat::WindowEvent minimised{plat::WindowEventType::Minimized, 0};
  app.HandleMessage(minimised);
  EXPECT_EQ(app.active, 0);
  // Enough time for an update to be due, so the zero counts below come from the minimised state
  // and not from the clock.
  clock.Advance(100);
  // Queued before Run, because Run does not return until the loop ends.
  app.window->PostClose();
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(app.renders, 0);
  EXPECT_EQ(app.updates, 0);
}

namespace {
// Runs the game's own hooks, where ProbeApp replaces them, so these tests go through the real
// scenes.
class SceneProbe : public CGameApp {
 public:
  SceneProbe() { createHidden = true; }
};
}  // namespace

TEST(SceneMachine, SceneChangeClearsTheSceneState) {
  TP_REQUIRE_DISPLAY();
  plat::ManualClock clock;
  SceneProbe app;
  ASSERT_EQ(app.Create(), 0);
  // The values set here are non-zero, so a zero after the change proves a reset; index 200 catches
  // a clear that stops early.
  app.actionState[ActionIndex::Decide] = 1;
  app.actionState[200] = 7;
  app.sceneStep = 12;
  app.sceneScratch[0] = 3;
  clock.Advance(5000);
  app.ChangeScene(SceneId::Garage);
  EXPECT_EQ(app.sceneId, SceneId::Garage);
  EXPECT_EQ(app.sceneStep, 0);
  EXPECT_EQ(app.sceneScratch[0], 0);
  for (int i = 0; i < kActionStateCount; ++i) ASSERT_EQ(app.actionState[i], 0) << i;
  for (CTimer& t : app.sceneTimers) EXPECT_EQ(t.GetElapsed(), 0.0f);
  // A stopped timer would also have read 0 above; 300 ms showing as 0.3 s proves that the timer
  // runs again from the change.
  clock.Advance(300);
  EXPECT_FLOAT_EQ(app.sceneTimers[7].GetElapsed(), 0.3f);
  app.SendClose();
}

TEST(SceneMachine, UnknownSceneIdFailsEveryHook) {
  TP_REQUIRE_DISPLAY();
  SceneProbe app;
  ASSERT_EQ(app.Create(), 0);
  app.sceneId = 9;
  EXPECT_EQ(app.InitDeviceObjects(), E_FAIL);
  EXPECT_EQ(app.RestoreDeviceObjects(), E_FAIL);
  EXPECT_EQ(app.StartScene(), E_FAIL);
  EXPECT_EQ(app.UpdateFrame(), E_FAIL);
  EXPECT_EQ(app.RenderScene(), E_FAIL);
  EXPECT_EQ(app.InvalidateDeviceObjects(), E_FAIL);
  EXPECT_EQ(app.DeleteDeviceObjects(), E_FAIL);
  // The shut-down hooks have just failed for scene 9, so a valid id goes back in before the close
  // request.
  app.sceneId = SceneId::Title;
  app.SendClose();
}

TEST(SceneMachine, SceneChangePlacesTheMouseCursorAgain) {
  TP_REQUIRE_DISPLAY();
  SceneProbe app;
  ASSERT_EQ(app.Create(), 0);
  app.mouseCursor->Place(300, 20, 0.5f, 8, 8, 0, 40, 1);
  app.ChangeScene(SceneId::TownMap);
  EXPECT_EQ(app.mouseCursor->GetPosition(), plat::Vec3(100, 100, 0.9f));
  EXPECT_EQ(app.mouseCursor->GetSize(), plat::Vec3(32, 48, 0));
  EXPECT_EQ(app.mouseCursor->alpha, 255);
  EXPECT_EQ(app.mouseCursor->IsEmpty(), 0) << "the cursor image is loaded again";
  // The overlay is transparent and without texture after the scene starts.
  EXPECT_EQ(app.overlayQuad->alpha, 0);
  EXPECT_EQ(app.overlayQuad->IsEmpty(), 1);
  app.SendClose();
}

TEST(SceneMachine, AGameLeftInASceneFreesTheSceneWithItself) {
  TP_REQUIRE_DISPLAY();
  // No shut-down chain: the game object lets go of the scene's and the services' objects
  // itself (the sanitizer build reports anything left).
  for (int scene : {SceneId::Title, SceneId::Prologue}) {
    {
      SceneProbe app;
      ASSERT_EQ(app.Create(), 0);
      if (scene != SceneId::Title) app.ChangeScene(scene);
    }
    EXPECT_EQ(g_msgBox, nullptr) << scene;
  }
}

TEST(Services, OverlaySlideSnapsWithinOneUnitThenEnds) {
  TP_REQUIRE_DISPLAY();
  SceneProbe app;
  ASSERT_EQ(app.Create(), 0);
  const float start[3] = {0, 0, 1};
  const float near[3] = {0.5f, 0.5f, 1};
  // The first call only puts the overlay at the start. With about 0.71 units to go, less than one,
  // the second jumps to the end instead of moving a tenth of the way. The third has nothing left
  // to do and returns 0.
  EXPECT_EQ(app.SlideOverlay(start, near, 0.1f), 1);
  EXPECT_EQ(app.overlayQuad->GetPosition(), plat::Vec3(0, 0, 1));
  EXPECT_EQ(app.SlideOverlay(start, near, 0.1f), 1);
  EXPECT_EQ(app.overlayQuad->GetPosition(), plat::Vec3(0.5f, 0.5f, 1));
  EXPECT_EQ(app.SlideOverlay(start, near, 0.1f), 0);

  // A long slide covers the same fraction of what is left at each call.
  const float far[3] = {400, 0, 1};
  int calls = 1;
  // The returned 0 ended the last slide, so this one begins at its own start: x is 0 after the
  // first call, 200 after the second, then 300, 350 and so on, until less than one unit is left
  // and x becomes exactly 400.
  EXPECT_EQ(app.SlideOverlay(start, far, 0.5f), 1);
  EXPECT_EQ(app.SlideOverlay(start, far, 0.5f), 1);
  EXPECT_FLOAT_EQ(app.overlayQuad->GetPosition().x, 200.0f);
  while (app.SlideOverlay(start, far, 0.5f) == 1) ASSERT_LT(++calls, 100);
  EXPECT_EQ(app.overlayQuad->GetPosition(), plat::Vec3(400, 0, 1));
  app.SendClose();
}

namespace fs = std::filesystem;

TEST(StartUp, AMissingSaveSlotIsFineAMissingPartsMasterIsNot) {
  TP_REQUIRE_DISPLAY();
  if (!fs::exists(fs::path(TP_BINARY_DIR) / "GameData" / "Data")) GTEST_SKIP() << "no generated GameData";
  {
    GameDataFolder data("startup-data");
    const fs::path save = data.Path() / "GameData" / "Save";
    // copy_file throws if the target exists, so each run needs a fresh folder. Files 1 and 3 are
    // written but no SaveData2E.Dat, which puts the gap between two present slots.
    fs::copy_file(save / "InitDataE.Dat", save / "SaveData1E.Dat");
    fs::copy_file(save / "InitDataE.Dat", save / "SaveData3E.Dat");
    SceneProbe app;
    EXPECT_EQ(app.Create(), 0);
    EXPECT_TRUE(app.errorText.empty());
    app.SendClose();
  }
  {
    GameDataFolder data("startup-data");
    GameDataFolder::Remove("GameData\\Data\\PartsMaster.Dat");
    SceneProbe app;
    EXPECT_TRUE(FAILED(app.Create()));
    // This text belongs to the first start-up hook, so the missing file stops the sequence before
    // InitDeviceObjects.
    EXPECT_EQ(app.errorText, "OneTimeInit Error.");
  }
}
