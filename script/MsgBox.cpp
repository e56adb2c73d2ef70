/*
 * Builds the drawable parts of the message box, places them, draws them and moves its typewriter
 * text and fades on once per frame. Create makes the parts, InitDeviceObjects gives them textures
 * and SetLayout positions them; a null pictureFrame stands for "no parts" and makes the frame
 * methods return early. UpdateFrame and Render work from state that the script step sets: the page
 * text, the menu flags and the fade flags. Control also runs the other way, because a fade that
 * finishes calls StepScript from inside UpdateFrame. Game paths taken from scripts pass
 * IsContainedGamePath before they reach a texture.
 */
#include "script/MsgBox.h"

#include "engine/SoundManager.h"
#include "engine/TextFont.h"
#include "engine/TexturedObject.h"
#include "platform/Encoding.h"
#include "platform/Result.h"

CMsgBox* g_msgBox = nullptr;
// Written by the NextScriptFile and goto commands and by LoadScriptState; goto and Load read it
// back to start the script.
std::string g_nextScriptFile;

void SetNextScriptFile(const std::string& name) { g_nextScriptFile = name; }
std::string GetNextScriptFile() { return g_nextScriptFile; }

// Collects the path byte by byte into one component and tests it at each separator. For "a\..\b"
// the component "a" passes at the first separator and ".." is refused at the second.
bool IsContainedGamePath(const std::string& relative) {
  if (relative.empty()) return false;
  const unsigned char first = static_cast<unsigned char>(relative[0]);
  if (first == '\\' || first == '/') return false;
  if (relative.size() >= 2 && relative[1] == ':') return false;  // a drive
  std::string component;
  auto componentIsParent = [&component] { return component == ".."; };
  for (size_t i = 0; i < relative.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(relative[i]);
    // Both bytes of a two-byte character are copied at once, so the second is not tested as a
    // separator. A lead byte at the very end has no partner and is handled as a single byte.
    if (plat::IsLeadByte(c) && i + 1 < relative.size()) {
      component += relative[i];
      component += relative[++i];
      continue;
    }
    if (c == '\\' || c == '/') {
      if (componentIsParent()) return false;
      component.clear();
      continue;
    }
    component += static_cast<char>(c);
  }
  // The last component has no separator behind it, so it is tested here; this is what refuses
  // "a\..".
  return !componentIsParent();
}

// ---- Menus -------------------------------------------------------------------------------

void CScriptMenu::Reset() {
  columns = 0;
  rows = 0;
  current = items.end();
}

void CScriptMenu::ClearTextItems() {
  // ScriptMenuItem has no virtual destructor, so each item must be deleted as the type it was
  // created with. Calling this on the button menu would be undefined behaviour.
  for (auto& [id, item] : items) delete static_cast<ScriptTextItem*>(item);
  items.clear();
  // An iterator to an erased item is invalid; end() makes HasCurrent report no selection.
  current = items.end();
}

void CScriptMenu::ClearButtons() {
  for (auto& [id, item] : items) delete static_cast<ScriptButtonItem*>(item);
  items.clear();
  current = items.end();
}

// ---- Construction --------------------------------------------------------------------------

CMsgBox::CMsgBox() {
  for (int i = 0; i < 3; ++i)
    saveSlots[i].path = "GameData\\Text\\セーブデータ\\セーブデータ" + std::to_string(i + 1) + ".Dat";
  // There are no words yet, so the position is at their end and StepScript fails until a script is
  // started.
  wordPos = words.size();
}

// Deletes the parts and menu items that the box made. The data file, input, action states and
// sound manager passed to Create are not deleted here.
CMsgBox::~CMsgBox() {
  DeleteParts();
  textMenu.ClearTextItems();
  buttonMenu.ClearButtons();
}

int CMsgBox::Create(CDataFile* file, CInput* inputDevice, int* actionStateArray, CSoundManager* sound,
                    const char* fontFace, int fontHeight, int fontStyle) {
  dataFile = file;
  input = inputDevice;
  actionState = actionStateArray;
  soundManager = sound;
  textRoot = "GameData\\Text\\";
  // A second Create frees the parts of the first. This also empties the texture aliases, so they
  // have to be registered after Create.
  DeleteParts();
  pictureFrame = new CScreenQuad;
  picture = new CScreenQuad;
  box = new CScreenQuad;
  background = new CScreenQuad;
  rightImage = new CScreenQuad;
  centerImage = new CScreenQuad;
  leftImage = new CScreenQuad;
  wideCenterImage = new CScreenQuad;
  buttonImage = new CScreenQuad;
  pageCursor = new CAnimatedSprite;
  mainText = new CTextFont(fontFace, fontHeight, fontStyle);
  menuText = new CTextFont("ＭＳ ゴシック", 14, TextStyle::Bold);
  pageCursor->Init();
  for (CScreenQuad* q : {pictureFrame, picture, box, background, rightImage, centerImage, leftImage,
                         wideCenterImage})
    q->Init();
  mainText->OneTimeInit();
  menuText->OneTimeInit();
  return 0;
}

