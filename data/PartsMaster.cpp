#include "data/PartsMaster.h"

#include <algorithm>

#include "data/NumberWord.h"
#include "data/WordCursor.h"

namespace {

const std::string kSection = "／／パーツ情報";
const std::string kSectionEnd = "／／パーツ情報終わり";
const std::string kRecord = "／／";

// Every per-level table of a finished part covers levels 1 … its limit, also for keys the
// record left out or read before its level limit, so no level in range reads past a table.
void CompleteTables(PartRecord& p) {
  const size_t levels = static_cast<size_t>(std::max(p.levelLimit, 1)) + 1;
  for (std::vector<int>* t : {&p.attack, &p.durability, &p.mobility, &p.rateOfFire, &p.homing, &p.maxAmmo})
    if (t->size() < levels) t->resize(levels, 0);
  if (p.customizePrice.size() < levels - 1) p.customizePrice.resize(levels - 1, 0);
}

void ReadPartRecord(CWordCursor& c, PartRecord& p) {
  while (!c.AtEnd() && !c.Is(kRecord)) {
    // L is the level limit the record holds when a per-level key is read.
    const auto table = [&](std::vector<int>& t) {
      c.ReadTable(t, 1, p.levelLimit, static_cast<size_t>(p.levelLimit) + 1);
    };
    if (c.Is("大分類")) c.ReadWord(p.kind);
    if (c.Is("パーツ名")) c.ReadWord(p.name);
    if (c.Is("カスタマイズ上限")) {
      c.ReadInt(p.levelLimit);
      p.levelLimit = std::clamp(p.levelLimit, 0, kMaxLevelLimit);
    }
    if (c.Is("攻撃力")) table(p.attack);
    if (c.Is("連射性")) table(p.rateOfFire);
    if (c.Is("最大弾数")) table(p.maxAmmo);
    if (c.Is("ホーミング性")) table(p.homing);
    if (c.Is("耐久値")) table(p.durability);
    if (c.Is("機動力")) table(p.mobility);
    if (c.Is("データファイル名")) c.ReadWord(p.dataFile);
    if (c.Is("ショップコメントファイル名")) c.ReadWord(p.shopCommentFile);
    if (c.Is("カスタマイズ価格")) c.ReadTable(p.customizePrice, 1, p.levelLimit - 1, static_cast<size_t>(p.levelLimit));
    if (c.Is("価格")) c.ReadInt(p.price);
    if (c.Is("非売品")) p.notForSale = 1;
    if (c.Is("装備可能タンクタイプ")) c.ReadList("//", [&](const std::string& w) { p.tankTypes.insert(w); });
    c.Step();
  }
}

}  // namespace

int KindOfWord(const std::string& word) {
  for (int k = 0; k < kPartKindCount; ++k)
    if (word == PartKindWord(static_cast<PartKind>(k))) return k;
  return -1;
}

const PartRecord* FindMasterPart(const PartsByName& byName, const std::string& name) {
  auto it = byName.find(name);
  return it == byName.end() ? nullptr : it->second.get();
}

int ClampLevel(int level, const PartRecord& part) { return std::clamp(level, 1, std::max(part.levelLimit, 1)); }

PartPtr ReadPartEntry(CWordCursor& c, const PartsByName& master, const std::string& noOwner,
                      const std::function<bool(const std::string&)>& isOwner) {
  const PartRecord* source = FindMasterPart(master, c.Word());
  int level = source ? source->level : 1;
  c.ReadInt(level);
  c.Step();
  std::string owner = noOwner;
  if (!c.AtEnd() && isOwner(c.Word())) {
    owner = c.Word();
    c.Step();
  }
  if (!source) return nullptr;
  auto part = std::make_shared<PartRecord>(*source);
  part->level = ClampLevel(level, *part);
  part->owner = owner;
  return part;
}

int ReadPartsMasterWords(const std::vector<std::string>& words, PartsByPrice byPrice[kPartKindCount],
                         PartsByName byName[kPartKindCount]) {
  CWordCursor c(words);
  if (!c.Is(kSection)) return 1;
  int serial = 1;
  while (c.Step() && !c.Is(kSectionEnd)) {
    if (!c.Is(kRecord)) continue;
    auto part = std::make_shared<PartRecord>();
    c.Step();
    ReadPartRecord(c, *part);
    // At the closing word (or where the list ended): the part is complete.
    part->serial = serial++;
    part->level = 1;
    part->owner = "Nothing";
    CompleteTables(*part);
    const int kind = KindOfWord(part->kind);
    if (kind < 0) continue;
    byPrice[kind].emplace(part->price, part);
    byName[kind].emplace(part->name, part);
  }
  return 1;
}

int ReadCombinationWords(const std::vector<std::string>& words, ComboTable& table) {
  // Whole seven-word records only: a record cut off by the end of the list has no model.
  for (size_t i = 0; i + 7 <= words.size(); i += 7) {
    ComboKey key;
    key.weaponName = words[i];
    ScanInt(words[i + 1], key.weaponLevel);
    key.bodyName = words[i + 2];
    ScanInt(words[i + 3], key.bodyLevel);
    key.caterpillarName = words[i + 4];
    ScanInt(words[i + 5], key.caterpillarLevel);
    table.emplace(std::move(key), words[i + 6]);
  }
  return 1;
}
