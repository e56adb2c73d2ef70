// The records of the game: a whole game (a save slot or the game being played), its units
// and parts, the combination key of the tank models, the stage being played, the progress
// at one place and the places of the town map.
//
// Units and parts are shared objects: every map entry, a record's sortie unit and a unit's
// equipped parts hold them, copies of a GameRecord share them, and each is released when
// its last holder lets go. Maps keyed by strings order byte-wise on unsigned bytes (the
// order of std::string); multimaps keep insertion order among equal keys.
#pragma once
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Math.h"

enum class PartKind : int { Weapon = 0, Body = 1, Caterpillar = 2 };
constexpr int kPartKindCount = 3;
inline int KindIndex(PartKind kind) { return static_cast<int>(kind); }
// "武器", "ボディ", "キャタピラ".
const std::string& PartKindWord(PartKind kind);

struct StageProgress {
  int opened = 0;                 // 1 when the place is listed on the town map
  uint32_t reachedStage = 0;      // highest stage number the player may choose
  int lastStartedStage = 0;       // last battle started at the place
};

struct PartRecord {
  int serial = 0;
  std::string kind;
  std::string name;
  // Per-level tables: entry i is the value at level i (1 … levelLimit); entry 0 is 0.
  std::vector<int> attack;
  std::vector<int> durability;
  std::vector<int> mobility;
  std::vector<int> rateOfFire;
  std::vector<int> homing;
  std::vector<int> maxAmmo;
  std::string dataFile;
  // Entry k (1 … levelLimit - 1) is the price of raising the level from k to k + 1.
  std::vector<int> customizePrice;
  int price = 0;
  int notForSale = 0;
  int level = 0;
  int levelLimit = 0;
  std::set<std::string> tankTypes;
  std::string owner;              // pilot name of the unit that has it equipped, "Nothing" when free
  std::string shopCommentFile;
};
using PartPtr = std::shared_ptr<PartRecord>;
using PartsByName = std::multimap<std::string, PartPtr>;
using PartsByPrice = std::multimap<int, PartPtr>;

// The value of one of the part's per-level tables at the part's level (its attack, its
// customize price, ...); 0 for a level the table has no entry for.
int PartLevelValue(const PartRecord& part, const std::vector<int> PartRecord::*table);

struct UnitRecord {
  int characterId = 0;
  std::string modelFile;
  std::string pilotName;
  std::string pilotNameRomaji;
  int sortieFlag = 0;
  std::string tankType;
  plat::Vec3 position;
  plat::Vec3 angle;
  int maxHp = 0;
  int hp = 0;
  int maxCp = 0;
  int cp = 0;
  int money = 0;
  PartPtr weapon;
  PartPtr body;
  PartPtr caterpillar;
  std::vector<plat::Vec3> route;

  PartPtr& Equipped(PartKind kind);
};
using UnitPtr = std::shared_ptr<UnitRecord>;

struct ComboKey {
  std::string weaponName;
  int weaponLevel = 0;
  std::string bodyName;
  int bodyLevel = 0;
  std::string caterpillarName;
  int caterpillarLevel = 0;

  bool operator<(const ComboKey& o) const;
  bool operator==(const ComboKey& o) const = default;
};
using ComboTable = std::map<ComboKey, std::string>;

struct GameRecord {
  int valid = 0;
  int fileRead = 0;
  std::tm saveTime{};
  std::map<std::string, StageProgress> stageProgress;
  std::map<std::string, UnitPtr> unitsByPilot;
  std::map<int, UnitPtr> unitsById;
  UnitPtr sortieUnit;
  PartsByName partsByName[kPartKindCount];
  PartsByPrice partsByPrice[kPartKindCount];
  int money = 0;

  // Lets go of every unit and part the record holds (objects still held elsewhere stay).
  void Release();
};

struct StageInfo {
  std::string category;
  int number = 0;
  std::string modelFile;
  std::string nextStageFile;
  plat::Vec3 position;
  plat::Vec3 angle;
  plat::Vec3 playerPosition;
  plat::Vec3 playerAngle;
  std::string openingStory;
  std::string endingStory;
  std::string bgmFile;
  std::vector<std::string> addPlaces;
  std::string nextCycle;
  std::map<std::string, UnitPtr> enemies;
  PartsByName enemyParts[kPartKindCount];

  // Before a stage file is read: clears what every stage file sets, keeps the category,
  // the next stage file, the music and the enemy maps.
  void Reset();
  // When a battle ends: lets go of the enemy units and parts and empties their maps.
  void ReleaseEnemies();
};

struct MapItemRecord {
  std::string name;
  plat::Vec2 position;
  int tabStop = 0;
  int maxStages = 0;
};
