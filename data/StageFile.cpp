/*
 * Reads a stage's word list into a StageInfo, then links the stage to the live game's progress and
 * to the model table. One cursor passes the stage data, the player's start, the enemies and the
 * enemy parts in that order, each section being tested only where the one before it ended. Enemies
 * come before parts because owner words are looked up among them. AssignStageModels needs the
 * equipment set at the end of ReadStageWords, since its keys are built from the equipped parts.
 */
#include "data/StageFile.h"

#include "data/NumberWord.h"
#include "data/PartsMaster.h"
#include "data/WordCursor.h"
#include "platform/Result.h"

namespace {

const std::string kRecord = "／／";
const std::string kStage = "／／ステージ情報";
const std::string kStageEnd = "／／ステージ情報終わり";
const std::string kPlayer = "／／プレイヤー初期設定";
const std::string kPlayerEnd = "／／プレイヤー初期設定終わり";
const std::string kEnemies = "／／敵情報";
const std::string kEnemiesEnd = "／／敵情報終わり";
const std::string kParts = "／／敵所持パーツ情報";
const std::string kPartsEnd = "／／敵所持パーツ情報終わり";
const std::string kListStart[kPartKindCount] = {"／／武器", "／／ボディ", "／／キャタピラ"};
const std::string kListEnd[kPartKindCount] = {"／／武器終わり", "／／ボディ終わり", "／／キャタピラ終わり"};

// The cursor still rests on the opening marker at the first pass; it matches no key and is stepped
// over. The loop leaves the cursor on the end marker, which the caller's Step passes.
void ReadStageData(CWordCursor& c, StageInfo& s) {
  while (!c.AtEnd() && !c.Is(kStageEnd)) {
    if (c.Is("ステージ分類")) c.ReadWord(s.category);
    if (c.Is("ステージ番号")) c.ReadInt(s.number);
    if (c.Is("ステージＸファイル名")) c.ReadWord(s.modelFile);
    if (c.Is("位置")) c.ReadVec3(s.position);
    if (c.Is("アングル")) c.ReadVec3(s.angle);
    if (c.Is("次のステージファイル")) c.ReadWord(s.nextStageFile);
    // Step moves onto the file name; if the list ends there, the story path stays as it was.
    if (c.Is("ＯＰストーリーファイル") && c.Step()) s.openingStory = "Stage\\" + c.Word();
    if (c.Is("ＥＤストーリーファイル") && c.Step()) s.endingStory = "Stage\\" + c.Word();
    if (c.Is("ＢＧＭファイル")) c.ReadWord(s.bgmFile);
    if (c.Is("アドプレイス情報")) c.ReadList(kRecord, [&](const std::string& w) { s.addPlaces.push_back(w); });
    if (c.Is("ネクストサイクル情報")) c.ReadWord(s.nextCycle);
    c.Step();
  }
}

void ReadPlayerStart(CWordCursor& c, StageInfo& s) {
  while (!c.AtEnd() && !c.Is(kPlayerEnd)) {
    if (c.Is("位置")) c.ReadVec3(s.playerPosition);
    if (c.Is("アングル")) c.ReadVec3(s.playerAngle);
    c.Step();
  }
}

// The route of a route-following tank: the word after the type is passed over, then points
// of three words up to the closing "//", on which the cursor rests. A point cut off by the
// end of the list is dropped.
void ReadRoute(CWordCursor& c, UnitRecord& u) {
  // ReadWord left the cursor on the type, so the first Step reaches the ignored word and the
  // second the x of the first point.
  if (!c.Step() || !c.Step()) return;  // the word after the type is passed over untested
  while (!c.AtEnd() && !c.Is("//")) {
    plat::Vec3 p;
    // x is the word already under the cursor, while y and z are stepped to. The words 1 0 5 2 0 6
    // // give the points (1, 0, 5) and (2, 0, 6).
    ScanFloat(c.Word(), p.x);
    if (!c.ReadFloat(p.y) || !c.ReadFloat(p.z)) return;
    u.route.push_back(p);
    c.Step();
  }
}

void ReadEnemy(CWordCursor& c, UnitRecord& u) {
  while (!c.AtEnd() && !c.Is(kRecord)) {
    if (c.Is("操縦者名")) c.ReadWord(u.pilotName);
    if (c.Is("位置")) c.ReadVec3(u.position);
    if (c.Is("アングル")) c.ReadVec3(u.angle);
    if (c.Is("最大ＨＰ")) c.ReadInt(u.maxHp);
    if (c.Is("ＨＰ")) c.ReadInt(u.hp);
    if (c.Is("最大ＣＰ")) c.ReadInt(u.maxCp);
    if (c.Is("ＣＰ")) c.ReadInt(u.cp);
    if (c.Is("所持金")) c.ReadInt(u.money);
    // The type only has to contain RootTracer. The route closes with the half-width //, which is a
    // different word from the full-width ／／ that ends the enemy record.
    if (c.Is("タンクタイプ") && c.ReadWord(u.tankType) && u.tankType.find("RootTracer") != std::string::npos)
      ReadRoute(c, u);
    c.Step();
  }
}

void ReadEnemyPart(CWordCursor& c, int kind, const PartsByName& master, StageInfo& s) {
  const PartRecord* source = FindMasterPart(master, c.Word());
  // A copy, so that this stage's level and owner do not alter the master part.
  PartPtr part = source ? std::make_shared<PartRecord>(*source) : nullptr;
  int level = source ? source->level : 1;
  c.ReadInt(level);
  c.Step();
  std::string owner;
  // A word that is no enemy's pilot name is not consumed; it is read as the name of the next part.
  if (!c.AtEnd() && s.enemies.count(c.Word())) {
    owner = c.Word();
    c.Step();
  }
  if (!part) return;  // a part the master does not know is passed over with its words
  part->level = ClampLevel(level, *part);
  part->owner = owner;
  s.enemyParts[kind].emplace(part->name, part);
}

}  // namespace

