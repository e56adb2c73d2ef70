// The prologue of a new game: the story scene (scenes/StoryScene.h) with the prologue's music
// and script. The message box fades in with the model, and the scene changes to the town map
// in the update that ends the fade-out.
#include "app/GameApp.h"
#include "scenes/StoryScene.h"

namespace {
const StorySceneSetup kPrologue = {
    "Prologue.mid", "Prologue\\Prologue1.Dat",
    /*boxFadesIn=*/true, /*alphaBlendState=*/false, /*leaveNextUpdate=*/false, SceneId::TownMap};
}  // namespace

int CGameApp::PrologueInitDeviceObjects() { return StoryInitDeviceObjects(); }
int CGameApp::PrologueRestoreDeviceObjects() { return StoryRestoreDeviceObjects(); }
int CGameApp::PrologueStartScene() { return StoryStartScene(kPrologue); }
int CGameApp::PrologueFade(int target, FadeDirection direction, int step) { return StoryFade(target, direction, step); }
int CGameApp::PrologueUpdateFrame() { return StoryUpdateFrame(kPrologue); }
int CGameApp::PrologueRenderScene() { return StoryRenderScene(kPrologue); }
int CGameApp::PrologueInvalidateDeviceObjects() { return StoryInvalidateDeviceObjects(); }
int CGameApp::PrologueDeleteDeviceObjects() { return StoryDeleteDeviceObjects(); }