int CMsgBox::InitDeviceObjects(plat::GfxDevice* gfxDevice) {
  device = gfxDevice;
  if (!pictureFrame) return 0;
  pictureFrame->LoadTexture("MsgBox\\CharaPicFrame.dds");
  box->LoadTexture("MsgBox\\MsgBox.dds");
  pageCursor->LoadTexture("MsgBox\\Cursor.tga");
  // Images that a script fills later start under the name "Nothing", the same name that the Clear
  // command puts back.
  for (CScreenQuad* q : {picture, background, rightImage, centerImage, leftImage, wideCenterImage,
                         buttonImage})
    q->LoadTexture("Nothing");
  mainText->InitDeviceObjects(gfxDevice);
  menuText->InitDeviceObjects(gfxDevice);
  return 0;
}

void CMsgBox::SetLayout(plat::Vec3 bgPos, plat::Vec3 bgSize, plat::Vec3 framePosition,
                        plat::Vec3 frameSz, plat::Vec3 picturePosition, plat::Vec3 pictureSz,
                        plat::Vec3 boxPosition, plat::Vec3 boxSz, plat::Vec3 leftPos,
                        plat::Vec3 leftSize, plat::Vec3 centerPos, plat::Vec3 centerSize,
                        plat::Vec3 rightPos, plat::Vec3 rightSize, plat::Vec3 wideCenterPos,
                        plat::Vec3 wideCenterSize, int layoutAlpha) {
  // The rectangles are stored before the test for parts because LayoutMenu and BuildSlotMenu
  // compute item positions from boxPos and boxSize.
  backgroundPos = bgPos, backgroundSize = bgSize;
  framePos = framePosition, frameSize = frameSz;
  picturePos = picturePosition, pictureSize = pictureSz;
  boxPos = boxPosition, boxSize = boxSz;
  alpha = layoutAlpha;
  if (!pictureFrame) return;
  auto place = [](CScreenQuad* q, plat::Vec3 p, plat::Vec3 s, int a) {
    q->Place(p.x, p.y, p.z, s.x, s.y, s.z, a, 0);
  };
  place(background, bgPos, bgSize, layoutAlpha);
  place(pictureFrame, framePosition, frameSz, layoutAlpha);
  place(picture, picturePosition, pictureSz, layoutAlpha);
  place(box, boxPosition, boxSz, layoutAlpha);
  // Four frames side by side, each a quarter of the texture wide and the full height.
  std::vector<FrameRect> quarters = {
      {0.0f, 0, 0.25f, 1}, {0.25f, 0, 0.5f, 1}, {0.5f, 0, 0.75f, 1}, {0.75f, 0, 1.0f, 1}};
  // The cursor is placed 20 in from the right and bottom edges: a box at 40, 300 with size 560,
  // 150 gives 580, 430.
  pageCursor->SetFrames(quarters, 0.3f, boxPosition.x + boxSz.x - 20, boxPosition.y + boxSz.y - 20,
                        0.9f, 24, 32, 0, layoutAlpha, 0);
  mainText->SetColor(255, 255, 255, 255);
  mainText->SetAlpha(layoutAlpha);
  mainText->SetPosition(boxPosition.x + 20, boxPosition.y + 35);
  menuText->SetColor(255, 255, 255, 255);
  menuText->SetAlpha(layoutAlpha);
  // The four standing images get full alpha whatever layoutAlpha is.
  place(leftImage, leftPos, leftSize, 255);
  place(centerImage, centerPos, centerSize, 255);
  place(rightImage, rightPos, rightSize, 255);
  place(wideCenterImage, wideCenterPos, wideCenterSize, 255);
}

// Drops device objects but keeps the parts, their layout and the aliases, so InitDeviceObjects can
// follow without a new Create.
void CMsgBox::DeleteDeviceObjects() {
  if (!pictureFrame) return;
  for (CScreenQuad* q : {background, rightImage, centerImage, leftImage, wideCenterImage, buttonImage,
                         pictureFrame, picture, box})
    q->InvalidateDeviceObjects();
  mainText->InvalidateDeviceObjects();
  menuText->InvalidateDeviceObjects();
  pageCursor->InvalidateDeviceObjects();
}

