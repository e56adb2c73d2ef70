/*
 * Carries out the work that scenes share in each device and frame hook, then hands control to the
 * current scene through CallScene. Services and master data live from OneTimeInit to
 * OneTimeCleanup, while fonts, overlay and number display are rebuilt at each scene change.
 * ChangeScene runs the hooks as one chain, teardown before set-up, and the set-up hooks count on
 * that order. Scenes meet in the shared fields sceneStep, actionState, sceneScratch and
 * sceneTimers, which InitDeviceObjects puts back to their starting state.
 */
#include "app/GameApp.h"

#include <cstring>

#include "app/SceneTable.h"

#include "engine/ExplosionEffect.h"
#include "engine/KeyConfigDrawer.h"
#include "engine/Model.h"
#include "engine/MidiPlayer.h"
#include "engine/NumberDisplay.h"
#include "engine/TextureCache.h"
#include "engine/TexturedObject.h"
#include "engine/SoundManager.h"
#include "engine/TextFont.h"
#include "platform/Result.h"
#include "script/MsgBox.h"

namespace {

// The action table: twelve rows of application value, semantic, flags and action name.
const InputAction kActionTable[] = {
    {ActionId::TurnAxis, 0x07008201, 0, "旋回"},
    {ActionId::MoveAxis, 0x07010202, 0, "前後移動"},
    {ActionId::DecideButton, 0x07000401, 0, "決定／ノーマルミサイルボタン"},
    {ActionId::CancelButton, 0x07000403, 0, "キャンセルボタン"},
    {ActionId::HomingButton, 0x07000402, 0, "ホーミングミサイルボタン"},
    {ActionId::TurnLeftKey, 0x810004CB, 0, "左旋回"},
    {ActionId::TurnRightKey, 0x810004CD, 0, "右旋回"},
    {ActionId::ForwardKey, 0x810004C8, 0, "前に移動"},
    {ActionId::BackKey, 0x810004D0, 0, "後ろに移動"},
    {ActionId::DecideKey, 0x81000439, 0, "決定／ノーマルミサイルボタン"},
    {ActionId::CancelKey, 0x81000430, 0, "キャンセルボタン"},
    {ActionId::HomingKey, 0x8100042C, 0, "ホーミングミサイルボタン"},
};

}  // namespace

std::span<const InputAction> GameActionTable() { return kActionTable; }

void LayOutMsgBox(CMsgBox& box, int alpha) {
  box.SetLayout({10, 10, 0.9f}, {620, 290, 0}, {50, 400, 0.9f}, {136, 136, 0}, {52, 404, 0.9f},
                {128, 128, 0}, {230, 400, 0.9f}, {512, 136, 0}, {20, 20, 0.9f}, {200, 400, 0},
                {300, 20, 0.9f}, {200, 400, 0}, {580, 20, 0.9f}, {200, 400, 0}, {200, 20, 0.9f},
                {400, 400, 0}, alpha);
}

// Order matters here: the message box is handed raw pointers to the data file, input and sound
// manager, so those three must exist before its Create call.
int CGameApp::OneTimeInit() {
  dataFile = std::make_unique<CDataFile>(1);
  // The services' results are not examined: without devices or sound the game runs on.
  input = std::make_unique<CInput>(actionMapGuid);
  input->Create(nullptr, window, title, kActionTable, sizeof kActionTable);
  keyConfigDrawer = std::make_unique<CKeyConfigDrawer>(device);
  input->SetConfigView(keyConfigDrawer.get());
  soundManager = std::make_unique<CSoundManager>();
  soundManager->Init(audio.get());
  midiPlayer = std::make_unique<CMidiPlayer>();
  midiPlayer->Init(window, "GameData\\Music\\MIDI\\");
  InitTextureCache("GameData\\Texture\\");
  SetMeshTextureLoader(LoadTextureFile);
  // Must come before LoadCharaTextureMaster below, which registers its aliases on this box and
  // drops them when the box is null.
  g_msgBox = new CMsgBox;
  g_msgBox->Create(dataFile.get(), input.get(), actionState, soundManager.get(), "ＭＳ Ｐゴシック", 12,
                   TextStyle::Bold);
  mouseCursor = std::make_unique<CScreenQuad>();
  mouseCursor->Init();
  // The masters first: the initial game and the save slots copy master parts by name.
  if (!LoadPartsMaster() || !LoadCombinationMaster() || !LoadSaveRecords() || !LoadCharaTextureMaster())
    return E_FAIL;
  return 0;
}

int CGameApp::InitDeviceObjects() {
  sceneStep = 0;
  std::memset(sceneScratch, 0, sizeof sceneScratch);
  // Clears the press that may have caused the scene change, so the rest of the running update
  // cannot act on it; the next Poll fills the array again.
  std::memset(actionState, 0, sizeof actionState);
  CreateTextureCacheBuffers(device);
  mouseCursor->LoadTexture("MouseCursor1.tga");
  mouseCursor->Place(100, 100, 0.9f, 32, 48, 0, 255, 0);
  if (g_msgBox) g_msgBox->InitDeviceObjects(device);
  SetupModelSystem(device);
  LoadExplosionMeshes("Bakuhatu1.x");
  RegisterBattleSounds(soundManager.get());
  LoadBattleResources(device);
  // Appends without clearing, so DeleteDeviceObjects must have emptied sceneFonts first; a second
  // run in a row would leave 20 fonts instead of 10.
  for (int i = 0; i < kSceneTimerCount; ++i) {
    sceneTimers[i].Start();
    sceneFonts.push_back(std::make_unique<CTextFont>("ＭＳ ゴシック", 16, TextStyle::Bold));
    sceneFonts.back()->OneTimeInit();
  }
  if (soundManager) {
    soundManager->SetMasterVolume(1000);
    // A new scene starts at volume 0, from which StepVolumeFade can count up.
    soundManager->SetVolume(0);
  }
  overlayQuad = std::make_unique<CScreenQuad>();
  overlayQuad->Init();
  numberDisplay = std::make_unique<CNumberDisplay>();
  numberDisplay->Init();
  // The scene's own hook comes last so that it can already use the shared fonts, overlay, sounds
  // and caches.
  return CallScene(*this, SceneHook::Init);
}

