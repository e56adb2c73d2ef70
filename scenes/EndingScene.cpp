// The ending, after the last stage: the story scene (scenes/StoryScene.h) with the ending's
// music and script. The message box is opaque from the first frame while the model fades in,
// drawing applies the alpha-blending state block first, and the change to the town map comes
// one update after the fade-out.
#include "app/GameApp.h"
#include "scenes/StoryScene.h"

namespace {
const StorySceneSetup kEnding = {
    "Ending.mid", "Ending\\Ending1.Dat",
    /*boxFadesIn=*/false, /*alphaBlendState=*/true, /*leaveNextUpdate=*/true, SceneId::TownMap};
}  // namespace

int CGameApp::EndingInitDeviceObjects() { return StoryInitDeviceObjects(); }
int CGameApp::EndingRestoreDeviceObjects() { return StoryRestoreDeviceObjects(); }
int CGameApp::EndingStartScene() { return StoryStartScene(kEnding); }
int CGameApp::EndingFade(int target, FadeDirection direction, int step) { return StoryFade(target, direction, step); }
int CGameApp::EndingUpdateFrame() { return StoryUpdateFrame(kEnding); }
int CGameApp::EndingRenderScene() { return StoryRenderScene(kEnding); }
int CGameApp::EndingInvalidateDeviceObjects() { return StoryInvalidateDeviceObjects(); }
int CGameApp::EndingDeleteDeviceObjects() { return StoryDeleteDeviceObjects(); }
