/*
 * Converts between the word list of a save and a GameRecord. Reader and writer share the marker
 * words and one fixed order: time, stages, units, parts, money. The reader takes a single cursor
 * through the sections and, once units and parts are in their maps, joins them by owner name. The
 * writer has no separate equipment entry, because the owner word after a part's level carries it.
 */
#include "data/SaveFile.h"

#include "data/PartsMaster.h"
#include "data/SectionReader.h"
#include "data/WordCursor.h"

namespace {

const std::string kNothing = "Nothing";
const std::string kSaveTime = "セーブ日時";
const std::string kStages = "／／ステージ情報";
const std::string kUnits = "／／味方タンク情報";
const std::string kParts = "／／所持パーツ情報";
const std::string kMoney = "所持金";

// One key pass of a unit record.
void ReadUnitKeys(CWordCursor& c, UnitRecord& u) {
  // Runs once per pass of ReadRecord, so keys may come in any order and a missing one leaves the
  // field's default.
  if (c.Is("操縦者名")) c.ReadWord(u.pilotName);
  if (c.Is("操縦者名ローマ字")) c.ReadWord(u.pilotNameRomaji);
  if (c.Is("タンクタイプ")) c.ReadWord(u.tankType);
  if (c.Is("キャラＩＤ")) c.ReadInt(u.characterId);
  if (c.Is("出撃フラグ")) c.ReadInt(u.sortieFlag);
  if (c.Is("最大ＨＰ")) c.ReadInt(u.maxHp);
  if (c.Is("ＨＰ")) c.ReadInt(u.hp);
  if (c.Is("最大ＣＰ")) c.ReadInt(u.maxCp);
  if (c.Is("ＣＰ")) c.ReadInt(u.cp);
}

}  // namespace

void ReadSaveRecordWords(const std::vector<std::string>& words, const PartsByName masterByName[kPartKindCount],
                         GameRecord& r) {
  r.fileRead = 1;
  CWordCursor c(words);

  if (c.Is(kSaveTime)) {
    std::tm& t = r.saveTime;
    // The file puts the weekday between year and month, and BuildSaveItems writes the same order.
    // The chain stops at the first read that fails.
    c.ReadInt(t.tm_year) && c.ReadInt(t.tm_wday) && c.ReadInt(t.tm_mon) && c.ReadInt(t.tm_mday) &&
        c.ReadInt(t.tm_hour) && c.ReadInt(t.tm_min) && c.ReadInt(t.tm_sec);
  }

  c.Step();
  ReadSection(c, kStages, [&] {
    const std::string place = c.Word();
    StageProgress p;
    c.ReadInt(p.opened) && c.ReadUnsigned(p.reachedStage) && c.ReadInt(p.lastStartedStage);
    // A place listed twice keeps its first progress.
    r.stageProgress.emplace(place, p);
  });

  // ReadSection ends on the closing marker, so one step reaches the next opening marker. The
  // sections must follow each other directly: on any other word the next reader reads nothing.
  c.Step();
  ReadSection(c, kUnits, [&] {
    if (!c.Is(kRecordMarker)) return;  // a stray word between the records
    auto unit = std::make_shared<UnitRecord>();
    ReadRecord(c, [&] { ReadUnitKeys(c, *unit); });
    r.unitsByPilot.emplace(unit->pilotName, unit);
    // The two maps reject duplicates separately: a second unit with a used id but a new pilot name
    // is found by name only.
    r.unitsById.emplace(unit->characterId, unit);
  });

  // Units must be read before parts, since isOwner looks the owner word up among their pilot
  // names.
  c.Step();
  // A free part's owner word is "Nothing" or left out.
  const auto isOwner = [&](const std::string& word) { return r.unitsByPilot.count(word) || word == kNothing; };
  ReadPartLists(c, kParts, [&](int kind) {
    if (PartPtr part = ReadPartEntry(c, masterByName[kind], kNothing, isOwner)) {
      // Both maps hold the same object, so a change of level or owner shows in either.
      r.partsByName[kind].emplace(part->name, part);
      r.partsByPrice[kind].emplace(part->price, part);
    }
  });

  c.Step();
  if (c.Is(kMoney)) c.ReadInt(r.money);

  // The slot shares the part with the maps. If a pilot owns two parts of one kind, the later in
  // name order takes the slot.
  for (int k = 0; k < kPartKindCount; ++k) {
    for (auto& [name, part] : r.partsByName[k]) {
      auto unit = r.unitsByPilot.find(part->owner);
      if (unit != r.unitsByPilot.end()) unit->second->Equipped(static_cast<PartKind>(k)) = part;
    }
  }
  r.valid = 1;
}

std::vector<std::string> BuildSaveItems(const GameRecord& r) {
  std::vector<std::string> items;
  // long long holds both int and uint32_t fields, so a reachedStage of 4294967295 is not written
  // as -1.
  const auto num = [&](long long v) { items.push_back(std::to_string(v)); };
  const std::tm& t = r.saveTime;
  items.push_back(kSaveTime);
  for (int v : {t.tm_year, t.tm_wday, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec}) num(v);

  items.push_back(kStages);
  for (const auto& [place, p] : r.stageProgress) {
    items.push_back(place);
    num(p.opened);
    num(p.reachedStage);
    num(p.lastStartedStage);
  }
  items.push_back(SectionEnd(kStages));

  items.push_back(kUnits);
  for (const auto& [pilot, u] : r.unitsByPilot) {
    if (!u) continue;
    items.insert(items.end(), {kRecordMarker, "操縦者名", u->pilotName, "タンクタイプ", u->tankType, "キャラＩＤ"});
    num(u->characterId);
    items.push_back("出撃フラグ");
    num(u->sortieFlag);
    items.push_back("最大ＨＰ");
    num(u->maxHp);
    items.push_back("ＨＰ");
    num(u->hp);
    items.push_back("最大ＣＰ");
    num(u->maxCp);
    items.push_back("ＣＰ");
    num(u->cp);
    items.push_back(kRecordMarker);
  }
  items.push_back(SectionEnd(kUnits));

  items.push_back(kParts);
  for (int k = 0; k < kPartKindCount; ++k) {
    items.push_back(PartListMarker(k));
    // Parts are saved from the price map; one held in partsByName alone would not be written.
    for (const auto& [price, part] : r.partsByPrice[k]) {
      if (!part) continue;
      items.push_back(part->name);
      num(part->level);
      items.push_back(part->owner);
    }
    items.push_back(SectionEnd(PartListMarker(k)));
  }
  items.push_back(SectionEnd(kParts));

  items.push_back(kMoney);
  num(r.money);
  return items;
}