void ReadStageWords(const std::vector<std::string>& words, const PartsByName masterByName[kPartKindCount],
                    StageInfo& s) {
  CWordCursor c(words);
  if (c.Is(kStage)) ReadStageData(c, s);

  c.Step();
  if (c.Is(kPlayer)) ReadPlayerStart(c, s);

  c.Step();
  if (c.Is(kEnemies)) {
    while (c.Step() && !c.Is(kEnemiesEnd)) {
      if (!c.Is(kRecord)) continue;
      auto unit = std::make_shared<UnitRecord>();
      c.Step();
      ReadEnemy(c, *unit);
      s.enemies.emplace(unit->pilotName, unit);
    }
  }

  c.Step();
  if (c.Is(kParts)) {
    while (c.Step() && !c.Is(kPartsEnd)) {
      for (int k = 0; k < kPartKindCount; ++k) {
        if (!c.Is(kListStart[k])) continue;
        c.Step();
        while (!c.AtEnd() && !c.Is(kListEnd[k])) ReadEnemyPart(c, k, masterByName[k], s);
        break;
      }
    }
  }

  // A part without an owner word has the empty owner, which is the pilot name of an enemy
  // whose record names none: such an enemy gets it.
  for (int k = 0; k < kPartKindCount; ++k) {
    for (auto& [name, part] : s.enemyParts[k]) {
      auto enemy = s.enemies.find(part->owner);
      // The enemy and enemyParts share one part object. A later part of the same kind and owner
      // replaces the earlier one.
      if (enemy != s.enemies.end()) enemy->second->Equipped(static_cast<PartKind>(k)) = part;
    }
  }
}

// Both flags are only ever set to 1 here, so the caller must give them their starting values. A
// category without a progress entry changes nothing.
void ApplyStageProgress(const StageInfo& stage, GameRecord& live, int& openingStorySeen, int& clearedBefore) {
  auto it = live.stageProgress.find(stage.category);
  if (it == live.stageProgress.end()) return;
  StageProgress& p = it->second;
  const uint32_t number = static_cast<uint32_t>(stage.number);
  // This comparison must come before the store below, which would make it true every time. For
  // stage 3 with last started 3 and reached 4, both flags are set; with reached 3, only
  // openingStorySeen is.
  if (static_cast<uint32_t>(p.lastStartedStage) >= number) openingStorySeen = 1;
  p.lastStartedStage = stage.number;
  if (p.reachedStage > number) clearedBefore = 1;
}

// The key is left untouched when a part is missing, as the check comes before the first
// assignment.
bool MakeComboKey(const UnitRecord& u, ComboKey& key) {
  if (!u.weapon || !u.body || !u.caterpillar) return false;
  key.weaponName = u.weapon->name;
  key.weaponLevel = u.weapon->level;
  key.bodyName = u.body->name;
  key.bodyLevel = u.body->level;
  key.caterpillarName = u.caterpillar->name;
  key.caterpillarLevel = u.caterpillar->level;
  return true;
}

// Stops at the first failure: units handled before it keep their new modelFile, and the failing
// unit keeps its old one.
int AssignStageModels(const ComboTable& table, UnitRecord* sortieUnit, StageInfo& stage) {
  const auto assign = [&](UnitRecord* u) {
    ComboKey key;
    if (!u || !MakeComboKey(*u, key)) return false;
    auto it = table.find(key);
    if (it == table.end()) return false;
    u->modelFile = it->second;
    return true;
  };
  if (!assign(sortieUnit)) return E_FAIL;
  for (auto& [pilot, enemy] : stage.enemies)
    if (!assign(enemy.get())) return E_FAIL;
  return 1;
}
