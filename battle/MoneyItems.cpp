/*
 * Scatters an amount of money as coins, moves and ages them, and hands their worth back when a box
 * touches them. SpawnMoney fills the coin list, UpdateCoins advances each coin on its own timer
 * from solid through blinking to fading, and both fading out and PickUpMoney erase from it. One
 * model object draws all coins, loaded with each coin's mesh in turn. Init has to make that model
 * before LoadModels can restore it or anything is drawn.
 */
#include "battle/MoneyItems.h"

#include <cmath>

#include "battle/RandomSource.h"

namespace {

constexpr float kTickSeconds = 0.025f;
constexpr float kSolidSeconds = 5.0f;
constexpr float kBlinkSeconds = 0.25f;
constexpr int kBlinksBeforeFade = 5;
constexpr float kToRadian = 3.14159265f / 180.0f;

}  // namespace

// The order matters: SpawnMoney divides by each value in turn, so the largest must come first to
// give the fewest coins.
CMoneyItems::CMoneyItems() : denominations{{500, "Money500.x"}, {100, "Money100.x"}, {50, "Money50.x"}} {}

CMoneyItems::~CMoneyItems() { DeleteModel(); }

int CMoneyItems::Init() {
  coinModel = std::make_unique<CModel>();
  coinModel->InitDeviceObjects();
  return 0;
}

int CMoneyItems::LoadModels() {
  if (coinModel) coinModel->RestoreDeviceObjects("Nothing");
  for (const auto& [value, file] : denominations) PreloadMesh(file);
  return 0;
}

int CMoneyItems::StartScene() {
  if (!coinModel) return 0;
  coinModel->SetAlpha(200);
  coinModel->StartScene();
  return 0;
}

