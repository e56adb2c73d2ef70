// The message box of the story scripts: speech box with typewriter text, speaker line,
// framed character picture, four standing images over a background, page cursor, the image
// and volume fades, the script interpreter with its string variables, the script menus and
// the script save files. There is one for the whole run, reached through g_msgBox.
#pragma once
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "engine/Timer.h"
#include "platform/Math.h"

namespace plat {
class GfxDevice;
}
class CDataFile;
class CSoundManager;
class CInput;
class CScreenQuad;
class CAnimatedSprite;
class CTextFont;

// What a script step gives besides E_FAIL. Callers act only on a negative value.
namespace ScriptStepResult {
enum : int {
  Page = 0,       // a page was set, or a menu or fade holds the script
  GameEnd = -1,
  Battle = 10000,
  Map = 20000,
};
}

// The common first part of both kinds of menu item (a plain record).
struct ScriptMenuItem {
  plat::Vec3 position{0, 0, 1.0f};
  int alpha = 255;
  int selectedAlpha = 255;
  int normalAlpha = 180;
};

struct ScriptTextItem : ScriptMenuItem {
  plat::Vec3 size{0, 0, 0};
  std::string label;
  std::string target;
  std::string extra;
  int id = 0;
};

struct ScriptButtonItem : ScriptMenuItem {
  plat::Vec3 size{0, 0, 0};
  std::string name;    // the image is the file of the alias name + "ボタン"
  std::string target;
  int id = 0;
};

// One menu of the box. The items are owned; the text menu holds ScriptTextItem, the button
// menu ScriptButtonItem, and each is deleted by the matching Clear.
struct CScriptMenu {
  using ItemMap = std::map<int, ScriptMenuItem*>;

  void Reset();
  void ClearTextItems();
  void ClearButtons();
  bool HasCurrent() const { return current != items.end(); }

  std::string style;
  int columns = 0;
  int rows = 0;
  ItemMap items;
  ItemMap::iterator current = items.end();
};

struct ScriptSaveSlot {
  std::string path;
  std::tm saveTime{};
  int exists = 0;
};

class CMsgBox {
 public:
  CMsgBox();
  ~CMsgBox();
  CMsgBox(const CMsgBox&) = delete;
  CMsgBox& operator=(const CMsgBox&) = delete;

  // ---- Set-up and teardown, from the game object's hooks ----
  int Create(CDataFile* file, CInput* inputDevice, int* actionStateArray, CSoundManager* sound,
             const char* fontFace, int fontHeight, int fontStyle);
  int InitDeviceObjects(plat::GfxDevice* gfxDevice);
  void SetLayout(plat::Vec3 bgPos, plat::Vec3 bgSize, plat::Vec3 framePosition,
                 plat::Vec3 frameSz, plat::Vec3 picturePosition, plat::Vec3 pictureSz,
                 plat::Vec3 boxPosition, plat::Vec3 boxSz, plat::Vec3 leftPos, plat::Vec3 leftSize,
                 plat::Vec3 centerPos, plat::Vec3 centerSize, plat::Vec3 rightPos,
                 plat::Vec3 rightSize, plat::Vec3 wideCenterPos, plat::Vec3 wideCenterSize,
                 int layoutAlpha);
  void DeleteDeviceObjects();
  void DeleteParts();

  // ---- Per frame ----
  int UpdateFrame();
  int Render();

  // ---- Pictures and alpha ----
  // Adds the alias with its texture file (relative to the texture folder); an alias that is
  // already registered keeps its file. Returns 0.
  int RegisterTextureAlias(std::string alias, std::string textureFile);
  int SetCharaPicture(const std::string& alias);
  void SetAlphaAll(int value);
  void AddAlphaAll(int step);

  // ---- Scripts ----
  int StartScriptFile(const std::string& name);
  int StartScriptWords(const std::vector<std::string>& scriptWords, int wrap);
  // No script and no page: the words dropped, nothing running or typing, the text empty
  // (the page cursor goes with it). What a failed start leaves, and what a scene that fades
  // the box in before its first page starts from.
  void ClearPage();
  int LoadScriptFile(const std::string& name);
  int Advance();
  int StepScript();
  int NextWord();
  // The current word; only while the position is before the end of the words.
  const std::string& Word() const { return words[wordPos]; }
  int GetVariable(std::string& out, const std::string& name) const;
  int SetVariable(const std::string& value, const std::string& name);

