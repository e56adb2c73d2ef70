// The ending, after the last stage: the player's tank turns while the ending script runs in
// the message box; once the script has ended the scene fades out and, one update later,
// changes to the town map.
#include "app/GameApp.h"
#include "engine/Camera.h"
#include "engine/MidiPlayer.h"
#include "engine/Model.h"
#include "platform/Math.h"
#include "script/MsgBox.h"

int CGameApp::EndingInitDeviceObjects() {
  storyModel = std::make_unique<CModel>();
  storyModel->InitDeviceObjects();
  sceneCamera = std::make_unique<CCamera>();
  sceneCamera->InitDeviceObjects(device);
  return 0;
}

int CGameApp::EndingRestoreDeviceObjects() {
  storyModel->RestoreDeviceObjects("Tobrinax1.x");
  return 0;
}

int CGameApp::EndingStartScene() {
  storyModel->SetPositionXYZ(0, 0, 0);
  storyModel->SetRotationXYZ(0, 0, 0);
  storyModel->StartScene();
  storyModel->SetAlpha(0);
  sceneCamera->SetViewMatrix(plat::MatrixLookAtLH(plat::Vec3(0, 0, -2), plat::Vec3(0, 0, 0), plat::Vec3(0, 1, 0)));
  if (midiPlayer) midiPlayer->Play("Ending.mid");
  // The box stays as the scene start left it (opaque) while the model fades in.
  if (g_msgBox) g_msgBox->StartScriptFile("Ending\\Ending1.Dat");
  return 0;
}

// The ending fades its model and the box exactly as the prologue does.
int CGameApp::EndingFade(int target, int up, int step) { return PrologueFade(target, up, step); }

int CGameApp::EndingUpdateFrame() {
  sceneCamera->UpdateFrame();
  storyModel->UpdateFrame();
  storyModel->AddRotation(plat::Vec3(0, 1, 0));
  switch (sceneStep) {
    case StoryStep::Start:
      sceneTimers[SceneTimer::Tick].Start();
      sceneTimers[SceneTimer::KeyGate].Start();
      sceneStep = StoryStep::FadeIn;
      break;
    case StoryStep::FadeIn:
      if (EndingFade(255, 1, 5) == 0) sceneStep = StoryStep::Script;
      break;
    case StoryStep::Script:
      if (g_msgBox) g_msgBox->UpdateFrame();
      if (sceneTimers[SceneTimer::KeyGate].GetElapsed() >= kKeyGateSeconds) {
        // Decide stays set: a held key advances the script at every pass.
        if (actionState[ActionIndex::Decide] && (!g_msgBox || g_msgBox->Advance() < 0))
          sceneStep = StoryStep::FadeOut;
        sceneTimers[SceneTimer::KeyGate].Start();
      }
      break;
    case StoryStep::FadeOut:
      if (EndingFade(0, 0, 5) == 0) sceneStep = StoryStep::Leave;
      break;
    case StoryStep::Leave:
      ChangeScene(SceneId::TownMap);
      break;
    default:
      break;
  }
  return 0;
}

int CGameApp::EndingRenderScene() {
  ApplyAlphaBlendStateBlock();
  if (storyModel) storyModel->Render();
  if (g_msgBox) g_msgBox->Render();
  return 0;
}

int CGameApp::EndingInvalidateDeviceObjects() {
  if (storyModel) storyModel->InvalidateDeviceObjects();
  if (sceneCamera) sceneCamera->InvalidateDeviceObjects();
  return 0;
}

int CGameApp::EndingDeleteDeviceObjects() {
  storyModel.reset();
  sceneCamera.reset();
  return 0;
}
