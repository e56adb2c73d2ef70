// The two shops on the test clock: fixture parts (the shipped part models, so the grid draws),
// a fixture master and a live record, and the moves that bring a shop to a step.
#pragma once
#include <climits>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "SceneTestUtil.h"
#include "data/PartsMaster.h"
#include "engine/Model.h"
#include "scenes/ShopScene.h"
#include "script/MsgBox.h"
#include "scenes/PartBench.h"

struct ShopCase {
  int scene;
  const char* name;
  const char* greetingScript;  // game path
  const char* speaker;         // the clerk's speaker word
  const char* nameLine;        // and the name line it gives every page
};
const ShopCase kCustomize{SceneId::CustomizeShop, "customize shop",
                          "GameData\\Text\\CustomizeShop\\CustomizeShopStart1.Dat", "カスタマイズショップ店員・普：",
                          "カスタマイズショップ店員："};
const ShopCase kParts{SceneId::PartsShop, "parts shop", "GameData\\Text\\PartsShop\\PartsShopStart1.Dat",
                      "ショップ妹・普：", "ショップ妹："};
const ShopCase kShops[] = {kCustomize, kParts};

// A part at level 1, free, with its per-level tables up to its limit; `customize` gives the
// prices of levels 1, 2, … in turn.
inline PartPtr MakePart(int serial, PartKind kind, const std::string& name, const std::string& dataFile, int limit,
                        int price, std::vector<int> customize = {}, bool notForSale = false) {
  auto p = std::make_shared<PartRecord>();
  p->serial = serial;
  p->kind = PartKindWord(kind);
  p->name = name;
  p->dataFile = dataFile;
  p->levelLimit = limit;
  p->level = 1;
  p->price = price;
  p->notForSale = notForSale ? 1 : 0;
  p->owner = "Nothing";
  for (std::vector<int>* t : {&p->attack, &p->durability, &p->mobility, &p->rateOfFire, &p->homing, &p->maxAmmo})
    t->assign(static_cast<size_t>(limit) + 1, 1);
  p->customizePrice.assign(static_cast<size_t>(limit), 0);
  for (size_t k = 0; k < customize.size() && k + 1 < p->customizePrice.size(); ++k) p->customizePrice[k + 1] = customize[k];
  return p;
}

// An owned copy of a part, as the save reader makes one.
inline PartPtr Copy(const PartPtr& part, const std::string& owner = "Nothing") {
  auto copy = std::make_shared<PartRecord>(*part);
  copy->owner = owner;
  return copy;
}

// Two points within a float's rounding of each other.
inline testing::AssertionResult Near(const plat::Vec3& a, const plat::Vec3& b) {
  const float e = 1e-4f;
  if (std::fabs(a.x - b.x) < e && std::fabs(a.y - b.y) < e && std::fabs(a.z - b.z) < e) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", " << b.y
                                     << ", " << b.z << ")";
}

inline int KindOf(const PartRecord& part) { return KindOfWord(part.kind); }

class ShopTest : public SceneTest {
 protected:
  // The parts master of the game, replaced.
  void UseMaster(std::initializer_list<PartPtr> parts) {
    for (int k = 0; k < kPartKindCount; ++k) {
      app.masterByName[k].clear();
      app.masterByPrice[k].clear();
    }
    for (const PartPtr& p : parts) {
      app.masterByName[KindOf(*p)].emplace(p->name, p);
      app.masterByPrice[KindOf(*p)].emplace(p->price, p);
    }
  }
  // The live record: these owned parts and money.
  void UseOwned(std::initializer_list<PartPtr> parts, int money) {
    GameRecord record;
    record.valid = 1;
    record.money = money;
    for (const PartPtr& p : parts) {
      record.partsByName[KindOf(*p)].emplace(p->name, p);
      record.partsByPrice[KindOf(*p)].emplace(p->price, p);
    }
    UseLiveRecord(record);
  }

  // The page as it reads, without the box's line breaks.
  static std::string Page() {
    std::string page;
    for (char c : g_msgBox->pageText)
      if (c != '\n') page += c;
    return page;
  }
  void TypeOut() {
    for (int i = 0; i < 400 && (g_msgBox->revealing || g_msgBox->revealPos < g_msgBox->pageText.size()); ++i)
      Update(16);
  }

  // Into the shop and on to the kind column ("武器" selected).
  void ReachKinds(const ShopCase& shop) {
    Enter(shop.scene);
    ASSERT_EQ(app.sceneId, shop.scene);
    ASSERT_TRUE(UpdateUntil([&] { return app.sceneStep == ShopStep::Talk; }, 200, 30));
    for (int i = 0; i < 20 && app.sceneStep == ShopStep::Talk; ++i) {
      TypeOut();
      Tap(ActionIndex::Decide);
    }
    ASSERT_EQ(app.sceneStep, ShopStep::ChooseKind);
  }
  int SelectedKind() const { return app.partBench->selectedLeftButton ? (*app.partBench->selectedLeftButton)->first : 0; }
  // From the kind column: down to the button of that number, then decide.
  void ChooseKind(int number) {
    for (int i = 0; i < 8 && SelectedKind() != number; ++i) Tap(ActionIndex::Back);
    ASSERT_EQ(SelectedKind(), number);
    Tap(ActionIndex::Decide);
  }
  // The shop's grid of a kind (1 weapons, 2 bodies, 3 caterpillars).
  void ReachGrid(const ShopCase& shop, int kindNumber) {
    ReachKinds(shop);
    ChooseKind(kindNumber);
    ASSERT_EQ(app.sceneStep, ShopStep::ChoosePart);
  }
  PartRecord* SelectedPart() {
    const ViewEntry* view = Selected(app.partBench->partViews, app.partBench->selectedPartView);
    return view ? view->Part() : nullptr;
  }
  std::vector<PartRecord*> GridParts() const {
    std::vector<PartRecord*> parts;
    for (const auto& [serial, view] : app.partBench->partViews) parts.push_back(view.Part());
    return parts;
  }
  // The models a frame drew, in order: file and world position, one per model (a model
  // draws one call per subset, all with the same world matrix).
  struct DrawnModel {
    std::string file;
    plat::Vec3 position;
  };
  static std::vector<DrawnModel> DrawnModels(const std::vector<testdev::Draw>& draws) {
    std::vector<DrawnModel> models;
    const testdev::Draw* last = nullptr;
    for (const testdev::Draw& d : draws) {
      if (d.meshName.empty()) continue;
      if (!last || last->meshName != d.meshName || !(last->world == d.world))
        models.push_back({d.meshName, plat::Vec3(d.world(3, 0), d.world(3, 1), d.world(3, 2))});
      last = &d;
    }
    return models;
  }
};
