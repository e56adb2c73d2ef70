// The coins that destroyed enemy tanks drop: their money split into coins of 500, 100 and 50
// that pop out of the wreck with a random sideways push, spin and bob, stay solid for five
// seconds, blink, fade out and vanish unless the player's tank drives over them first. Every
// coin is drawn with one shared model at the coin's own alpha; playing the coin sounds and
// adding the money are the battle's business.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Model.h"
#include "engine/Timer.h"
#include "platform/Math.h"

// One coin on the field.
struct MoneyCoin {
  enum Phase : int { Solid = 0, Blinking = 1, Fading = 2 };

  plat::Vec3 position;
  plat::Vec3 rotation;   // degrees; y grows by 5 a tick
  float swayAngle = 0;   // degrees; steers the velocity
  plat::Vec3 velocity;   // per tick, applied with the factor 0.005
  int alpha = 255;
  const std::pair<const int, std::string>* denomination = nullptr;  // value and model file
  int blinkCount = 0;
  int phase = Solid;
  CTimer tickTimer;   // the 0.025 s motion tick
  CTimer lifeTimer;   // since the drop: ends the solid phase
  CTimer blinkTimer;  // the 0.25 s blink toggles
  int blinkOn = 0;    // the alpha of the next toggle: 255 when set, else 1
};

class CMoneyItems {
 public:
  // Coin value -> model file, largest first.
  using Denominations = std::map<int, std::string, std::greater<int>>;

  CMoneyItems();
  ~CMoneyItems();
  CMoneyItems(const CMoneyItems&) = delete;
  CMoneyItems& operator=(const CMoneyItems&) = delete;

  // Makes the coin model.
  int Init();
  // The coin model without a mesh, and the three coin meshes in the mesh cache.
  int LoadModels();
  int StartScene();
  // Advances every coin whose tick has come: its life, blinking or fading, then its motion.
  int UpdateCoins();
  int RenderCoins();
  // Coins worth the amount at the position (what is left below 50 is lost); the generator is
  // seeded again first, so drops within one second repeat the same random values.
  void SpawnMoney(plat::Vec3 position, int amount);
  // Takes the coins one of whose x-z edges lies inside the box within 0.5 of its opposite
  // face; *value is their sum (0 for none). 1 when a coin was taken.
  int PickUpMoney(plat::Vec3 boxMin, plat::Vec3 boxMax, int* value);
  int GetCoinCount() const { return static_cast<int>(coins.size()); }
  // The shared model's alpha: drawing gives it each coin's own, so the coins keep theirs.
  void SetAlpha(int alpha);
  void AddAlpha(int step);
  int InvalidateDeviceObjects();
  void DeleteModel();

  Denominations denominations;
  std::vector<MoneyCoin> coins;
  std::unique_ptr<CModel> coinModel;
};
