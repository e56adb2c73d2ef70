// What every scene start does around the scene's own hooks, seen through the recording
// device: the default 3-D state block is applied whatever the last scene left set.
#include "SceneTestUtil.h"

using SceneStart = SceneTest;

TEST_F(SceneStart, AppliesTheDefaultStatesOverWhatTheLastSceneLeft) {
  app.device->SetRenderState(plat::RenderState::CullMode, plat::kCullNone);
  app.device->SetRenderState(plat::RenderState::Lighting, 0);
  app.device->SetRenderState(plat::RenderState::AlphaBlendEnable, 0);
  app.device->SetStageState(0, plat::StageState::MinFilter, plat::kFilterLinear);
  app.device->SetStageState(0, plat::StageState::ColorOp, plat::kOpSelectArg1);
  // The game's own default settings over the same starting point.
  testdev::RecordingDevice expected;
  expected.render = recorder->render;
  expected.stages = recorder->stages;
  CD3D8Application::SetDefaultStates(expected);
  ASSERT_NE(expected.render, recorder->render);

  Enter(SceneId::TownMap);  // a scene that sets no state of its own
  EXPECT_EQ(recorder->render, expected.render);
  EXPECT_EQ(recorder->stages[0], expected.stages[0]);
  EXPECT_TRUE(recorder->lightOn) << "light 0 is on";
}
