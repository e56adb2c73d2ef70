// The body of the two shops (scenes/ShopScene.h).
#include "scenes/ShopScene.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/SceneFade.h"
#include "data/PartsMaster.h"
#include "engine/Camera.h"
#include "engine/MidiPlayer.h"
#include "engine/Model.h"
#include "engine/NumberDisplay.h"
#include "engine/TexturedObject.h"
#include "platform/Math.h"
#include "script/MsgBox.h"

namespace {

// The fades of the picture (alpha per tick) and of the volume (hundredths of a decibel per
// update, down to the silence the shops leave with).
constexpr int kShopFadeStep = 5;
constexpr int kShopVolumeStep = 50;
constexpr int kShopSilentVolume = -4000;

// Where the money stands and how large its digits are drawn.
constexpr float kMoneyX = 270, kMoneyY = 320, kMoneyDepth = 1.0f;
constexpr float kMoneyDigitWidth = 20, kMoneyDigitHeight = 15;

const char kLeaveCaption[] = "外に出る";
const char kYesCaption[] = "はい";

}  // namespace

int ShopCost(const ShopSetup& shop, const PartRecord& part) { return std::max(0, shop.price(part)); }

std::string ShopPriceText(int price) {
  std::string text = std::to_string(price);
  const size_t digits = text.size() - (price < 0 ? 1 : 0);
  if (digits % 2 == 1) text += ' ';
  return text;
}

int CGameApp::ShopInitDeviceObjects() {
  sceneStep = ShopStep::FadeIn;
  selectedLeftButton.reset();
  selectedRightButton.reset();
  selectedPartView.reset();
  sceneCamera = std::make_unique<CCamera>();
  sceneCamera->InitDeviceObjects(device);
  partModel = std::make_unique<CModel>();
  partModel->InitDeviceObjects();
  buttonSprite = std::make_unique<CScreenQuad>();
  buttonSprite->Init();
  return 0;
}

int CGameApp::ShopRestoreDeviceObjects() {
  partModel->RestoreDeviceObjects("Nothing");
  buttonSprite->LoadTexture("Nothing");
  return 0;
}

int CGameApp::ShopStartScene(const ShopSetup& shop) {
  AddShopButtons(leftButtons, rightButtons);
  partModel->StartScene();
  partModel->SetAlpha(0);
  buttonSprite->SetAlpha(0);
  // The box fades in with the rest, empty until the greeting: not the last scene's page.
  if (g_msgBox) {
    g_msgBox->SetAlphaAll(0);
    g_msgBox->ClearPage();
  }
  sceneCamera->SetViewMatrix(plat::MatrixLookAtLH(plat::Vec3(0, 0, -5), plat::Vec3(0, 0, 0), plat::Vec3(0, 1, 0)));
  numberDisplay->Place(kMoneyX, kMoneyY, kMoneyDepth, kMoneyDigitWidth, kMoneyDigitHeight, 0, 255, 1);
  if (midiPlayer) midiPlayer->Play(shop.music);
  return 0;
}

// The fade of the buttons, the grid, the message box, the cursor and the money, on the grid
// model's alpha.
int CGameApp::ShopFade(int target, int up, int step) {
  return StepFade(sceneTimers[SceneTimer::Fade], partModel->GetAlpha(), target, up, step, [&](const FadeMove& move) {
    move(buttonSprite);
    move(partModel);
    move(g_msgBox);
    move(mouseCursor);
    move(numberDisplay);
  });
}

void CGameApp::ShopPage(const ShopSetup& shop, const std::string& text) {
  if (g_msgBox) g_msgBox->StartScriptWords({shop.speaker, text, "."}, 1);
}

int CGameApp::ShopChooseKind(const PartsByName source[kPartKindCount], bool forSaleOnly, const GridLayout& layout) {
  const ButtonRecord* button = Selected(leftButtons, selectedLeftButton);
  if (!button || !actionState[ActionIndex::Decide]) return 1;
  actionState[ActionIndex::Decide] = 0;
  partViews.clear();
  selectedPartView.reset();
  const int kind = KindOfWord(button->caption);
  if (kind < 0) {
    if (button->caption == kLeaveCaption) sceneStep = ShopStep::FadeOut;
    return 1;
  }
  std::vector<PartRecord*> parts;
  for (const auto& [name, part] : source[kind])
    if (part && !(forSaleOnly && part->notForSale)) parts.push_back(part.get());
  BuildPartGrid(partViews, selectedPartView, parts, layout, *partModel);
  return 0;
}

