// The body of the two shops (scenes/ShopScene.h).
#include "scenes/ShopScene.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/KeyGatePass.h"
#include "app/SceneFade.h"
#include "data/PartsMaster.h"
#include "engine/Camera.h"
#include "engine/MidiPlayer.h"
#include "engine/Model.h"
#include "engine/NumberDisplay.h"
#include "engine/TexturedObject.h"
#include "platform/Math.h"
#include "scenes/PartBench.h"
#include "script/MsgBox.h"

namespace {

// The fade of the volume (hundredths of a decibel per update, down to the silence the shops
// leave with); the picture fades by kFadeStep.
constexpr int kShopVolumeStep = 50;
// From 0 down to here is 4000 / 50 = 80 volume steps.
constexpr int kShopSilentVolume = -4000;

// Where the money stands and how large its digits are drawn.
constexpr float kMoneyX = 270, kMoneyY = 320, kMoneyDepth = 1.0f;
constexpr float kMoneyDigitWidth = 20, kMoneyDigitHeight = 15;

// Both are matched whole against button captions: a button worded differently would no longer
// leave the shop or accept the price.
const char kLeaveCaption[] = "外に出る";
const char kYesCaption[] = "はい";

}  // namespace

// The question and the payment both take the amount from here, so they agree. A negative price
// counts as 0: a part priced -300 is offered and sold for 0.
int ShopCost(const ShopSetup& shop, const PartRecord& part) { return std::max(0, shop.price(part)); }

// Keeps the number of digits even with a trailing space: 980 becomes "980 " and 1500 stays as it
// is. The minus sign is not counted, so -50 has two digits and gets no space.
std::string ShopPriceText(int price) {
  std::string text = std::to_string(price);
  const size_t digits = text.size() - (price < 0 ? 1 : 0);
  if (digits % 2 == 1) text += ' ';
  return text;
}

// Must run before the restore and the start, which use the bench without a null check. A new bench
// also means empty maps and no selection left from an earlier visit.
int CGameApp::ShopInitDeviceObjects() {
  sceneStep = ShopStep::FadeIn;
  partBench = std::make_unique<PartBench>(device);
  return 0;
}

int CGameApp::ShopRestoreDeviceObjects() {
  partBench->partModel->RestoreDeviceObjects("Nothing");
  partBench->buttonSprite->LoadTexture("Nothing");
  return 0;
}

int CGameApp::ShopStartScene(const ShopSetup& shop) {
  AddShopButtons(partBench->leftButtons, partBench->rightButtons);
  partBench->partModel->StartScene();
  // The fade-in is measured on this alpha, so it has to start at 0; the sprite is set to match.
  partBench->partModel->SetAlpha(0);
  partBench->buttonSprite->SetAlpha(0);
  // The box fades in with the rest, empty until the greeting: not the last scene's page.
  if (g_msgBox) {
    g_msgBox->SetAlphaAll(0);
    g_msgBox->ClearPage();
  }
  partBench->sceneCamera->SetViewMatrix(plat::MatrixLookAtLH(plat::Vec3(0, 0, -5), plat::Vec3(0, 0, 0), plat::Vec3(0, 1, 0)));
  numberDisplay->Place(kMoneyX, kMoneyY, kMoneyDepth, kMoneyDigitWidth, kMoneyDigitHeight, 0, 255, 1);
  if (midiPlayer) midiPlayer->Play(shop.music);
  return 0;
}

// The fade of the buttons, the grid, the message box, the cursor and the money, on the grid
// model's alpha.
int CGameApp::ShopFade(int target, FadeDirection direction, int step) {
  return StepFade(sceneTimers[SceneTimer::Fade], partBench->partModel->GetAlpha(), target, direction, step, [&](const FadeMove& move) {
    partBench->ForEachDrawable([&](auto& object) { move(&object); });
    move(g_msgBox);
    move(mouseCursor);
    move(numberDisplay);
  });
}

