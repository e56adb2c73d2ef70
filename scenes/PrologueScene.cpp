// The prologue of a new game: the player's tank turns while the prologue script runs in the
// message box; once the script has ended the scene fades out to the town map.
#include "app/GameApp.h"
#include "engine/Camera.h"
#include "engine/MidiPlayer.h"
#include "engine/Model.h"
#include "platform/Math.h"
#include "script/MsgBox.h"

int CGameApp::PrologueInitDeviceObjects() {
  storyModel = std::make_unique<CModel>();
  storyModel->InitDeviceObjects();
  sceneCamera = std::make_unique<CCamera>();
  sceneCamera->InitDeviceObjects(device);
  return 0;
}

int CGameApp::PrologueRestoreDeviceObjects() {
  storyModel->RestoreDeviceObjects("Tobrinax1.x");
  return 0;
}

int CGameApp::PrologueStartScene() {
  storyModel->SetPositionXYZ(0, 0, 0);
  storyModel->SetRotationXYZ(0, 0, 0);
  storyModel->StartScene();
  storyModel->SetAlpha(0);
  sceneCamera->SetViewMatrix(plat::MatrixLookAtLH(plat::Vec3(0, 0, -2), plat::Vec3(0, 0, 0), plat::Vec3(0, 1, 0)));
  if (midiPlayer) midiPlayer->Play("Prologue.mid");
  if (g_msgBox) {
    // The box fades in with the model.
    g_msgBox->SetAlphaAll(0);
    g_msgBox->StartScriptFile("Prologue\\Prologue1.Dat");
  }
  return 0;
}

int CGameApp::PrologueFade(int target, int up, int step) {
  const int current = storyModel->GetAlpha();
  if ((up && target <= current) || (!up && target >= current)) {
    storyModel->SetAlpha(target);
    if (g_msgBox) g_msgBox->SetAlphaAll(target);
    return 0;
  }
  if (sceneTimers[SceneTimer::Fade].GetElapsed() >= kFadeTickSeconds) {
    const int delta = up ? step : -step;
    storyModel->AddAlpha(delta);
    if (g_msgBox) g_msgBox->AddAlphaAll(delta);
    sceneTimers[SceneTimer::Fade].Reset();
  }
  return 1;
}

int CGameApp::PrologueUpdateFrame() {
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
      if (PrologueFade(255, 1, 5) == 0) sceneStep = StoryStep::Script;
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
      if (PrologueFade(0, 0, 5) == 0) ChangeScene(SceneId::TownMap);
      break;
    default:
      break;
  }
  return 0;
}

int CGameApp::PrologueRenderScene() {
  if (storyModel) storyModel->Render();
  if (g_msgBox) g_msgBox->Render();
  return 0;
}

int CGameApp::PrologueInvalidateDeviceObjects() {
  if (storyModel) storyModel->InvalidateDeviceObjects();
  if (sceneCamera) sceneCamera->InvalidateDeviceObjects();
  return 0;
}

int CGameApp::PrologueDeleteDeviceObjects() {
  storyModel.reset();
  sceneCamera.reset();
  return 0;
}
