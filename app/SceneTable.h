// What the game object asks of the one file that knows every scene (app/SceneTable.cpp): the
// scene's method of a hook, and the battle-wide resources every set-up loads and every
// teardown lets go of (the tanks' sounds and lock-on images).
#pragma once

class CGameApp;
class CSoundManager;
namespace plat {
class GfxDevice;
}

// The seven hooks of a scene.
enum class SceneHook : int { Init, Restore, Start, Update, Render, Invalidate, Delete };

// Calls the current scene's method of the hook; E_FAIL for a scene id out of range.
int CallScene(CGameApp& app, SceneHook hook);

// The tanks' sounds (null: none from now on) and the lock-on images.
void RegisterBattleSounds(CSoundManager* sounds);
void LoadBattleResources(plat::GfxDevice* device);
void ReleaseBattleResources();
