// The one game object: every scene is a set of its methods, every piece of game state one of
// its fields. The seven device and frame hooks do the work all scenes share and then call the
// current scene's method of the same hook.
#pragma once
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/D3D8Application.h"
#include "app/SceneRoles.h"
#include "data/DataFile.h"
#include "data/GameRecord.h"
#include "engine/Input.h"
#include "engine/Timer.h"
#include "platform/Math.h"

class CTextFont;
class CScreenQuad;
class CNumberDisplay;
class CSoundManager;
class CMidiPlayer;
class CKeyConfigDrawer;
class CTank;
struct BattleObjects;
struct TitleObjects;
struct TownMapObjects;
struct SaveMenuObjects;
struct StoryObjects;
struct PartBench;
struct GarageObjects;
struct StorySceneSetup;
struct GridLayout;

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
// The number of scenes: the scene table (app/SceneTable.cpp) holds one row per id.
constexpr int kSceneCount = SceneId::Ending + 1;

// The text of the title's row for save slot `slot` (1-3) holding a valid record.
std::string TitleSlotRowText(int slot, const GameRecord& record);

class CMsgBox;
// The action table the game gives the input (twelve rows).
std::span<const InputAction> GameActionTable();
// Lays the message box out as every scene start does, with the layout alpha given.
void LayOutMsgBox(CMsgBox& box, int alpha = 255);

