// The script interpreter: one step runs command words until a page is set, a menu opens, a
// fade starts, another script starts, or the script ends.
#include "data/DataFile.h"
#include "engine/Input.h"
#include "engine/SoundManager.h"
#include "engine/TextFont.h"
#include "engine/TextureCache.h"
#include "engine/TexturedObject.h"
#include "platform/Result.h"
#include "script/MsgBox.h"

namespace {

// Removes the first occurrence of `part` from `word` (byte-wise).
void EraseFirst(std::string& word, const std::string& part) {
  // Both strings are matched as bytes, so a multi-byte mark such as "：" is removed whole. A word
  // without the mark stays as it is.
  const size_t at = word.find(part);
  if (at != std::string::npos) word.erase(at, part.size());
}

}  // namespace

// ---- Starting scripts ------------------------------------------------------------------------

int CMsgBox::LoadScriptFile(const std::string& name) {
  // The old words go before the read, so a failed load can't leave the previous script to be
  // stepped. On failure ClearPage also stops the box.
  words.clear();
  wordPos = 0;
  if (mainText) mainText->SetText("");
  // The containment check sees the bare name, before textRoot is put in front, and runs before any
  // read. A null dataFile, a refused name and a negative read result all end in the same failed
  // load.
  const bool read = dataFile && IsContainedGamePath(name) &&
                    dataFile->ReadWords(textRoot + name, &words) >= 0;
  if (!read) {
    ClearPage();
    return E_FAIL;
  }
  wordPos = 0;
  revealPos = 0;
  running = 1;
  autoWrap = 1;
  return 0;
}

void CMsgBox::ClearPage() {
  words.clear();
  wordPos = 0;
  running = 0;
  // The typewriter stops with the script: a page left typing by the script before would
  // otherwise keep Advance waiting for good.
  revealing = 0;
  if (mainText) mainText->SetText("");
}

int CMsgBox::StartScriptFile(const std::string& name) {
  // goto and Load start scripts from inside a step; a chain of scripts that keep starting
  // each other ends here with a failed start instead of growing the stack without bound.
  if (scriptStartDepth >= kMaxScriptStartDepth) {
    ClearPage();
    return E_FAIL;
  }
  // Counts the starts that are nested at this moment, not the starts in total: the destructor
  // lowers the depth on every way out, early returns included.
  struct DepthGuard {
    int& depth;
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
  } guard(scriptStartDepth);
  int hr = LoadScriptFile(name);
  if (hr < 0) return hr;
  // The first step runs here, and its non-negative results all become 0. A step that runs out of
  // words counts as a failure too, so a script made only of commands can return E_FAIL after doing
  // its work.
  hr = StepScript();
  if (hr < 0) return hr;
  return 0;
}

// Unlike a file script, the caller chooses the wrapping here. The result of the first step is
// dropped, so the return value is 0 even for an empty word list.
int CMsgBox::StartScriptWords(const std::vector<std::string>& scriptWords, int wrap) {
  words.clear();
  if (mainText) mainText->SetText("");
  words = scriptWords;
  wordPos = 0;
  revealPos = 0;
  running = 1;
  autoWrap = wrap;
  StepScript();
  return 0;
}

int CMsgBox::Advance() {
  if (revealing == 1) return 0;
  return StepScript();
}

// Stepping off the last word is the failure: with 3 words, a call at position 2 moves to 3, clears
// running and returns E_FAIL. Further calls stay at 3 and fail again.
int CMsgBox::NextWord() {
  if (wordPos < words.size()) ++wordPos;
  if (wordPos >= words.size()) {
    running = 0;
    return E_FAIL;
  }
  return 0;
}

// ---- Variables -------------------------------------------------------------------------------

int CMsgBox::GetVariable(std::string& out, const std::string& name) const {
  // An unknown name leaves out untouched. SetVariable and Resolve rely on this: they fill it with
  // the literal word first and keep that when no variable matches.
  auto it = stringVariables.find(name);
  if (it == stringVariables.end()) return 0;
  out = it->second;
  return 1;
}

// Assigns only to a variable that already exists. The value is looked up one level deep: with $a
// holding "x", assigning "$a" to $b stores "x", while assigning "y" stores "y" itself.
int CMsgBox::SetVariable(const std::string& value, const std::string& name) {
  auto it = stringVariables.find(name);
  if (it == stringVariables.end()) return 0;
  std::string resolved = value;
  GetVariable(resolved, value);
  it->second = resolved;
  return 1;
}