// Shows one line made up at run time, where the greeting and the kind prompt come from script
// files. Without a message box nothing is shown, and the sale goes on all the same.
void CGameApp::ShopPage(const ShopSetup& shop, const std::string& text) {
  if (g_msgBox) g_msgBox->StartScriptWords({shop.speaker, text, "."}, 1);
}

// Returns 0 only when a grid was built for a kind, even an empty one, and the caller then goes on
// to the parts. Choosing to leave returns 1 as well, so that the caller does not overwrite the
// FadeOut step set here.
int CGameApp::ShopChooseKind(const PartsByName source[kPartKindCount], bool forSaleOnly, const GridLayout& layout) {
  const ButtonRecord* button = Selected(partBench->leftButtons, partBench->selectedLeftButton);
  if (!button || !actionState[ActionIndex::Decide]) return 1;
  actionState[ActionIndex::Decide] = 0;
  partBench->partViews.clear();
  // The selection is an iterator into the map just cleared and must not be used again.
  partBench->selectedPartView.reset();
  const int kind = KindOfWord(button->caption);
  // Tested before the kind is used as an index into the source.
  if (kind < 0) {
    if (button->caption == kLeaveCaption) sceneStep = ShopStep::FadeOut;
    return 1;
  }
  // Borrowed pointers: the source maps keep the ownership.
  std::vector<PartRecord*> parts;
  for (const auto& [name, part] : source[kind])
    if (part && !(forSaleOnly && part->notForSale)) parts.push_back(part.get());
  BuildPartGrid(partBench->partViews, partBench->selectedPartView, parts, layout, *partBench->partModel);
  return 0;
}

// Up and down along the kind column at the key gate; the selected button stands pressed.
void CGameApp::ShopKindKeys() {
  CKeyGatePass keys(sceneTimers[SceneTimer::KeyGate], actionState);
  if (!keys.IsOpen()) return;
  if (keys.Take(ActionIndex::Forward)) {
    // Released before the move and pressed after it, since both calls act on whatever is selected
    // at that moment; in another order the old button would stay pressed. With both keys down in
    // one pass the two moves cancel out.
    ReleaseButton(partBench->leftButtons, partBench->selectedLeftButton);
    SelectPrevious(partBench->leftButtons, partBench->selectedLeftButton);
    PressButton(partBench->leftButtons, partBench->selectedLeftButton);
  }
  if (keys.Take(ActionIndex::Back)) {
    ReleaseButton(partBench->leftButtons, partBench->selectedLeftButton);
    SelectNext(partBench->leftButtons, partBench->selectedLeftButton);
    PressButton(partBench->leftButtons, partBench->selectedLeftButton);
  }
  keys.Close();
}

void CGameApp::ShopChoosePart(const ShopSetup& shop) {
  // Placed before the keys are read, so a turn taken below moves the cursor at the next update.
  PlaceCursorOnView(*mouseCursor, partBench->partViews, partBench->selectedPartView, *GetViewport(), *partBench->sceneCamera);
  CKeyGatePass keys(sceneTimers[SceneTimer::KeyGate], actionState);
  if (!keys.IsOpen()) return;
  // On an empty grid the selection does not move, but the description is still called and has to
  // cope with no selection.
  if (keys.Take(ActionIndex::TurnRight)) {
    SelectNext(partBench->partViews, partBench->selectedPartView);
    (this->*shop.showPartInfo)();
  }
  if (keys.Take(ActionIndex::TurnLeft)) {
    SelectPrevious(partBench->partViews, partBench->selectedPartView);
    (this->*shop.showPartInfo)();
  }
  // The views stay in the map, undrawn, until the next chosen kind clears them.
  if (keys.Take(ActionIndex::Cancel)) {
    // Back to the kinds; the gate is left as it is.
    PlaceCursorOnButton(*mouseCursor, partBench->leftButtons, partBench->selectedLeftButton);
    if (g_msgBox) g_msgBox->StartScriptFile(shop.kindPromptScript);
    sceneStep = ShopStep::ChooseKind;
    return;
  }
  if (keys.Take(ActionIndex::Decide)) {
    const ViewEntry* view = Selected(partBench->partViews, partBench->selectedPartView);
    const PartRecord* part = view ? view->Part() : nullptr;
    // A part at its level limit is shown but asks nothing.
    if (part && part->level < part->levelLimit) {
      ShopPage(shop, shop.questionBefore + ShopPriceText(ShopCost(shop, *part)) + shop.questionAfter);
      // Each question opens on the first answer, not on the one given last time.
      SelectFirst(partBench->rightButtons, partBench->selectedRightButton);
      sceneStep = ShopStep::PriceQuestion;
    }
  }
  keys.Close();
}