int CMoneyItems::UpdateCoins() {
  // The index moves on only when the coin stays; after an erase the next coin has slid into the
  // same slot.
  for (size_t i = 0; i < coins.size();) {
    MoneyCoin& coin = coins[i];
    if (coin.tickTimer.GetElapsed() < kTickSeconds || coin.alpha <= 0) {
      ++i;
      continue;
    }
    switch (coin.phase) {
      case MoneyCoin::Solid:
        if (coin.lifeTimer.GetElapsed() >= kSolidSeconds) coin.phase = MoneyCoin::Blinking;
        break;
      case MoneyCoin::Blinking:
        if (coin.blinkTimer.GetElapsed() >= kBlinkSeconds) {
          coin.alpha = coin.blinkOn ? 255 : 1;
          coin.blinkOn = !coin.blinkOn;
          // The count is compared before it is raised, so the switch to fading comes on the toggle
          // that finds it at 5.
          if (coin.blinkCount++ >= kBlinksBeforeFade) {
            // Fading takes off 10 per tick and the coin is erased at exactly 0, so the start must
            // be a multiple of 10: 250 gets there in 25 ticks, while 255 would pass from 5 to -5.
            coin.alpha = 250;
            coin.phase = MoneyCoin::Fading;
          }
          coin.blinkTimer.Reset();
        }
        break;
      case MoneyCoin::Fading:
        coin.alpha -= 10;
        break;
      default:
        break;
    }
    if (coin.alpha == 0) {
      coins.erase(coins.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    coin.rotation.y += 5;
    coin.velocity *= 0.9f;
    coin.swayAngle += 10;
    // Taken once, after the damping and before either component changes, so both get the same sway
    // strength. A vertical speed of 4 is damped to 3.6 and gives 0.72.
    const float s = coin.velocity.y * 0.2f;
    coin.velocity.x += std::cos(coin.swayAngle * kToRadian) * s;
    coin.velocity.y += std::sin(coin.swayAngle * kToRadian) * s;
    coin.position += coin.velocity * 0.005f;
    // Restarting the timer allows one step per call at most; time beyond the tick length is not
    // caught up.
    coin.tickTimer.Reset();
    ++i;
  }
  return 0;
}

int CMoneyItems::RenderCoins() {
  if (!coinModel) return 0;
  for (const MoneyCoin& coin : coins) {
    // The model is shared, so everything that differs between coins must be set again before each
    // Render.
    coinModel->SetAlpha(coin.alpha);
    coinModel->SetPosition(coin.position);
    coinModel->SetRotationXYZ(coin.rotation.x, coin.rotation.y, coin.rotation.z);
    coinModel->Load(coin.denomination->second);
    coinModel->Render();
  }
  return 0;
}

void CMoneyItems::SpawnMoney(plat::Vec3 position, int amount) {
  RandomSource random;
  for (const auto& entry : denominations) {
    // An amount of 780 gives one 500, two 100 and one 50; the remaining 30 makes no coin. Zero or
    // a negative amount makes none.
    const int count = amount / entry.first;
    amount -= count * entry.first;
    for (int n = 0; n < count; ++n) {
      MoneyCoin& coin = coins.emplace_back();
      coin.position = position;
      coin.swayAngle = random.RandomBetween(360, 0, 1);
      // Points into the denominations list, which must therefore stay unchanged while coins exist.
      coin.denomination = &entry;
      coin.velocity = {random.RandomBetween(6, -3.8f, 3.5f), 4.0f, 5.0f};
      coin.tickTimer.Start();
      coin.lifeTimer.Start();
      coin.blinkTimer.Start();
    }
  }
}

int CMoneyItems::PickUpMoney(plat::Vec3 boxMin, plat::Vec3 boxMax, int* value) {
  *value = 0;
  // The box of the mesh drawn last (none before the first drawing).
  const plat::Vec3 coinMin = coinModel ? coinModel->GetBoundsMin() : plat::Vec3();
  const plat::Vec3 coinMax = coinModel ? coinModel->GetBoundsMax() : plat::Vec3();
  int taken = 0;
  for (size_t i = 0; i < coins.size();) {
    const MoneyCoin& coin = coins[i];
    // The coin's box is the mesh box shifted to its position, without its rotation; height plays
    // no part in the test.
    const float x1 = coin.position.x + coinMin.x, x2 = coin.position.x + coinMax.x;
    const float z1 = coin.position.z + coinMin.z, z2 = coin.position.z + coinMax.z;
    const bool overlapZ = z1 < boxMax.z && z2 > boxMin.z;
    const bool overlapX = x1 < boxMax.x && x2 > boxMin.x;
    // Contact counts only where a side of the given box lies less than 0.5 inside the coin's near
    // side. For a coin spanning x 10 to 12, a boxMax.x of 10.3 counts and 10.8 does not.
    const bool edgeInX = (x1 < boxMax.x && boxMax.x < x1 + 0.5f) || (x2 - 0.5f < boxMin.x && boxMin.x < x2);
    const bool edgeInZ = (z2 - 0.5f < boxMin.z && boxMin.z < z2) || (z1 < boxMax.z && boxMax.z < z1 + 0.5f);
    if ((overlapZ && edgeInX) || (overlapX && edgeInZ)) {
      *value += coin.denomination->first;
      coins.erase(coins.begin() + static_cast<std::ptrdiff_t>(i));
      taken = 1;
      continue;
    }
    ++i;
  }
  return taken;
}

// This lasts only until RenderCoins draws a coin, which puts that coin's own alpha on the model.
void CMoneyItems::SetAlpha(int alpha) {
  if (coinModel) coinModel->SetAlpha(alpha);
}

void CMoneyItems::AddAlpha(int step) {
  if (coinModel) coinModel->AddAlpha(step);
}

int CMoneyItems::InvalidateDeviceObjects() {
  if (coinModel) coinModel->InvalidateDeviceObjects();
  return 0;
}

// The coins stay listed and UpdateCoins still ages them, but none is drawn without a model.
void CMoneyItems::DeleteModel() { coinModel.reset(); }