std::string CMsgBox::Resolve(const std::string& word) const {
  std::string value = word;
  GetVariable(value, word);
  return value;
}

// ---- The step --------------------------------------------------------------------------------

int CMsgBox::ShowAlias(CScreenQuad* image) {
  auto it = textureAliases.find(Word());
  if (it == textureAliases.end()) return E_FAIL;
  // A refused path shows "Nothing" and still counts as success; only an unregistered alias fails.
  if (image) image->SetTexture(IsContainedGamePath(it->second) ? it->second : "Nothing");
  return 0;
}

int CMsgBox::StartFade(bool fadeIn) {
  const std::string& target = Word();
  // Volume has its own pair of flags and leaves the image lists alone. Any other word raises the
  // image fade, and a word that matches no name below does so with both lists empty.
  if (target == "Volume") {
    volumeFadeOn = 1;
    volumeFadeIn = fadeIn ? 1 : 0;
  } else {
    imageFadeOn = 1;
    imageFadeIn = fadeIn ? 1 : 0;
    fadeImages.clear();
    fadeTexts.clear();
    if (target == "Right") {
      fadeImages = {rightImage};
    } else if (target == "Center") {
      fadeImages = {centerImage};
    } else if (target == "Left") {
      fadeImages = {leftImage};
    } else if (target == "Images") {
      fadeImages = {rightImage, centerImage, leftImage, wideCenterImage, background};
    } else if (target == "All") {
      fadeImages = {rightImage, centerImage, leftImage,  wideCenterImage,
                    background, pictureFrame, picture, box};
      fadeTexts = {mainText};
    }
    // A box without parts has nothing to fade.
    for (CScreenQuad* q : fadeImages)
      if (!q) fadeImages.clear(), fadeTexts.clear();
    if (!mainText) fadeTexts.clear();
  }
  // The result is ignored on purpose of order: the fade flag is already up, so a fade that is the
  // script's last command still starts.
  NextWord();
  return 0;
}

