/*
 * Builds the stage, sky, head-up display and coin objects as one unit, leaving the tank list empty
 * for the battle's set-up to fill.
 */
#include "battle/BattleObjects.h"

#include "battle/BarGauge.h"
#include "battle/MoneyItems.h"
#include "battle/Tank.h"
#include "engine/Model.h"
#include "engine/NumberDisplay.h"
#include "engine/SkyBoard.h"
#include "engine/TexturedObject.h"

BattleObjects::BattleObjects()
    : stageModel(std::make_unique<CModel>()),
      skyBoard(std::make_unique<CSkyBoard>()),
      hpDisplay(std::make_unique<CNumberDisplay>()),
      enemyCountDisplay(std::make_unique<CNumberDisplay>()),
      timeDisplay(std::make_unique<CNumberDisplay>()),
      ammoDisplay(std::make_unique<CNumberDisplay>()),
      cpGauge(std::make_unique<CBarGauge>()),
      bulletIcon(std::make_unique<CScreenQuad>()),
      moneyItems(std::make_unique<CMoneyItems>()) {
  // No file is named here: the battle's restore loads models and textures later, through
  // ForEachDrawable.
  moneyItems->Init();
  stageModel->InitDeviceObjects();
  skyBoard->Init();
  hpDisplay->Init();
  enemyCountDisplay->Init();
  timeDisplay->Init();
  cpGauge->Init();
  bulletIcon->Init();
  ammoDisplay->Init();
}

// Defined here because unique_ptr needs the complete types to delete them, and the header only
// declares them forward.
BattleObjects::~BattleObjects() = default;
