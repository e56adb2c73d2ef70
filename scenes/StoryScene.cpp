// The body of the story scenes (scenes/StoryScene.h): the prologue and the ending.
#include "scenes/StoryScene.h"

#include <memory>

#include "app/GameApp.h"
#include "app/SceneFade.h"
#include "engine/Camera.h"
#include "engine/MidiPlayer.h"
#include "engine/Model.h"
#include "platform/Math.h"
#include "scenes/StoryObjects.h"
#include "script/MsgBox.h"

// StoryRestoreDeviceObjects, StoryStartScene and StoryUpdateFrame use story without a null test,
// so this hook has to run before them.
int CGameApp::StoryInitDeviceObjects() {
  story = std::make_unique<StoryObjects>(device);
  return 0;
}

int CGameApp::StoryRestoreDeviceObjects() {
  story->storyModel->RestoreDeviceObjects("Tobrinax1.x");
  return 0;
}

int CGameApp::StoryStartScene(const StorySceneSetup& setup) {
  story->storyModel->SetPositionXYZ(0, 0, 0);
  story->storyModel->SetRotationXYZ(0, 0, 0);
  story->storyModel->StartScene();
  // StoryFade takes its progress from this alpha, so the fade-in has to begin at 0.
  story->storyModel->SetAlpha(0);
  story->sceneCamera->SetViewMatrix(plat::MatrixLookAtLH(plat::Vec3(0, 0, -2), plat::Vec3(0, 0, 0), plat::Vec3(0, 1, 0)));
  if (midiPlayer) midiPlayer->Play(setup.music);
  if (g_msgBox) {
    // Otherwise the box stays as the scene start left it (opaque) while the model fades in.
    if (setup.boxFadesIn) g_msgBox->SetAlphaAll(0);
    g_msgBox->StartScriptFile(setup.script);
  }
  return 0;
}

// The fade of the model and the message box, on the model's alpha.
int CGameApp::StoryFade(int target, FadeDirection direction, int step) {
  // Only the model's alpha is passed as the current value, so a box that began opaque does not
  // decide when the fade is done.
  return StepFade(sceneTimers[SceneTimer::Fade], story->storyModel->GetAlpha(), target, direction, step,
                  [&](const FadeMove& move) {
                    move(story->storyModel);
                    move(g_msgBox);
                  });
}

int CGameApp::StoryUpdateFrame(const StorySceneSetup& setup) {
  // This part stands before the switch, so the model keeps turning through both fades.
  story->sceneCamera->UpdateFrame();
  story->storyModel->UpdateFrame();
  story->storyModel->AddRotation(plat::Vec3(0, 1, 0));
  switch (sceneStep) {
    case StoryStep::Start:
      sceneTimers[SceneTimer::Tick].Start();
      sceneTimers[SceneTimer::KeyGate].Start();
      sceneStep = StoryStep::FadeIn;
      break;
    case StoryStep::FadeIn:
      if (StoryFade(255, kFadeUp, kFadeStep) == 0) sceneStep = StoryStep::Script;
      break;
    case StoryStep::Script:
      if (g_msgBox) g_msgBox->UpdateFrame();
      if (sceneTimers[SceneTimer::KeyGate].GetElapsed() >= kKeyGateSeconds) {
        // Decide stays set: a held key advances the script at every pass.
        if (actionState[ActionIndex::Decide] && (!g_msgBox || g_msgBox->Advance() < 0))
          sceneStep = StoryStep::FadeOut;
        // The gate restarts at each opening, with or without decide, so decide is read at most
        // once per kKeyGateSeconds.
        sceneTimers[SceneTimer::KeyGate].Start();
      }
      break;
    case StoryStep::FadeOut:
      // A nonzero result means the fade is still running, so the scene changes only after it has
      // finished.
      if (StoryFade(0, kFadeDown, kFadeStep) != 0) break;
      if (setup.leaveNextUpdate) sceneStep = StoryStep::Leave;
      else ChangeScene(setup.nextScene);
      break;
    case StoryStep::Leave:
      ChangeScene(setup.nextScene);
      break;
    default:
      break;
  }
  return 0;
}

int CGameApp::StoryRenderScene(const StorySceneSetup& setup) {
  if (setup.alphaBlendState) ApplyAlphaBlendStateBlock();
  // The model is drawn before the box, which the text needs to lie over it.
  if (story) story->storyModel->Render();
  if (g_msgBox) g_msgBox->Render();
  return 0;
}

int CGameApp::StoryInvalidateDeviceObjects() {
  if (!story) return 0;
  story->storyModel->InvalidateDeviceObjects();
  story->sceneCamera->InvalidateDeviceObjects();
  return 0;
}

int CGameApp::StoryDeleteDeviceObjects() {
  // Leaves story null, the state StoryRenderScene and StoryInvalidateDeviceObjects test for.
  story.reset();
  return 0;
}
