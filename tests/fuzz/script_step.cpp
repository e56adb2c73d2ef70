// Runs arbitrary scripts through the message box: a word list made from the input (command
// words picked by small bytes, other bytes as words of their own), and the same bytes as an
// enciphered script file that may start itself. Neither may crash, hang or read out of bounds:
// every step call is bounded, and so is the number of updates here.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "data/DataFile.h"
#include "data/LineCipher.h"
#include "engine/SoundManager.h"
#include "engine/TexturedObject.h"
#include "platform/Clock.h"
#include "script/MsgBox.h"

namespace {

const char* const kVocabulary[] = {
    "Battle", "Map", "NextScriptFile", "GameEnd", "FadeIn", "FadeOut", "MIDILoad", "SELoad",
    "MIDIPlay", "SEPlay", "TexLoad", "TexUnload", "SaveMenu", "LoadMenu", "Save", "Load",
    "FontMenu", "ButtonMenu", "Texture", "$a", "$b", "=", "goto", "string", "BG", "Right",
    "Center", "WideCenter", "Left", "Clear", ".", "{", "}", "フォーマット", "メニューアイテム",
    "InsideSerifuFrame", "All", "Volume", "Images", "F", "s", "a：", "＊：", "ナレーション：",
    "1", "0", "-3", "2", "Nothing", "/*", "*/", "..\\F", "$セーブデータ1", "x・y", "キーコンフィグ",
};
constexpr size_t kVocabularySize = sizeof kVocabulary / sizeof kVocabulary[0];

std::vector<std::string> WordsOf(const uint8_t* data, size_t size) {
  std::vector<std::string> words;
  std::string raw;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t b = data[i];
    if (b < kVocabularySize) {
      if (!raw.empty()) words.push_back(raw), raw.clear();
      words.push_back(kVocabulary[b]);
    } else if (b == ' ' || b == '\n') {
      if (!raw.empty()) words.push_back(raw), raw.clear();
    } else {
      raw += static_cast<char>(b);
    }
  }
  if (!raw.empty()) words.push_back(raw);
  return words;
}

plat::ManualClock* g_clock = nullptr;

void Run(CMsgBox& box) {
  for (int i = 0; i < 300; ++i) {
    g_clock->Advance(50);  // fades step on the test clock
    box.UpdateFrame();
    if (i % 3 == 0) box.Advance();
    if (i % 7 == 0) box.StepScript();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  CLineCipher::SetTrace(false);
  char folder[] = "/tmp/tpfuzzscriptXXXXXX";
  if (!mkdtemp(folder) || chdir(folder) != 0) std::abort();
  mkdir("GameData", 0755);
  mkdir("GameData/Text", 0755);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plat::ManualClock clock;
  g_clock = &clock;
  static CDataFile dataFile(1);
  static CSoundManager sound;
  static int actionState[255] = {};
  CMsgBox box;
  box.Create(&dataFile, nullptr, actionState, &sound, "ＭＳ Ｐゴシック", 12, 1);
  LayOutMsgBox(box);
  box.RegisterTextureAlias("Nothing", "Nothing");
  box.RegisterTextureAlias("a", "Chara\\A.tga");

  box.StartScriptWords(WordsOf(data, size), size % 2);
  Run(box);

  // The same bytes as the script file F, which the vocabulary's goto F and Load can reach.
  if (FILE* f = std::fopen("GameData/Text/FE.Dat", "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  box.textMenuOpen = box.buttonMenuOpen = 0;
  box.StartScriptFile("F.Dat");
  Run(box);
  return 0;
}