// Dereferences the overlay and number display unchecked, so InitDeviceObjects must have run before
// it.
int CGameApp::RestoreDeviceObjects() {
  for (auto& font : sceneFonts) font->InitDeviceObjects(device);
  overlayQuad->LoadTexture("Nothing");
  numberDisplay->LoadTexture("Number1.tga");
  device->SetLight(0, light);
  device->EnableLight(0, true);
  return CallScene(*this, SceneHook::Restore);
}

// Resets the shared look first, so whatever the scene's start hook sets afterwards stays in force.
int CGameApp::StartScene() {
  overlayQuad->Place(0, 0, 1.0f, 100, 50, 0, 0, 0);
  if (g_msgBox) {
    LayOutMsgBox(*g_msgBox);
    g_msgBox->SetAlphaAll(255);
  }
  numberDisplay->SetColor(0, 0, 255, 0);
  ApplyDefaultStateBlock();
  return CallScene(*this, SceneHook::Start);
}

int CGameApp::UpdateFrame() {
  // Polled before the scene's update, so the scene reads this frame's controls and not those of
  // the last one.
  if (input) input->Poll(actionState, active);
  return CallScene(*this, SceneHook::Update);
}

int CGameApp::RenderScene() { return CallScene(*this, SceneHook::Render); }

// The null checks let this run while the overlay and number display are absent, as they are after
// DeleteDeviceObjects.
int CGameApp::InvalidateDeviceObjects() {
  for (auto& font : sceneFonts) {
    if (font) font->InvalidateDeviceObjects();
  }
  if (overlayQuad) overlayQuad->InvalidateDeviceObjects();
  if (numberDisplay) numberDisplay->InvalidateDeviceObjects();
  return CallScene(*this, SceneHook::Invalidate);
}

// The shared fonts, overlay and number display are already gone when the scene's delete hook runs,
// so that hook must not use them.
int CGameApp::DeleteDeviceObjects() {
  sceneFonts.clear();
  overlayQuad.reset();
  numberDisplay.reset();
  // The result is kept, not returned at once, because the shared sounds, meshes and textures still
  // have to be released after the scene's own objects.
  int hr = CallScene(*this, SceneHook::Delete);
  if (soundManager) soundManager->UnloadAll();
  if (g_msgBox) g_msgBox->DeleteDeviceObjects();
  if (mouseCursor) mouseCursor->InvalidateDeviceObjects();
  if (keyConfigDrawer) keyConfigDrawer->ReleaseFonts();
  ReleaseBattleResources();
  ReleaseExplosionMeshes();
  ReleaseMeshCache();
  ReleaseTextureCache();
  return hr;
}

int CGameApp::OneTimeCleanup() {
  CD3D8Application::OneTimeCleanup();
  // Drops the parts but leaves the price keys in place with empty pointers; the by-name maps are
  // cleared completely.
  for (PartsByPrice& parts : masterByPrice)
    for (auto& entry : parts) entry.second.reset();
  for (PartsByName& parts : masterByName) parts.clear();
  for (GameRecord& record : slotRecords) record.Release();
  if (g_msgBox) g_msgBox->DeleteParts();
  // Deleted before the sound manager, input and data file, whose raw pointers it received in
  // OneTimeInit.
  delete g_msgBox;
  g_msgBox = nullptr;
  mouseCursor.reset();
  if (midiPlayer) midiPlayer->Release();
  midiPlayer.reset();
  // The tanks, shots and explosions keep the sound manager for every scene; it goes now.
  RegisterBattleSounds(nullptr);
  if (soundManager) soundManager->ReleaseAudioPaths();
  soundManager.reset();
  ForgetTextureDevice();
  if (input) input->Release();
  input.reset();
  // Goes after the input object, which was given a raw pointer to it by SetConfigView.
  keyConfigDrawer.reset();
  dataFile.reset();
  return 0;
}

int64_t CGameApp::HandleMessage(const plat::WindowEvent& event) {
  // The end of the scene's MIDI piece: play it again, for the open device only.
  if (event.type == plat::WindowEventType::MidiDone && midiPlayer &&
      midiPlayer->IsDevice(static_cast<int>(event.code)))
    midiPlayer->Replay();
  return CD3D8Application::HandleMessage(event);
}

// When this returns, the old scene's objects are gone and sceneStep belongs to the new scene, so a
// calling scene method should leave without touching either.
void CGameApp::ChangeScene(int next, bool stopMusic) {
  if (stopMusic && midiPlayer) midiPlayer->Stop();
  InvalidateDeviceObjects();
  DeleteDeviceObjects();
  // Switched between the two halves: going from Title (0) to TownMap (1), the invalidate and
  // delete hooks above still reach Title, and the three set-up hooks below reach TownMap.
  sceneId = next;
  InitDeviceObjects();
  RestoreDeviceObjects();
  StartScene();
}