constexpr int kActionStateCount = 255;
constexpr int kSceneTimerCount = 10;
constexpr int kSceneScratchCount = 10;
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
  // Makes the live record's first unit with the sortie flag (in pilot-name order) its sortie
  // unit; E_FAIL, and the sortie unit left as it was, when no unit has the flag.
  int SelectSortieUnit();
  int SlideOverlay(const float start[3], const float target[3], float factor);
  int StepVolumeFade(int target, FadeDirection direction, int step);
  const plat::Viewport* GetViewport() const { return &viewport; }
  // Moves the overlay image (the slide's one effect).
  void SetOverlayPosition(const float position[3]);
  // The overlay slide's progress: one slide at a time in the whole game. Phase 0: ready to
  // start; 1: sliding; 2: arrived (the next call ends the slide).
  float slideCurrent[3] = {};
  float slideTarget[3] = {};
  float slideDelta[3] = {};
  int slidePhase = 0;

  // The scenes' fades (app/SceneFade.h): 1 while fading, 0 once the target is set.
  int TitleFade(int target, FadeDirection direction, int step);
  int TownMapFade(int target, FadeDirection direction, int step);
  int PrologueFade(int target, FadeDirection direction, int step);
  int EndingFade(int target, FadeDirection direction, int step);

  // The story scene that the prologue and the ending are (scenes/StoryScene.h).
  int StoryInitDeviceObjects();
  int StoryRestoreDeviceObjects();
  int StoryStartScene(const StorySceneSetup& setup);
  int StoryUpdateFrame(const StorySceneSetup& setup);
  int StoryRenderScene(const StorySceneSetup& setup);
  int StoryInvalidateDeviceObjects();
  int StoryDeleteDeviceObjects();
  int StoryFade(int target, FadeDirection direction, int step);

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

  // The game object owns every object behind its fields: a null field means the object is
  // absent. What a failed start-up or scene set-up leaves behind goes with the game object.

  // ---- Objects of every scene: made by every InitDeviceObjects, freed by every DeleteDeviceObjects ----
  // Ten fonts ("ＭＳ ゴシック" 16, bold), the overlay image and the money display.
  std::vector<std::unique_ptr<CTextFont>> sceneFonts;
  std::unique_ptr<CScreenQuad> overlayQuad;
  // The player's money (SetMoney, AddMoney); it outlives every scene.
  int money = 0;
  std::unique_ptr<CNumberDisplay> numberDisplay;
  // The mouse cursor: made by OneTimeInit, placed again by every InitDeviceObjects.
  std::unique_ptr<CScreenQuad> mouseCursor;
  // The controls by ActionIndex, polled at every update; zeroed by every scene set-up.
  int actionState[kActionStateCount] = {};

  // ---- Services and game data: made by OneTimeInit, freed by OneTimeCleanup ----
  // (The message box is g_msgBox, made and freed with them.)
  // Word-file reader and writer of the game, enciphered.
  std::unique_ptr<CDataFile> dataFile;
  std::unique_ptr<CInput> input;
  std::unique_ptr<CSoundManager> soundManager;
  std::unique_ptr<CMidiPlayer> midiPlayer;
  // Draws the key configuration screen for the input object.
  std::unique_ptr<CKeyConfigDrawer> keyConfigDrawer;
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

  // Readers return 1 when read and 0 when the file cannot be read (LoadStageFile also
  // E_FAIL for a missing part combination); WriteSaveFile returns 1, or 0 when the file
  // could not be written.
  int LoadPartsMaster();
  int LoadCombinationMaster();
  int LoadSaveRecords();
  int WriteSaveFile(std::string path);
  int LoadStageFile(std::string path);
  int LoadMapItemMaster(std::map<int, MapItemRecord>& items);
  int LoadCharaTextureMaster();

  // ---- Scene objects: one section per scene ----
  // A scene makes its objects in its InitDeviceObjects hook and resets them in its
  // DeleteDeviceObjects hook; whatever a scene leaves is freed with the game object.

  // -- Title (scenes/TitleScene.cpp) --
  std::unique_ptr<TitleObjects> titleScreen;

  // -- Town map (scenes/TownMapScene.cpp) --
  std::unique_ptr<TownMapObjects> townMap;

  // -- Battle (battle/BattleScene.cpp, battle/BattleUpdate.cpp) --
  // The battle's objects, from a set-up that passed its checks to the battle's teardown;
  // null: no battle is built.
  std::unique_ptr<BattleObjects> battle;
  // Set at every battle start; they keep their values after the battle.
  int timeLeft = 60;
  int battleMoney = 0;  // picked up in this battle, taken back by a loss
  // Set by the stage reader for the battle.
  int stageClearedBefore = 0;
  int openingStorySeen = 0;

  // The battle's fade of every drawable on the stage model's alpha: 1 while fading, 0 once set.
  int BattleFade(int target, FadeDirection direction, int step);
  // The enemy tanks neither exploding nor dead; 1.
  int CountLiveEnemies(int& count);
  // The stage's floor, ceiling and wall rays for the tank, from its previous position, into
  // its position override.
  void BattleStageContact(CTank& tank, plat::Vec3* positionOverride);
  // The first tank with the player flag; null when there is none.
  CTank* BattlePlayerTank() const;
  // Steps of the battle's update (battle/BattleUpdate.cpp).
  void BattleKeepPlayerCurrent(CTank* player);
  void BattleStartStory(const std::string& story, int storyStep, int nextStep);
  void BattleStory(int next, int seen);
  // The fighting step and its parts, in the order it runs them: the controls, the head-up
  // values, the tank moves, the coin pickup, the pair loop, the sky, the clock, the clear
  // test, the damage and the removals.
  void BattleFight(CTank* player);
  void BattleReadControls(CTank& player);
  void BattleShowValues(CTank& player);
  void BattleMoveTanks(CTank& player);
  void BattlePickUpCoins(CTank& player);
  void BattlePairLoop();
  void BattleSkyFollows(CTank& player);
  void BattleRunClock();
  bool BattleCleared() const;
  void BattleDamageAndRemovals();
  void BattleRemoveTank(size_t index);
  void BattleWriteClear();

  // -- Save menu (scenes/SaveMenuScene.cpp) --
  // Its table menu (a failed save is told with sceneFonts[0]).
  std::unique_ptr<SaveMenuObjects> saveMenu;
  // The fade of the menu (cursor and the menus' shared frame and text), on the cursor's alpha.
  int SaveMenuFade(int target, FadeDirection direction, int step);
  // The text of slot row `slot` (1-3), which is also the row part of its selection:
  // "DataN:" and the save time's text (line feed kept) when the record is valid, else
  // "DataN:None".
  static std::string SaveMenuSlotRow(int slot, const GameRecord& record);

  // -- Garage and shops (scenes/GarageScene.cpp, CustomizeShopScene.cpp, PartsShopScene.cpp) --
  // The camera, the part model and views, the button sprite and both button maps with their
  // selections.
  std::unique_ptr<PartBench> partBench;

  // -- Shops only (scenes/ShopScene.cpp, CustomizeShopScene.cpp, PartsShopScene.cpp) --
  // Each shop's kind decision (0 once a kind was chosen and the grid built, else 1), fade
  // (1 while fading, 0 once set) and page about the selected part (nothing without one).
  int CustomizeShopChooseKind();
  int CustomizeShopFade(int target, FadeDirection direction, int step);
  void CustomizeShopShowPartInfo();
  int PartsShopChooseKind();
  int PartsShopFade(int target, FadeDirection direction, int step);
  void PartsShopDescribePart();
  // The skeleton both shops run on, with the shop's points (ShopSetup, scenes/ShopScene.h).
  int ShopInitDeviceObjects();
  int ShopRestoreDeviceObjects();
  int ShopStartScene(const struct ShopSetup& shop);
  int ShopUpdateFrame(const struct ShopSetup& shop);
  int ShopRenderScene();
  int ShopInvalidateDeviceObjects();
  int ShopDeleteDeviceObjects();
  int ShopFade(int target, FadeDirection direction, int step);
  // On decide with a kind button selected: the grid emptied, then for "外に出る" the fade-out
  // (1), for a part kind the grid of that kind's parts of `source` (0); 1 and nothing done
  // otherwise.
  int ShopChooseKind(const PartsByName source[kPartKindCount], bool forSaleOnly, const GridLayout& layout);
  // A page of the shop's own words: its speaker, the text, ".".
  void ShopPage(const struct ShopSetup& shop, const std::string& text);
  void ShopKindKeys();
  void ShopChoosePart(const struct ShopSetup& shop);
  void ShopPriceQuestion(const struct ShopSetup& shop);

  // -- Garage only (scenes/GarageScene.cpp) --
  // The allied tanks and the sortie pilot's tank, and the model they are drawn with.
  std::unique_ptr<GarageObjects> garage;
  // The garage's fade (app/SceneFade.h) on the tank model's alpha: buttons, both models, the
  // message box and the cursor.
  int GarageFade(int target, FadeDirection direction, int step);
  // The equipment change (steps 100-106) and the sortie change (200-202); each does nothing
  // in the other steps.
  void GarageUpdateEquipChange();
  void GarageUpdateSortieChange();
  void GarageRenderEquipChange();
  void GarageRenderSortieChange();
  // The narration pages: the main page naming the sortie pilot, the selected tank's
  // equipment, the sortie question for the selected tank, the selected part's values.
  void GarageShowMainPage();
  void GarageShowTankEquipment();
  void GarageAskSortie();
  void GarageShowPartStats();
  // Step 105's decide: the selected part equipped on the selected tank or exchanged with the
  // pilot who has it; step 201's decide: the selected tank's pilot goes out next.
  void GarageDecideEquipment();
  void GarageDecideSortie();
  // Into the part bench's views: one view per part of the source under its serial, not yet
  // placed; all = 0 leaves out the parts someone has equipped.
  void CopyPartEntries(const PartsByPrice& source, int all);
  // Every unit's model file from the combination of its three parts; a unit whose
  // combination is missing keeps its model file (one line on stderr names it).
  void ResolvePartCombinations(const std::map<std::string, UnitPtr>& units);

  // -- Prologue and ending (scenes/StoryScene.cpp) --
  std::unique_ptr<StoryObjects> story;

  // ---- Scene machine ----
  int sceneId = SceneId::Title;
  int sceneStep = 0;
  int sceneScratch[kSceneScratchCount] = {};
  CTimer sceneTimers[kSceneTimerCount];
};
