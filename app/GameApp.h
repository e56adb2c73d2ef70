// The one game object: every scene is a set of its methods, every piece of game state one of
// its fields. The seven device and frame hooks do the work all scenes share and then call the
// current scene's method of the same hook.
#pragma once
#include <map>
#include <span>
#include <string>
#include <vector>

#include "app/D3D8Application.h"
#include "data/DataFile.h"
#include "data/GameRecord.h"
#include "engine/Input.h"
#include "engine/Timer.h"

class CTextFont;
class CScreenQuad;
class CNumberDisplay;
class CCamera;
class CSoundManager;
class CMidiPlayer;
class CKeyConfigDrawer;
class CTableMenu;
class CModel;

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

// Steps of the prologue and the ending (CGameApp::sceneStep).
namespace StoryStep {
enum : int {
  Start = 0,    // timers 0 and 1 started
  FadeIn = 1,   // model and message box fade in
  Script = 2,   // the message box runs; decide advances the script until it ends
  FadeOut = 3,  // model and message box fade out
  Leave = 4,    // ending only: the change to the town map
};
}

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

// The text of the title's row for save slot `slot` (1-3) holding a valid record.
std::string TitleSlotRowText(int slot, const GameRecord& record);

class CMsgBox;
// The action table the game gives the input (twelve rows).
std::span<const InputAction> GameActionTable();
// Lays the message box out as every scene start does, with the layout alpha given.
void LayOutMsgBox(CMsgBox& box, int alpha = 255);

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

  // The fades of the title and the story scenes: 1 while fading, 0 once the target is set.
  int TitleFade(int target, int up, int step);
  int PrologueFade(int target, int up, int step);
  int EndingFade(int target, int up, int step);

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
  // Word-file reader and writer of the game, enciphered (made by OneTimeInit).
  CDataFile* dataFile = nullptr;
  CInput* input = nullptr;
  CSoundManager* soundManager = nullptr;
  CMidiPlayer* midiPlayer = nullptr;
  // Draws the key configuration screen for the input object.
  CKeyConfigDrawer* keyConfigDrawer = nullptr;
  // The parts master by kind: the by-price maps and the by-name index of the same parts.
  PartsByPrice masterByPrice[kPartKindCount];
  PartsByName masterByName[kPartKindCount];
  // Part combination -> tank model file.
  ComboTable comboTable;
  // 0: the initial game; 1-3: the save slots; and their files.
  GameRecord slotRecords[4];
  std::string savePaths[4] = {"GameData\\Save\\InitData.Dat", "GameData\\Save\\SaveData1.Dat",
                              "GameData\\Save\\SaveData2.Dat", "GameData\\Save\\SaveData3.Dat"};
  // The game being played.
  GameRecord liveRecord;
  // The stage of the current or last battle, and the stage file the next battle reads.
  StageInfo stageInfo;
  std::string stageFileName;
  std::string partsMasterPath = "GameData\\Data\\PartsMaster.Dat";
  std::string comboMasterPath = "GameData\\Data\\CombinationPartsMaster.Dat";
  std::string charaTextureMasterPath = "GameData\\Data\\MsgBoxCharaTexMaster.Dat";
  std::string mapItemMasterPath = "GameData\\Data\\MapItemDataMaster.Dat";
  // The places of the town map by tab stop.
  std::map<int, MapItemRecord> mapItems;
  // Set by the stage reader for the battle.
  int stageClearedBefore = 0;
  int openingStorySeen = 0;

  // Readers return 1 when read and 0 when the file cannot be read (LoadStageFile also
  // E_FAIL for a missing part combination); WriteSaveFile returns 1, or 0 when the file
  // could not be written.
  int LoadPartsMaster();
  int LoadCombinationMaster();
  int LoadSaveRecords();
  int WriteSaveFile(std::string path);
  int LoadStageFile(std::string path);
  int LoadMapItemMaster();
  int LoadCharaTextureMaster();

  // ---- Scene objects ----
  CCamera* sceneCamera = nullptr;
  // The menus of the current scene (the title's is element 0); the scene owns them.
  std::vector<CTableMenu*> sceneMenus;
  // The title.
  CScreenQuad* titlePicture = nullptr;
  CTextFont* titlePrompt = nullptr;
  // The turning player model of the prologue and the ending.
  CModel* storyModel = nullptr;

  // ---- Scene machine ----
  int sceneId = SceneId::Title;
  int sceneStep = 0;
  int sceneScratch[10] = {};
  CTimer sceneTimers[kSceneTimerCount];
};
