// The one game object: every scene is a set of its methods, every piece of game state one of
// its fields. The seven device and frame hooks do the work all scenes share and then call the
// current scene's method of the same hook.
#pragma once
#include <string>
#include <vector>

#include "app/D3D8Application.h"
#include "engine/Timer.h"

class CTextFont;
class CScreenQuad;
class CNumberDisplay;
class CCamera;

enum SceneId : int {
  Title = 0,
  TownMap = 1,
  Battle = 2,
  SaveMenu = 3,
  Garage = 4,
  CustomizeShop = 5,
  PartsShop = 6,
  Prologue = 7,
  Ending = 8,
};

// Entries of CGameApp::actionState that the scenes read.
namespace ActionIndex {
enum : int {
  TurnLeft = 3,
  TurnRight = 4,
  Forward = 5,
  Back = 6,
  Decide = 7,
  Cancel = 8,
  Homing = 9,
  KeyConfig = 10,
};
}

// The action map's application values.
enum class ActionId : int {
  TurnAxis = 1,
  MoveAxis = 2,
  KeyLeft = 3,
  KeyRight = 4,
  KeyUp = 5,
  KeyDown = 6,
  DecideButton = 7,
  CancelButton = 8,
  HomingButton = 9,
  DecideKey = 14,
  CancelKey = 15,
  HomingKey = 16,
};

constexpr int kActionStateCount = 255;
constexpr int kSceneTimerCount = 10;
constexpr int kSceneFontCount = 10;
constexpr int kMoneyLimit = 1000000;

class CGameApp : public CD3D8Application {
 public:
  CGameApp();
  ~CGameApp() override;

  int OneTimeInit() override;
  int InitDeviceObjects() override;
  int RestoreDeviceObjects() override;
  int StartScene() override;
  int UpdateFrame() override;
  int RenderScene() override;
  int InvalidateDeviceObjects() override;
  int DeleteDeviceObjects() override;
  int OneTimeCleanup() override;
  int64_t HandleMessage(const plat::WindowEvent& event) override;

  // The scene change: tears the current scene down and sets up `next` in the middle of an
  // update. `stopMusic` is false for the save menu, which plays none.
  void ChangeScene(int next, bool stopMusic = true);

  // Services for the scenes.
  void SetMoney(int amount) { money = amount; }
  int GetMoney() const { return money; }
  void AddMoney(int amount);
  int SlideOverlay(const float start[3], const float target[3], float factor);
  int StepVolumeFade(int target, int up, int step);
  const plat::Viewport* GetViewport() const { return &viewport; }
  // Moves the overlay image (the slide's one effect).
  void SetOverlayPosition(const float position[3]);

#define TP_SCENE_METHODS(Scene)      \
  int Scene##InitDeviceObjects();    \
  int Scene##RestoreDeviceObjects(); \
  int Scene##StartScene();           \
  int Scene##UpdateFrame();          \
  int Scene##RenderScene();          \
  int Scene##InvalidateDeviceObjects(); \
  int Scene##DeleteDeviceObjects();
  TP_SCENE_METHODS(Title)
  TP_SCENE_METHODS(TownMap)
  TP_SCENE_METHODS(Battle)
  TP_SCENE_METHODS(SaveMenu)
  TP_SCENE_METHODS(Garage)
  TP_SCENE_METHODS(CustomizeShop)
  TP_SCENE_METHODS(PartsShop)
  TP_SCENE_METHODS(Prologue)
  TP_SCENE_METHODS(Ending)
#undef TP_SCENE_METHODS

  // ---- Shared scene objects ----
  std::vector<CTextFont*> sceneFonts;
  CScreenQuad* overlayQuad = nullptr;
  int money = 0;
  CNumberDisplay* numberDisplay = nullptr;
  CScreenQuad* mouseCursor = nullptr;
  int actionState[kActionStateCount] = {};

  // ---- Game data ----

  // ---- Scene objects ----
  CCamera* sceneCamera = nullptr;

  // ---- Scene machine ----
  int sceneId = SceneId::Title;
  int sceneStep = 0;
  int sceneScratch[10] = {};
  CTimer sceneTimers[kSceneTimerCount];
};