int CMsgBox::StepScript() {
  // An open menu or a running fade holds the script at its current word, and the step reports 0
  // without reading anything.
  if (buttonMenuOpen || textMenuOpen || imageFadeOn || volumeFadeOn) return 0;
  if (wordPos >= words.size()) {
    running = 0;
    return E_FAIL;
  }

// Moves one word on, ending the step when the words run out.
#define TP_NEXT()                      \
  do {                                 \
    if (NextWord() < 0) return E_FAIL; \
  } while (0)

  // Each branch that handles a command leaves the position on the following word and sets
  // consumed. That word is then tried against the branches further down in the same pass, and
  // against the earlier ones in the next pass. Only a pass in which nothing matched ends the loop,
  // and the word is then page text.
  for (;;) {
    bool consumed = false;
    // The position stays on the word, so the next step reports the same result again. This matters
    // after goto, which drops the result of the new script's first step.
    if (Word() == "Battle") return ScriptStepResult::Battle;
    if (Word() == "Map") return ScriptStepResult::Map;
    if (Word() == "NextScriptFile") {
      TP_NEXT();
      SetNextScriptFile(Word());
      // The command has taken effect before this move, so it also works as the script's last
      // command, although the step then returns E_FAIL.
      TP_NEXT();
      consumed = true;
    }
    if (Word() == "キーコンフィグ") {
      if (input) input->ConfigureDevices();
      if (actionState) actionState[ActionIndex::Decide] = 0;
      TP_NEXT();
      consumed = true;
    }
    if (Word() == "GameEnd") {
      running = 0;
      return ScriptStepResult::GameEnd;
    }
    if (Word() == "FadeIn") {
      TP_NEXT();
      return StartFade(true);
    }
    if (Word() == "FadeOut") {
      TP_NEXT();
      return StartFade(false);
    }
    if (Word() == "MIDILoad") {
      TP_NEXT();
      // The file word comes first and the sound's name second, so the file is copied before the
      // position moves on.
      const std::string file = Word();
      TP_NEXT();
      if (soundManager) {
        // The name is unloaded even when the new path is then refused.
        soundManager->Unload(Word());
        if (IsContainedGamePath(file)) soundManager->Load(file, Word(), 0, 1, 1, 0);
      }
      TP_NEXT();
      consumed = true;
    }
    if (Word() == "SELoad") {
      TP_NEXT();
      const std::string file = Word();
      TP_NEXT();
      if (soundManager && IsContainedGamePath(file)) soundManager->Load(file, Word(), 1, 0, 0, 0);
      TP_NEXT();
      consumed = true;
    }
    if (Word() == "MIDIPlay" || Word() == "SEPlay") {
      TP_NEXT();
      if (soundManager) soundManager->Play(Word());
      TP_NEXT();
      consumed = true;
    }
    if (Word() == "TexLoad") {
      TP_NEXT();
      auto it = textureAliases.find(Word());
      if (it == textureAliases.end()) return E_FAIL;
      // Releasing the texture takes it from every drawable that shows it.
      ::ReleaseTexture(it->second);
      if (IsContainedGamePath(it->second)) ::LoadTexture(it->second);
      TP_NEXT();
      consumed = true;
    }
    if (Word() == "TexUnload") {
      TP_NEXT();
      auto it = textureAliases.find(Word());
      if (it == textureAliases.end()) return E_FAIL;
      ::ReleaseTexture(it->second);
      TP_NEXT();
      consumed = true;
    }
    if (Word() == "SaveMenu") {
      TP_NEXT();
      saveMode = 1;
      // Open menus are checked only at the top of a step, so this step carries on with the words
      // after the command, and the next one waits.
      textMenuOpen = 1;
      BuildSlotMenu(Word());
      TP_NEXT();
      consumed = true;
    }
    if (Word() == "LoadMenu") {
      loadMode = 1;
      textMenuOpen = 1;
      BuildSlotMenu("");
      // The position stays on LoadMenu, so stepping these words again once the menu is closed
      // opens it again.
      return E_FAIL;
    }
    if (Word() == "Save" || Word() == "save") {
      TP_NEXT();
      const std::string script = Word();
      TP_NEXT();
      SaveScriptState(script, Word());
      TP_NEXT();
      consumed = true;
    }
    if (Word() == "Load" || Word() == "load") {
      TP_NEXT();
      LoadScriptState(Word());
      // The started script has replaced the words and run its first step by now, so this step must
      // return rather than go on with its loop.
      return StartScriptFile(GetNextScriptFile());
    }
    for (int kind = 0; kind < 2; ++kind) {
      const bool fontMenu = kind == 0;
      if (Word() != (fontMenu ? "FontMenu" : "ButtonMenu")) continue;
      CScriptMenu& menu = fontMenu ? textMenu : buttonMenu;
      if (fontMenu) menu.ClearTextItems();
      else menu.ClearButtons();
      menu.Reset();
      TP_NEXT();
      // The style word is optional: "ButtonMenu Left {" uses Left, while "ButtonMenu {" gets the
      // in-frame style.
      if (Word() != "{") {
        menu.style = Word();
        TP_NEXT();
      } else {
        menu.style = "InsideSerifuFrame";
      }
      if (Word() == "{") {
        // The loop ends only at "}" or on a negative result, so every parse call must move the
        // position on or fail.
        while (Word() != "}") {
          int hr;
          if (fontMenu) hr = ParseTextMenu();
          else if (menu.style == "Left") hr = ParseButtonMenuLeft();
          else hr = ParseButtonMenuInFrame();  // the in-frame layout also stands for unknown styles
          if (hr < 0) return E_FAIL;
        }
        // A menu is naturally a script's last command: it opens even when its "}" ends
        // the words.
        NextWord();
        (fontMenu ? textMenuOpen : buttonMenuOpen) = 1;
        return ScriptStepResult::Page;
      }
    }
    if (Word() == "Texture" || Word() == "texture") {
      TP_NEXT();
      const std::string alias = Word();
      TP_NEXT();
      RegisterTextureAlias(alias, Word());
      TP_NEXT();
      consumed = true;
    }
    if (!Word().empty() && Word()[0] == '$') {
      const std::string name = Word();
      TP_NEXT();
      if (Word() != "=") return E_FAIL;
      TP_NEXT();
      if (!SetVariable(Word(), name)) return E_FAIL;
      TP_NEXT();
      consumed = true;
    }
    if (Word() == "goto") {
      TP_NEXT();
      std::string target = Word();
      // The "$" is part of the stored name. With $x holding "Town", "goto $x" starts "Town.Dat";
      // an undeclared variable ends the step instead.
      if (!target.empty() && target[0] == '$') {
        std::string value;
        if (!GetVariable(value, target)) return E_FAIL;
        target = value;
      }
      SetNextScriptFile(target + ".Dat");
      StartScriptFile(GetNextScriptFile());
      return ScriptStepResult::Page;
    }
    if (Word() == "string") {
      TP_NEXT();
      const std::string name = Word();
      // The variable is declared even when the words end after it; the step ends then.
      bool more = NextWord() >= 0;
      std::string value;
      if (more && Word() == "=") {
        more = NextWord() >= 0;
        if (more) {
          value = Word();
          more = NextWord() >= 0;
        }
      }
      // The value is stored literally: "string $b = $a" keeps the text "$a", whereas "$b = $a"
      // copies the content of $a. Declaring a name again overwrites it, with an empty value if no
      // "=" follows.
      stringVariables[name] = value;
      if (!more) return E_FAIL;
      consumed = true;
    }
    struct ImageRow {
      const char* upper;
      const char* lower;
      CScreenQuad* image;
    };
    const ImageRow imageRows[] = {{"BG", "bg", background},
                                  {"Right", "right", rightImage},
                                  {"Center", "center", centerImage},
                                  {"WideCenter", nullptr, wideCenterImage},
                                  {"Left", "left", leftImage}};
    for (const ImageRow& row : imageRows) {
      // WideCenter has no lower-case form, so the null must be tested before the comparison.
      if (Word() != row.upper && !(row.lower && Word() == row.lower)) continue;
      TP_NEXT();
      if (ShowAlias(row.image) < 0) return E_FAIL;
      TP_NEXT();
      consumed = true;
    }
    if (Word() == "Clear") {
      TP_NEXT();
      const std::string& target = Word();
      std::vector<CScreenQuad*> cleared;
      // All leaves the background in place. An unknown target clears nothing, but its word is
      // still used up.
      if (target == "Left") cleared = {leftImage};
      else if (target == "Right") cleared = {rightImage};
      else if (target == "Center") cleared = {centerImage};
      else if (target == "WideCenter") cleared = {wideCenterImage};
      else if (target == "All") cleared = {leftImage, centerImage, rightImage, wideCenterImage};
      for (CScreenQuad* q : cleared)
        if (q) q->SetTexture("Nothing");
      TP_NEXT();
      consumed = true;
    }
    if (Word() == ".") {
      pageText.clear();
      revealPos = 0;
      TP_NEXT();
      consumed = true;
    }
    if (!consumed) break;
  }

  // A text word, with an optional speaker word in front.
  if (Word().find("：") != std::string::npos) {
    std::string speaker = Word();
    // The star hides the speaker's name but not the picture: "＊ケン：" shows the picture registered
    // as "ケン" under the name "？？？：". Without such an alias the picture stays unchanged.
    if (speaker.find("＊") != std::string::npos) {
      EraseFirst(speaker, "＊");
      EraseFirst(speaker, "：");
      auto it = textureAliases.find(speaker);
      if (it != textureAliases.end()) SetCharaPicture(speaker);
      nameLine = "？？？：";
    } else {
      EraseFirst(speaker, "：");
      if (textureAliases.count(speaker)) {
        SetCharaPicture(speaker);
        // The picture uses the whole alias, the name only the part before "・": "ケン・笑" is shown as
        // "ケン：". Without a "・" the whole word is the name.
        nameLine = speaker.substr(0, speaker.find("・")) + "：";
      } else {
        if (textureAliases.count("Nothing")) SetCharaPicture("Nothing");
        nameLine = speaker == "ナレーション" ? std::string() : speaker + "：";
      }
    }
    TP_NEXT();
  }
#undef TP_NEXT
  // nameLine is kept between steps, so a text word without a speaker in front appears under the
  // last speaker's name.
  SetTextWordPage();
  NextWord();
  return ScriptStepResult::Page;
}

void CMsgBox::SetTextWordPage() {
  pageText = nameLine + Word();
  if (autoWrap == 1) {
    // The later break goes in first, because inserting at 56 would shift the bytes behind it. A
    // page of 120 bytes, name included, becomes runs of 56, 56 and 8; exactly 56 bytes get no
    // inner break.
    if (pageText.size() > 112) pageText.insert(112, "\n\n");
    if (pageText.size() > 56) pageText.insert(56, "\n\n");
    pageText += "\n\n";
  }
}