  // ---- Menus ----
  int ParseTextMenu();
  int ParseButtonMenuInFrame();
  int ParseButtonMenuLeft();

  // ---- Script saves ----
  void SaveScriptState(const std::string& script, const std::string& saveName);
  void LoadScriptState(const std::string& saveName);
  void BuildSlotMenu(const std::string& extra);
  // The slot-menu label of a save time ("データ1：2004年 3月 8日（月）14時 7分").
  static std::string SlotLabel(int slot, const std::tm& time);

  // ---- Parts and services ----
  CDataFile* dataFile = nullptr;
  CSoundManager* soundManager = nullptr;
  CInput* input = nullptr;
  int* actionState = nullptr;
  plat::GfxDevice* device = nullptr;
  CScreenQuad* pictureFrame = nullptr;
  CScreenQuad* picture = nullptr;
  CScreenQuad* box = nullptr;
  CTextFont* mainText = nullptr;
  CTextFont* menuText = nullptr;
  CAnimatedSprite* pageCursor = nullptr;
  CScreenQuad* background = nullptr;
  CScreenQuad* rightImage = nullptr;
  CScreenQuad* leftImage = nullptr;
  CScreenQuad* centerImage = nullptr;
  CScreenQuad* wideCenterImage = nullptr;
  CScreenQuad* buttonImage = nullptr;

  std::map<std::string, std::string> textureAliases;
  std::vector<std::string> words;
  std::map<std::string, std::string> stringVariables;
  std::map<std::string, int> intVariables;
  CScriptMenu buttonMenu;
  CScriptMenu textMenu;
  ScriptSaveSlot saveSlots[3];
  std::string textRoot;
  std::string pageText;
  unsigned int revealPos = 0;
  std::string nameLine;
  size_t wordPos = 0;
  int revealing = 0;
  int running = 0;
  int buttonMenuOpen = 0;
  int textMenuOpen = 0;
  int loadMode = 0;
  int saveMode = 0;
  int autoWrap = 0;
  int imageFadeOn = 0;
  int imageFadeIn = 1;
  std::vector<CScreenQuad*> fadeImages;
  std::vector<CTextFont*> fadeTexts;
  int volumeFadeOn = 0;
  int volumeFadeIn = 1;
  plat::Vec3 framePos, frameSize;
  plat::Vec3 picturePos, pictureSize;
  plat::Vec3 boxPos, boxSize;
  plat::Vec3 backgroundPos, backgroundSize;
  int alpha = 255;

  // Phases of the two fades (0 start, 1 stepping, 2 finishing) and the image fade's timer.
  int imageFadePhase = 0;
  CTimer imageFadeTimer;
  int volumeFadePhase = 0;

  // Script starts from within a script (goto, Load) nest; past this depth a start fails.
  static constexpr int kMaxScriptStartDepth = 64;
  int scriptStartDepth = 0;

 private:
  void UpdateImageFade();
  void UpdateVolumeFade();
  int ParseMenuBlock(CScriptMenu& menu, bool textItems);
  void LayoutMenu(CScriptMenu& menu, int kind);
  int StartFade(bool fadeIn);
  int ShowAlias(CScreenQuad* image);
  void SetTextWordPage();
  std::string Resolve(const std::string& word) const;
};

// The one message box of the game, made by OneTimeInit and deleted by OneTimeCleanup.
extern CMsgBox* g_msgBox;

// The next script file, relative to the text folder, with its ".Dat".
extern std::string g_nextScriptFile;
void SetNextScriptFile(const std::string& name);
std::string GetNextScriptFile();

// True when a game path built from a script word stays inside its folder: not empty, not
// absolute (no leading separator, no drive), and no ".." component. Shift-JIS aware:
// a second byte 0x5C of a two-byte character is no separator.
bool IsContainedGamePath(const std::string& relative);
