// The shop skeleton: the customize shop and the parts shop are one scene. A column of four
// kind buttons, a grid of turning part models, a clerk talking in the message box, a yes/no
// question over a price and the player's money on screen; the shops differ only in the points
// of ShopSetup. Each shop's file fills one and hands its hooks to the CGameApp::Shop...
// methods (scenes/ShopScene.cpp).
//
// Steps (ShopStep): the picture fades in, then the volume; the greeting script runs until
// decide ends it; up and down move along the kind column and decide builds the grid (or
// leaves through "外に出る"); right and left move through the grid and decide asks the price;
// up and down choose yes or no and decide answers. Cancel steps back from the grid and from
// the question. Every key but decide in the kind column waits for the key gate, and each
// entry is cleared as it is acted on.
#pragma once
#include <string>

#include "app/SceneRoles.h"

class CGameApp;
struct PartRecord;

struct ShopSetup {
  const char* music;             // the MIDI piece
  const char* greetingScript;    // step 0, under the text folder
  const char* kindPromptScript;  // on entering the kind column
  const char* speaker;           // the speaker word of every page of the shop's own words
  // The shop's own operations: the kind decision (0 once a kind was chosen and the grid
  // built), the fade and the page about the selected part.
  int (CGameApp::*chooseKind)();
  int (CGameApp::*fade)(int target, FadeDirection direction, int step);
  void (CGameApp::*showPartInfo)();
  // The price question: before, the cost (ShopPriceText), after.
  const char* questionBefore;
  const char* questionAfter;
  // What "はい" costs for the selected part; a negative price costs nothing.
  int (*price)(const PartRecord& part);
  // What "はい" does: false when it could not be done (then nothing is paid).
  bool (*sell)(CGameApp& app, PartRecord& part);
  const char* thanksPage;
  const char* tooLittleMoneyPage;
  const char* refusalPage;
};

// Degrees a grid model turns per update in the grid and the question steps.
constexpr float kShopTurnDegrees = 2.0f;

// What "はい" takes from the player: the price, or 0 for a negative one.
int ShopCost(const ShopSetup& shop, const PartRecord& part);
// A price as the clerks say it: decimal, and one space after an odd count of digits (the
// box's line breaks then fall between two-byte characters).
std::string ShopPriceText(int price);