void CMsgBox::DeleteParts() {
  // Addresses of the members are listed, not their values, so that the loop can null each pointer
  // after the delete. That makes a second call harmless and lets the other methods see that the
  // parts are gone.
  CScreenQuad** quads[] = {&pictureFrame, &picture, &box, &background, &rightImage, &leftImage,
                           &centerImage, &wideCenterImage, &buttonImage};
  for (CScreenQuad** q : quads) {
    delete *q;
    *q = nullptr;
  }
  delete pageCursor;
  pageCursor = nullptr;
  delete mainText;
  mainText = nullptr;
  delete menuText;
  menuText = nullptr;
  // The fade lists hold plain pointers to the parts just deleted and would dangle if they were
  // kept.
  fadeImages.clear();
  fadeTexts.clear();
  textureAliases.clear();
}

// ---- Pictures and alpha ----------------------------------------------------------------------

int CMsgBox::RegisterTextureAlias(std::string alias, std::string textureFile) {
  textureAliases.emplace(std::move(alias), std::move(textureFile));
  return 0;
}

// Returns 0 and leaves the picture as it is when the alias is unknown or there are no parts. An
// alias whose path is refused shows "Nothing" and still returns 1.
int CMsgBox::SetCharaPicture(const std::string& alias) {
  auto it = textureAliases.find(alias);
  if (it == textureAliases.end() || !picture) return 0;
  picture->SetTexture(IsContainedGamePath(it->second) ? it->second : "Nothing");
  return 1;
}

void CMsgBox::SetAlphaAll(int value) {
  if (!pictureFrame) return;
  pictureFrame->SetAlpha(value);
  picture->SetAlpha(value);
  box->SetAlpha(value);
  mainText->SetAlpha(value);
  // This does not last for an open text menu, since Render sets the menu font's alpha again from
  // each item.
  menuText->SetAlpha(value);
  pageCursor->SetAlpha(value);
  background->SetAlpha(value);
  rightImage->SetAlpha(value);
  centerImage->SetAlpha(value);
  leftImage->SetAlpha(value);
  wideCenterImage->SetAlpha(value);
  buttonImage->SetAlpha(value);
}

// Moves each part on from its own current alpha instead of giving them all one value.
void CMsgBox::AddAlphaAll(int step) {
  if (!pictureFrame) return;
  pictureFrame->AddAlpha(step);
  picture->AddAlpha(step);
  box->AddAlpha(step);
  mainText->AddAlpha(step);
  menuText->AddAlpha(step);
  pageCursor->AddAlpha(step);
  background->AddAlpha(step);
  rightImage->AddAlpha(step);
  centerImage->AddAlpha(step);
  leftImage->AddAlpha(step);
  wideCenterImage->AddAlpha(step);
  buttonImage->AddAlpha(step);
}

// ---- Per frame -------------------------------------------------------------------------------

int CMsgBox::UpdateFrame() {
  if (!pictureFrame) return 0;
  for (CScreenQuad* q : {pictureFrame, picture, box, background, rightImage, centerImage, leftImage,
                         wideCenterImage})
    q->Animate();
  // The fades run before the typewriter, so a page set by a fade that ends in this call starts
  // typing in the same call.
  if (imageFadeOn) UpdateImageFade();
  if (volumeFadeOn) UpdateVolumeFade();
  if (buttonMenuOpen) buttonImage->Animate();
  if (running) {
    // One character is revealed per call, two bytes for a two-byte one: for "Aあ" revealPos goes 0,
    // 1, 3. The call after the last character sets revealing to 0, which is what lets Advance step
    // the script.
    if (revealPos < pageText.size()) {
      revealing = 1;
      revealPos += plat::IsLeadByte(static_cast<unsigned char>(pageText[revealPos])) ? 2 : 1;
      mainText->SetText(pageText.substr(0, revealPos));
    } else {
      revealing = 0;
    }
  }
  if (revealing == 0 && running == 1 && !imageFadeOn && !volumeFadeOn) pageCursor->Animate();
  return 0;
}

