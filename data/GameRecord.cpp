/*
 * Holds the small operations of the game records: the word and equipment slot of a part kind, the
 * order of model keys, the emptying of a game or stage, and the lookup of a value at a part's
 * level.
 */
#include "data/GameRecord.h"

const std::string& PartKindWord(PartKind kind) {
  static const std::string kWords[kPartKindCount] = {"武器", "ボディ", "キャタピラ"};
  return kWords[KindIndex(kind)];
}

PartPtr& UnitRecord::Equipped(PartKind kind) {
  switch (kind) {
    case PartKind::Weapon: return weapon;
    case PartKind::Body: return body;
    // Stands for Caterpillar. The result refers to the slot itself, so assigning through it equips
    // the part.
    default: return caterpillar;
  }
}

bool ComboKey::operator<(const ComboKey& o) const {
  if (int c = weaponName.compare(o.weaponName)) return c < 0;
  if (weaponLevel != o.weaponLevel) return weaponLevel < o.weaponLevel;
  if (int c = bodyName.compare(o.bodyName)) return c < 0;
  if (bodyLevel != o.bodyLevel) return bodyLevel < o.bodyLevel;
  if (int c = caterpillarName.compare(o.caterpillarName)) return c < 0;
  return caterpillarLevel < o.caterpillarLevel;
}

void GameRecord::Release() {
  unitsByPilot.clear();
  unitsById.clear();
  sortieUnit.reset();
  for (int k = 0; k < kPartKindCount; ++k) {
    partsByPrice[k].clear();
    partsByName[k].clear();
  }
}

void StageInfo::Reset() {
  number = 0;
  modelFile.clear();
  openingStory.clear();
  endingStory.clear();
  position = angle = playerPosition = playerAngle = plat::Vec3();
  addPlaces.clear();
  nextCycle = "Nothing";
}

void StageInfo::ReleaseEnemies() {
  enemies.clear();
  for (auto& parts : enemyParts) parts.clear();
}

int PartLevelValue(const PartRecord& part, const std::vector<int> PartRecord::*table) {
  const std::vector<int>& values = part.*table;
  // The sign is tested before the cast, which would turn -1 into a huge index. With a table of 0,
  // 5, 8, level 2 gives 8 and level 3 gives 0.
  return part.level >= 0 && static_cast<size_t>(part.level) < values.size() ? values[static_cast<size_t>(part.level)] : 0;
}
