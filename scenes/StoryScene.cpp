// The body of the story scenes (scenes/StoryScene.h): the prologue and the ending.
#include "scenes/StoryScene.h"

#include <memory>

#include "app/GameApp.h"
#include "app/SceneFade.h"
#include "engine/Camera.h"
#include "engine/MidiPlayer.h"
#include "engine/Model.h"
#include "platform/Math.h"
#include "script/MsgBox.h"

// StoryRestoreDeviceObjects and StoryStartScene use the model and camera made here without a null
// check, so this hook has to run before them.
int CGameApp::StoryInitDeviceObjects() {
  storyModel = std::make_unique<CModel>();
  storyModel->InitDeviceObjects();
  sceneCamera = std::make_unique<CCamera>();
  sceneCamera->InitDeviceObjects(device);
  return 0;
}

int CGameApp::StoryRestoreDeviceObjects() {
  storyModel->RestoreDeviceObjects("Tobrinax1.x");
  return 0;
}

int CGameApp::StoryStartScene(const StorySceneSetup& story) {
  storyModel->SetPositionXYZ(0, 0, 0);
  storyModel->SetRotationXYZ(0, 0, 0);
  storyModel->StartScene();
  // StoryFade measures its progress on the model's alpha, so it must start from 0 for the fade-in
  // to have its full way to go.
  storyModel->SetAlpha(0);
  // The eye stands two units before the origin, where the model was just placed, and looks
  // straight at it.
  sceneCamera->SetViewMatrix(plat::MatrixLookAtLH(plat::Vec3(0, 0, -2), plat::Vec3(0, 0, 0), plat::Vec3(0, 1, 0)));
  if (midiPlayer) midiPlayer->Play(story.music);
  if (g_msgBox) {
    // Otherwise the box stays as the scene start left it (opaque) while the model fades in.
    if (story.boxFadesIn) g_msgBox->SetAlphaAll(0);
    g_msgBox->StartScriptFile(story.script);
  }
  return 0;
}

// The fade of the model and the message box, on the model's alpha.
int CGameApp::StoryFade(int target, int up, int step) {
  // Only the model's alpha decides when the fade is over; the box just receives the same moves.
  // The callers take a result of 0 as finished.
  return StepFade(sceneTimers[SceneTimer::Fade], storyModel->GetAlpha(), target, up, step,
                  [&](const FadeMove& move) {
                    move(storyModel);
                    move(g_msgBox);
                  });
}

// One pass of the step machine. The camera and the model are updated ahead of the switch, so the
// tank goes on turning through the fades as well as the script.
int CGameApp::StoryUpdateFrame(const StorySceneSetup& story) {
  sceneCamera->UpdateFrame();
  storyModel->UpdateFrame();
  storyModel->AddRotation(plat::Vec3(0, 1, 0));
  switch (sceneStep) {
    case StoryStep::Start:
      sceneTimers[SceneTimer::Tick].Start();
      // The gate's clock already runs during the fade-in, so that time counts towards the first
      // decide of the script step.
      sceneTimers[SceneTimer::KeyGate].Start();
      sceneStep = StoryStep::FadeIn;
      break;
    case StoryStep::FadeIn:
      // At 5 a move, the way from 0 to 255 takes 51 moves.
      if (StoryFade(255, 1, 5) == 0) sceneStep = StoryStep::Script;
      break;
    case StoryStep::Script:
      if (g_msgBox) g_msgBox->UpdateFrame();
      if (sceneTimers[SceneTimer::KeyGate].GetElapsed() >= kKeyGateSeconds) {
        // Decide stays set: a held key advances the script at every pass.
        if (actionState[ActionIndex::Decide] && (!g_msgBox || g_msgBox->Advance() < 0))
          sceneStep = StoryStep::FadeOut;
        // Restarted whether or not decide was down: the key is sampled once per gate period.
        // Without a message box the first sampled decide ends the step.
        sceneTimers[SceneTimer::KeyGate].Start();
      }
      break;
    case StoryStep::FadeOut:
      if (StoryFade(0, 0, 5) != 0) break;
      // The extra step leaves one more update between the end of the fade and the scene change.
      if (story.leaveNextUpdate) sceneStep = StoryStep::Leave;
      else ChangeScene(story.nextScene);
      break;
    case StoryStep::Leave:
      ChangeScene(story.nextScene);
      break;
    default:
      break;
  }
  return 0;
}

int CGameApp::StoryRenderScene(const StorySceneSetup& story) {
  if (story.alphaBlendState) ApplyAlphaBlendStateBlock();
  if (storyModel) storyModel->Render();
  if (g_msgBox) g_msgBox->Render();
  return 0;
}

int CGameApp::StoryInvalidateDeviceObjects() {
  if (storyModel) storyModel->InvalidateDeviceObjects();
  if (sceneCamera) sceneCamera->InvalidateDeviceObjects();
  return 0;
}

// After this the render and invalidate hooks skip the empty pointers, but StoryUpdateFrame does
// not check them and must not run until the objects are made again.
int CGameApp::StoryDeleteDeviceObjects() {
  storyModel.reset();
  sceneCamera.reset();
  return 0;
}