int CMsgBox::Render() {
  if (!pictureFrame) return 0;
  // The character picture is drawn last in this group and its frame right after it, so the frame
  // comes on top of the picture.
  for (CScreenQuad* q : {background, rightImage, centerImage, leftImage, wideCenterImage, picture})
    if (!q->IsEmpty()) q->Render();
  pictureFrame->Render();
  if (buttonMenuOpen) {
    for (auto& [id, item] : buttonMenu.items) {
      auto* button = static_cast<ScriptButtonItem*>(item);
      // One quad serves all buttons: it is moved, sized and textured again for each item before it
      // is drawn.
      buttonImage->SetPosition(button->position.x, button->position.y, button->position.z);
      buttonImage->SetSize(button->size.x, button->size.y, button->size.z);
      // A button named "Start" needs the alias "Startボタン". Without it Render ends here, and the
      // later buttons, the text menu and the box are not drawn in this frame.
      auto alias = textureAliases.find(button->name + "ボタン");
      if (alias == textureAliases.end()) return E_FAIL;
      buttonImage->SetTexture(IsContainedGamePath(alias->second) ? alias->second : "Nothing");
      buttonImage->Render();
    }
  }
  if (textMenuOpen) {
    for (auto& [id, item] : textMenu.items) {
      auto* text = static_cast<ScriptTextItem*>(item);
      menuText->SetText(text->label);
      menuText->SetPosition(text->position.x, text->position.y);
      // The item's alpha carries the highlight: 255 for the selected item and 180 for the others
      // by default.
      menuText->SetAlpha(text->alpha);
      menuText->Draw(nullptr);
    }
  }
  // An open menu takes the place of the speech box and its text.
  if (!buttonMenuOpen && !textMenuOpen) {
    box->Render();
    mainText->Draw(nullptr);
  }
  // The cursor shows that the box waits for the player: the page is fully typed, the script is
  // running and no menu or fade holds it.
  if (revealing == 0 && running == 1 && !buttonMenuOpen && !textMenuOpen && !imageFadeOn &&
      !volumeFadeOn)
    pageCursor->Render();
  return 0;
}

// ---- Fades -----------------------------------------------------------------------------------

void CMsgBox::UpdateImageFade() {
  switch (imageFadePhase) {
    case 0: {
      const int start = imageFadeIn ? 0 : 255;
      for (CScreenQuad* q : fadeImages) q->SetAlpha(start);
      for (CTextFont* t : fadeTexts) t->SetAlpha(start);
      imageFadeTimer.Start();
      imageFadePhase = 1;
      break;
    }
    case 1: {
      // A fade with no image has no last alpha to wait for: it ends at once.
      if (fadeImages.empty()) {
        imageFadePhase = 2;
        break;
      }
      // Steps are at least 0.04 apart on the timer, so a fade from 0 to 255 by 5 takes 51 steps
      // whatever the frame rate.
      if (imageFadeTimer.GetElapsed() < 0.04f) break;
      const int step = imageFadeIn ? 5 : -5;
      for (CTextFont* t : fadeTexts) t->AddAlpha(step);
      for (CScreenQuad* q : fadeImages) q->AddAlpha(step);
      // One image can speak for all because they start at the same alpha and take the same steps.
      const int last = fadeImages.back()->GetAlpha();
      if ((imageFadeIn && last >= 255) || (!imageFadeIn && last <= 0)) imageFadePhase = 2;
      imageFadeTimer.Reset();
      break;
    }
    default:
      // The flag, lists and phase are cleared before StepScript. It does nothing while imageFadeOn
      // is set, and it may start a new fade that needs its own lists and phase 0.
      imageFadeOn = 0;
      fadeImages.clear();
      fadeTexts.clear();
      imageFadePhase = 0;
      mainText->SetText("");
      StepScript();
      break;
  }
}

void CMsgBox::UpdateVolumeFade() {
  switch (volumeFadePhase) {
    case 0:
      if (soundManager) soundManager->SetVolume(volumeFadeIn ? -5000 : 0);
      volumeFadePhase = 1;
      break;
    case 1:
      if (!soundManager) {
        volumeFadePhase = 2;
        break;
      }
      // One step per frame with no timer: from -5000 to 0 by 50 takes 100 calls, so the length
      // depends on the frame rate.
      soundManager->AddVolume(volumeFadeIn ? 50 : -50);
      if (volumeFadeIn ? soundManager->GetVolume() >= 0 : soundManager->GetVolume() <= -5000)
        volumeFadePhase = 2;
      break;
    default:
      // Cleared first for the same reason as in the image fade: StepScript returns at once while
      // the flag is set.
      volumeFadeOn = 0;
      volumeFadePhase = 0;
      StepScript();
      break;
  }
}