// Up and down along the kind column at the key gate; the selected button stands pressed.
void CGameApp::ShopKindKeys() {
  CTimer& gate = sceneTimers[SceneTimer::KeyGate];
  if (gate.GetElapsed() < kKeyGateSeconds) return;
  if (actionState[ActionIndex::Forward]) {
    actionState[ActionIndex::Forward] = 0;
    ReleaseButton(leftButtons, selectedLeftButton);
    SelectPrevious(leftButtons, selectedLeftButton);
    PressButton(leftButtons, selectedLeftButton);
  }
  if (actionState[ActionIndex::Back]) {
    actionState[ActionIndex::Back] = 0;
    ReleaseButton(leftButtons, selectedLeftButton);
    SelectNext(leftButtons, selectedLeftButton);
    PressButton(leftButtons, selectedLeftButton);
  }
  gate.Reset();
}

void CGameApp::ShopChoosePart(const ShopSetup& shop) {
  PlaceCursorOnView(*mouseCursor, partViews, selectedPartView, *GetViewport(), *sceneCamera);
  CTimer& gate = sceneTimers[SceneTimer::KeyGate];
  if (gate.GetElapsed() < kKeyGateSeconds) return;
  if (actionState[ActionIndex::TurnRight]) {
    actionState[ActionIndex::TurnRight] = 0;
    SelectNext(partViews, selectedPartView);
    (this->*shop.showPartInfo)();
  }
  if (actionState[ActionIndex::TurnLeft]) {
    actionState[ActionIndex::TurnLeft] = 0;
    SelectPrevious(partViews, selectedPartView);
    (this->*shop.showPartInfo)();
  }
  if (actionState[ActionIndex::Cancel]) {
    // Back to the kinds; the gate is left as it is.
    actionState[ActionIndex::Cancel] = 0;
    PlaceCursorOnButton(*mouseCursor, leftButtons, selectedLeftButton);
    if (g_msgBox) g_msgBox->StartScriptFile(shop.kindPromptScript);
    sceneStep = ShopStep::ChooseKind;
    return;
  }
  if (actionState[ActionIndex::Decide]) {
    actionState[ActionIndex::Decide] = 0;
    const ViewEntry* view = Selected(partViews, selectedPartView);
    const PartRecord* part = view ? view->Part() : nullptr;
    // A part at its level limit is shown but asks nothing.
    if (part && part->level < part->levelLimit) {
      ShopPage(shop, shop.questionBefore + ShopPriceText(ShopCost(shop, *part)) + shop.questionAfter);
      SelectFirst(rightButtons, selectedRightButton);
      sceneStep = ShopStep::PriceQuestion;
    }
  }
  gate.Reset();
}

void CGameApp::ShopPriceQuestion(const ShopSetup& shop) {
  CTimer& gate = sceneTimers[SceneTimer::KeyGate];
  if (gate.GetElapsed() >= kKeyGateSeconds) {
    if (actionState[ActionIndex::Forward]) {
      actionState[ActionIndex::Forward] = 0;
      SelectPrevious(rightButtons, selectedRightButton);
    }
    if (actionState[ActionIndex::Back]) {
      actionState[ActionIndex::Back] = 0;
      SelectNext(rightButtons, selectedRightButton);
    }
    if (actionState[ActionIndex::Cancel]) {
      // Back to the grid at once; the gate is left as it is.
      actionState[ActionIndex::Cancel] = 0;
      ShopPage(shop, shop.refusalPage);
      PlaceCursorOnView(*mouseCursor, partViews, selectedPartView, *GetViewport(), *sceneCamera);
      sceneStep = ShopStep::ChoosePart;
      return;
    }
    if (actionState[ActionIndex::Decide]) {
      actionState[ActionIndex::Decide] = 0;
      const ButtonRecord* answer = Selected(rightButtons, selectedRightButton);
      ViewEntry* view = Selected(partViews, selectedPartView);
      PartRecord* part = view ? view->Part() : nullptr;
      if (answer && answer->caption == kYesCaption && part) {
        const int cost = ShopCost(shop, *part);
        if (static_cast<int64_t>(GetMoney()) - cost < 0) {
          ShopPage(shop, shop.tooLittleMoneyPage);
        } else if (shop.sell(*this, *part)) {
          // Paid only for what was done; a sale that could not be done leaves the question up.
          AddMoney(-cost);
          ShopPage(shop, shop.thanksPage);
        }
      } else {
        ShopPage(shop, shop.refusalPage);
      }
      sceneStep = ShopStep::ChoosePart;
      return;
    }
    gate.Reset();
  }
  PlaceCursorOnButton(*mouseCursor, rightButtons, selectedRightButton);
}