// First runs in the update after the question was asked, because the step is set from within the
// same switch that calls this.
void CGameApp::ShopPriceQuestion(const ShopSetup& shop) {
  CKeyGatePass keys(sceneTimers[SceneTimer::KeyGate], actionState);
  if (keys.IsOpen()) {
    if (keys.Take(ActionIndex::Forward)) SelectPrevious(partBench->rightButtons, partBench->selectedRightButton);
    if (keys.Take(ActionIndex::Back)) SelectNext(partBench->rightButtons, partBench->selectedRightButton);
    if (keys.Take(ActionIndex::Cancel)) {
      // Back to the grid at once; the gate is left as it is.
      ShopPage(shop, shop.refusalPage);
      PlaceCursorOnView(*mouseCursor, partBench->partViews, partBench->selectedPartView, *GetViewport(), *partBench->sceneCamera);
      sceneStep = ShopStep::ChoosePart;
      return;
    }
    if (keys.Take(ActionIndex::Decide)) {
      const ButtonRecord* answer = Selected(partBench->rightButtons, partBench->selectedRightButton);
      ViewEntry* view = Selected(partBench->partViews, partBench->selectedPartView);
      PartRecord* part = view ? view->Part() : nullptr;
      if (answer && answer->caption == kYesCaption && part) {
        // Worked out before the sale, which may change the part and with it the price.
        const int cost = ShopCost(shop, *part);
        // Widened so that the subtraction cannot overflow an int. The exact sum is enough: 500 -
        // 500 = 0 passes, 499 - 500 = -1 does not.
        if (static_cast<int64_t>(GetMoney()) - cost < 0) {
          ShopPage(shop, shop.tooLittleMoneyPage);
        } else if (shop.sell(*this, *part)) {
          // Paid only for what was done; a sale that could not be done leaves the question up.
          AddMoney(-cost);
          ShopPage(shop, shop.thanksPage);
        }
      } else {
        // Any other answer ends here, and so does a missing answer or part.
        ShopPage(shop, shop.refusalPage);
      }
      // Whatever the outcome, the player returns to the grid, which is not rebuilt here. The gate
      // is not closed on this way out, and the cursor goes back to the part at the next update.
      sceneStep = ShopStep::ChoosePart;
      return;
    }
    keys.Close();
  }
  // Placed after the keys, so a move shows in the same update.
  PlaceCursorOnButton(*mouseCursor, partBench->rightButtons, partBench->selectedRightButton);
}

