#include <gtest/gtest.h>

#include "data/GameRecord.h"

namespace {
ComboKey Key(std::string w, int wl, std::string b, int bl, std::string c, int cl) {
  ComboKey k;
  k.weaponName = std::move(w);
  k.weaponLevel = wl;
  k.bodyName = std::move(b);
  k.bodyLevel = bl;
  k.caterpillarName = std::move(c);
  k.caterpillarLevel = cl;
  return k;
}
}  // namespace

TEST(Records, ComboKeysOrderFieldByFieldWithUnsignedBytes) {
  EXPECT_TRUE(Key("a", 1, "b", -1, "c", 1) < Key("a", 1, "b", 0, "c", 1));
  EXPECT_FALSE(Key("a", 1, "b", 0, "c", 1) < Key("a", 1, "b", -1, "c", 1));
  EXPECT_TRUE(Key("ab", 9, "", 0, "", 0) < Key("abc", 0, "", 0, "", 0));   // a prefix first
  EXPECT_TRUE(Key("Z", 0, "", 0, "", 0) < Key("\x81\x40", 0, "", 0, "", 0));  // 0x81 after ASCII
  EXPECT_TRUE(Key("a", 2, "a", 0, "", 0) < Key("a", 3, "", 0, "", 0));     // weapon level before body name
  const ComboKey same = Key("a", 1, "b", 2, "c", 3);
  EXPECT_FALSE(same < same);

  // The maps keyed by names order the same way.
  std::map<std::string, int> m = {{"\x81\x40", 1}, {"Z", 2}, {"ZZ", 3}};
  EXPECT_EQ(m.begin()->first, "Z");
  EXPECT_EQ(m.rbegin()->first, "\x81\x40");
}

TEST(Records, ConstructionDefaults) {
  GameRecord g;
  EXPECT_EQ(g.valid, 0);
  EXPECT_EQ(g.fileRead, 0);
  EXPECT_EQ(g.money, 0);
  EXPECT_EQ(g.saveTime.tm_year, 0);
  EXPECT_EQ(g.saveTime.tm_mday, 0);
  EXPECT_EQ(g.sortieUnit, nullptr);
  PartRecord p;
  EXPECT_EQ(p.level, 0);
  EXPECT_EQ(p.levelLimit, 0);
  EXPECT_TRUE(p.attack.empty());
  UnitRecord u;
  EXPECT_EQ(u.weapon, nullptr);
  EXPECT_EQ(u.position, plat::Vec3());
  StageInfo s;
  s.category = "街";
  s.nextStageFile = "次.stg";
  s.number = 3;
  s.addPlaces = {"a"};
  s.Reset();
  EXPECT_EQ(s.nextCycle, "Nothing");
  EXPECT_EQ(s.number, 0);
  EXPECT_TRUE(s.addPlaces.empty());
  EXPECT_EQ(s.category, "街");  // kept for the step machine
  EXPECT_EQ(s.nextStageFile, "次.stg");
}

// A slot record and the live record copied from it share their units and parts; entries
// added to one record's maps stay out of the other's, and every object is let go once the
// last holder releases it.
TEST(Records, CopiesShareUnitsAndPartsAndReleaseThemOnce) {
  std::weak_ptr<UnitRecord> unitSeen;
  std::weak_ptr<PartRecord> oldWeapon, newWeapon, bought;
  {
    GameRecord slots[4];
    {
      auto unit = std::make_shared<UnitRecord>();
      unit->pilotName = "ミナ";
      auto w1 = std::make_shared<PartRecord>();
      w1->name = "砲A";
      w1->owner = "ミナ";
      auto w2 = std::make_shared<PartRecord>();
      w2->name = "砲B";
      w2->owner = "Nothing";
      unit->weapon = w1;
      slots[1].unitsByPilot.emplace(unit->pilotName, unit);
      slots[1].unitsById.emplace(0, unit);
      slots[1].sortieUnit = unit;
      for (const auto& p : {w1, w2}) {
        slots[1].partsByName[0].emplace(p->name, p);
        slots[1].partsByPrice[0].emplace(p->price, p);
      }
      unitSeen = unit;
      oldWeapon = w1;
      newWeapon = w2;
    }
    GameRecord live;
    live = slots[1];
    // The garage equips the other weapon in the live game: the slot sees it too.
    auto unit = live.unitsByPilot.at("ミナ");
    unit->weapon = newWeapon.lock();
    unit->weapon->owner = "ミナ";
    oldWeapon.lock()->owner = "Nothing";
    EXPECT_EQ(slots[1].unitsByPilot.at("ミナ")->weapon->name, "砲B");
    // A part bought afterwards is listed in the live record only.
    auto part = std::make_shared<PartRecord>();
    part->name = "砲C";
    live.partsByName[0].emplace(part->name, part);
    live.partsByPrice[0].emplace(0, part);
    bought = part;
    part.reset();
    unit.reset();
    EXPECT_EQ(slots[1].partsByName[0].size(), 2u);
    EXPECT_EQ(live.partsByName[0].size(), 3u);

    // Saved into slots 1 and 2: three records hold the same objects.
    slots[1] = live;
    slots[2] = live;
    for (GameRecord& r : slots) r.Release();
    EXPECT_FALSE(unitSeen.expired());  // the live record still holds them
    EXPECT_FALSE(bought.expired());
  }
  EXPECT_TRUE(unitSeen.expired());
  EXPECT_TRUE(oldWeapon.expired());
  EXPECT_TRUE(newWeapon.expired());
  EXPECT_TRUE(bought.expired());
}

TEST(Records, PartLevelValueReadsTheTableAtTheLevelAndZeroOutsideIt) {
  PartRecord part;
  part.attack = {0, 3, 5, 8};
  part.customizePrice = {0, 100, 250};
  const struct {
    int level;
    int attack, price;
  } cases[] = {{1, 3, 100}, {3, 8, 0}, {0, 0, 0}, {4, 0, 0}, {-1, 0, 0}};
  for (const auto& c : cases) {
    part.level = c.level;
    EXPECT_EQ(PartLevelValue(part, &PartRecord::attack), c.attack) << "level " << c.level;
    EXPECT_EQ(PartLevelValue(part, &PartRecord::customizePrice), c.price) << "level " << c.level;
  }
}