int CGameApp::ShopUpdateFrame(const ShopSetup& shop) {
  sceneCamera->UpdateFrame();
  numberDisplay->SetValue(GetMoney());
  if (sceneStep == ShopStep::ChooseKind) {
    ShopKindKeys();
    PlaceCursorOnButton(*mouseCursor, leftButtons, selectedLeftButton);
  }
  if (sceneStep == ShopStep::ChoosePart || sceneStep == ShopStep::PriceQuestion) {
    for (auto& [serial, view] : partViews) view.placement.rotation.y += kShopTurnDegrees;
    partModel->UpdateFrame();
  }

  switch (sceneStep) {
    case ShopStep::FadeIn:
      if ((this->*shop.fade)(255, 1, kShopFadeStep) == 0 && StepVolumeFade(0, 1, kShopVolumeStep) == 0)
        sceneStep = ShopStep::Greeting;
      break;
    case ShopStep::Greeting:
      if (g_msgBox) g_msgBox->StartScriptFile(shop.greetingScript);
      sceneStep = ShopStep::Talk;
      break;
    case ShopStep::Talk:
      if (actionState[ActionIndex::Decide]) {
        actionState[ActionIndex::Decide] = 0;
        if (!g_msgBox || g_msgBox->Advance() < 0) {
          SelectFirst(leftButtons, selectedLeftButton);
          PressButton(leftButtons, selectedLeftButton);
          if (g_msgBox) g_msgBox->StartScriptFile(shop.kindPromptScript);
          sceneStep = ShopStep::ChooseKind;
        }
      }
      break;
    case ShopStep::ChooseKind:
      // Decide is read at every update here, not at the key gate.
      if ((this->*shop.chooseKind)() == 0) {
        if (partViews.empty()) selectedPartView.reset();
        else SelectFirst(partViews, selectedPartView);
        (this->*shop.showPartInfo)();
        sceneStep = ShopStep::ChoosePart;
      }
      break;
    default:
      break;
  }

  // A step entered above runs at once.
  switch (sceneStep) {
    case ShopStep::ChoosePart:
      ShopChoosePart(shop);
      break;
    case ShopStep::PriceQuestion:
      ShopPriceQuestion(shop);
      break;
    case ShopStep::FadeOut:
      if ((this->*shop.fade)(0, 0, kShopFadeStep) == 0 && StepVolumeFade(kShopSilentVolume, 0, kShopVolumeStep) == 0)
        sceneStep = ShopStep::Leave;
      break;
    case ShopStep::Leave:
      ChangeScene(SceneId::TownMap);
      return 0;
    default:
      break;
  }
  if (g_msgBox) g_msgBox->UpdateFrame();
  return 0;
}

int CGameApp::ShopRenderScene() {
  const int step = sceneStep;
  if (buttonSprite) {
    if ((step >= ShopStep::FadeIn && step <= ShopStep::PriceQuestion) || step == ShopStep::FadeOut)
      DrawButtons(*buttonSprite, leftButtons);
    if (step == ShopStep::PriceQuestion) DrawButtons(*buttonSprite, rightButtons);
  }
  // The model of each part's current level: a level raised here shows at once.
  if (partModel && (step == ShopStep::ChoosePart || step == ShopStep::PriceQuestion))
    DrawPartViews(*partModel, partViews);
  if (g_msgBox) g_msgBox->Render();
  if (mouseCursor && step >= ShopStep::ChooseKind && step <= ShopStep::PriceQuestion) mouseCursor->Render();
  if (numberDisplay) numberDisplay->Render();
  return 0;
}

int CGameApp::ShopInvalidateDeviceObjects() {
  if (sceneCamera) sceneCamera->InvalidateDeviceObjects();
  if (partModel) partModel->InvalidateDeviceObjects();
  if (buttonSprite) buttonSprite->InvalidateDeviceObjects();
  return 0;
}

int CGameApp::ShopDeleteDeviceObjects() {
  partViews.clear();
  leftButtons.clear();
  rightButtons.clear();
  selectedPartView.reset();
  selectedLeftButton.reset();
  selectedRightButton.reset();
  partModel.reset();
  buttonSprite.reset();
  sceneCamera.reset();
  return 0;
}
