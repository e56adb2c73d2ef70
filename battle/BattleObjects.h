// The battle's objects: made whole by the battle's set-up once its checks have passed, dropped
// whole by its teardown. While the game object holds none, no battle is built.
//
// A new drawable is a field here, its making in the constructor and one line of
// ForEachDrawable, which the invalidation, the restore and the fade walk.
#pragma once
#include <memory>
#include <vector>

#include "platform/Math.h"
#include "platform/XMesh.h"

class CTank;
class CModel;
class CSkyBoard;
class CNumberDisplay;
class CBarGauge;
class CScreenQuad;
class CMoneyItems;

// What one fighting update of the battle gathers for one tank: the position override of the
// collision rules (a component of 0: no change) and the damage of the shots that hit it
// (-1: none).
struct BattleTankFrame {
  plat::Vec3 positionOverride;
  int damageSum = -1;
};

struct BattleObjects {
  // Makes every object but the tanks and runs its Init.
  BattleObjects();
  ~BattleObjects();
  BattleObjects(const BattleObjects&) = delete;
  BattleObjects& operator=(const BattleObjects&) = delete;

  // Every drawable once, with the file its restore loads (null for the tanks, the stage model
  // and the coins, which load what the stage names, and for the gauge, which knows its own):
  // visit(object, file).
  template <class Visit>
  void ForEachDrawable(Visit&& visit) {
    for (auto& tank : tanks) visit(*tank, nullptr);
    visit(*stageModel, nullptr);
    visit(*skyBoard, "Skyboard1.bmp");
    visit(*hpDisplay, kDigits);
    visit(*enemyCountDisplay, kDigits);
    visit(*timeDisplay, kDigits);
    visit(*bulletIcon, "Icon\\Bullet.dds");
    visit(*ammoDisplay, kDigits);
    visit(*cpGauge, nullptr);
    visit(*moneyItems, nullptr);
  }
  static constexpr char kDigits[] = "Number1.tga";

  std::unique_ptr<CModel> stageModel;
  std::unique_ptr<CSkyBoard> skyBoard;
  // The head-up display: the player's HP, the live enemies, the seconds left, the ammunition,
  // the CP bar and the bullet icon (the money is the game's number display).
  std::unique_ptr<CNumberDisplay> hpDisplay;
  std::unique_ptr<CNumberDisplay> enemyCountDisplay;
  std::unique_ptr<CNumberDisplay> timeDisplay;
  std::unique_ptr<CNumberDisplay> ammoDisplay;
  std::unique_ptr<CBarGauge> cpGauge;
  std::unique_ptr<CScreenQuad> bulletIcon;
  std::unique_ptr<CMoneyItems> moneyItems;
  // Declared last, freed first: the tanks go before the stage and the display they are drawn with.
  // The player's tank first, then one tank per enemy of the stage in pilot-name order; a
  // destroyed tank is deleted and erased.
  std::vector<std::unique_ptr<CTank>> tanks;
  // What a fighting update gathers for each tank, in the order of `tanks` and erased with its
  // tank; reserved at the set-up.
  std::vector<BattleTankFrame> tankFrames;
  // The hits of one contact ray, kept for the next.
  std::vector<plat::MeshHit> contactHits;
};