// One update in two passes. The first switch handles the fade-in, greeting, talk and choice of
// kind; the second handles the grid, the price question and the way out, on the step the first may
// just have set. A step set in the second switch waits for the next update.
int CGameApp::ShopUpdateFrame(const ShopSetup& shop) {
  partBench->sceneCamera->UpdateFrame();
  // Read before the steps run, so a payment shows at the next update.
  numberDisplay->SetValue(GetMoney());
  if (sceneStep == ShopStep::ChooseKind) {
    // Runs before the choice below, so a move and a decide in one update choose the newly selected
    // button.
    ShopKindKeys();
    PlaceCursorOnButton(*mouseCursor, partBench->leftButtons, partBench->selectedLeftButton);
  }
  if (sceneStep == ShopStep::ChoosePart || sceneStep == ShopStep::PriceQuestion) {
    // All views turn together, not just the selected one.
    for (auto& [serial, view] : partBench->partViews) view.placement.rotation.y += kShopTurnDegrees;
    partBench->partModel->UpdateFrame();
  }

  switch (sceneStep) {
    case ShopStep::FadeIn:
      // The volume moves only in updates where the picture fade returns 0, so the picture comes
      // first and the sound follows. The picture fade must therefore go on returning 0 once it is
      // done.
      if ((this->*shop.fade)(255, kFadeUp, kFadeStep) == 0 && StepVolumeFade(0, kFadeUp, kShopVolumeStep) == 0)
        sceneStep = ShopStep::Greeting;
      break;
    case ShopStep::Greeting:
      if (g_msgBox) g_msgBox->StartScriptFile(shop.greetingScript);
      sceneStep = ShopStep::Talk;
      break;
    case ShopStep::Talk:
      if (actionState[ActionIndex::Decide]) {
        // Cleared so that one press turns one page, and the press that ends the greeting does not
        // also choose the first kind at the next update.
        actionState[ActionIndex::Decide] = 0;
        // A negative result ends the talk; without a message box the first press does.
        if (!g_msgBox || g_msgBox->Advance() < 0) {
          SelectFirst(partBench->leftButtons, partBench->selectedLeftButton);
          PressButton(partBench->leftButtons, partBench->selectedLeftButton);
          if (g_msgBox) g_msgBox->StartScriptFile(shop.kindPromptScript);
          sceneStep = ShopStep::ChooseKind;
        }
      }
      break;
    case ShopStep::ChooseKind:
      // Decide is read at every update here, not at the key gate.
      if ((this->*shop.chooseKind)() == 0) {
        if (partBench->partViews.empty()) partBench->selectedPartView.reset();
        else SelectFirst(partBench->partViews, partBench->selectedPartView);
        (this->*shop.showPartInfo)();
        // The grid step already runs in this update. ShopChooseKind has cleared decide, so the
        // press that chose the kind does not ask a price too.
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
      // Same order as the fade-in: first the picture, then the sound.
      if ((this->*shop.fade)(0, kFadeDown, kFadeStep) == 0 && StepVolumeFade(kShopSilentVolume, kFadeDown, kShopVolumeStep) == 0)
        sceneStep = ShopStep::Leave;
      break;
    case ShopStep::Leave:
      ChangeScene(SceneId::TownMap);
      // Skips the message box update once the scene change has been asked for.
      return 0;
    default:
      break;
  }
  if (g_msgBox) g_msgBox->UpdateFrame();
  return 0;
}

int CGameApp::ShopRenderScene() {
  const int step = sceneStep;
  if (partBench) {
    // The comparisons rely on the ShopStep values running in order from FadeIn to PriceQuestion.
    if ((step >= ShopStep::FadeIn && step <= ShopStep::PriceQuestion) || step == ShopStep::FadeOut)
      DrawButtons(*partBench->buttonSprite, partBench->leftButtons);
    if (step == ShopStep::PriceQuestion) DrawButtons(*partBench->buttonSprite, partBench->rightButtons);
  }
  // The model of each part's current level: a level raised here shows at once.
  if (partBench && (step == ShopStep::ChoosePart || step == ShopStep::PriceQuestion))
    DrawPartViews(*partBench->partModel, partBench->partViews);
  if (g_msgBox) g_msgBox->Render();
  // The cursor is drawn only while there is something to choose, so not during the greeting or the
  // fade-out.
  if (mouseCursor && step >= ShopStep::ChooseKind && step <= ShopStep::PriceQuestion) mouseCursor->Render();
  if (numberDisplay) numberDisplay->Render();
  return 0;
}

// The bench stays alive with its maps and selections; only the device objects are let go.
int CGameApp::ShopInvalidateDeviceObjects() {
  if (!partBench) return 0;
  partBench->sceneCamera->InvalidateDeviceObjects();
  partBench->ForEachDrawable([](auto& object) { object.InvalidateDeviceObjects(); });
  return 0;
}

int CGameApp::ShopDeleteDeviceObjects() {
  // Frees the maps and selections too, and leaves the null that drawing and invalidation test for.
  partBench.reset();
  return 0;
}
