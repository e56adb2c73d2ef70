// Every built scene entered and left twenty times in a row: the texture cache, the mesh cache,
// the explosion meshes, the live drawables, the sound entries, the text objects and the fonts
// hold in each scene what they held there in the first round. Run under LSan (the sanitizer
// build) it also shows that nothing is left behind.
#include <algorithm>
#include <vector>

#include "SceneTestUtil.h"
#include "battle/BattleObjects.h"
#include "scenes/GarageObjects.h"
#include "scenes/PartBench.h"
#include "scenes/SaveMenuObjects.h"
#include "scenes/StoryObjects.h"
#include "scenes/TitleObjects.h"
#include "scenes/TownMapObjects.h"

namespace {

struct SoakScene {
  int id;
  const char* name;
  // What the scene needs before it is entered (a stage file, a sortie unit); may be null.
  void (*prepare)(CGameApp& app);
};

// The scenes' object sets: each exists exactly while one of its scenes is on.
struct SceneObjects {
  const char* name;
  bool (*exists)(const CGameApp& app);
  std::vector<int> scenes;
};
const SceneObjects kObjectSets[] = {
    {"title objects", [](const CGameApp& app) { return app.titleScreen != nullptr; }, {SceneId::Title}},
    {"story objects", [](const CGameApp& app) { return app.story != nullptr; }, {SceneId::Prologue, SceneId::Ending}},
    {"town map objects", [](const CGameApp& app) { return app.townMap != nullptr; }, {SceneId::TownMap}},
    {"garage objects", [](const CGameApp& app) { return app.garage != nullptr; }, {SceneId::Garage}},
    {"part bench", [](const CGameApp& app) { return app.partBench != nullptr; },
     {SceneId::Garage, SceneId::CustomizeShop, SceneId::PartsShop}},
    {"battle objects", [](const CGameApp& app) { return app.battle != nullptr; }, {SceneId::Battle}},
    {"save menu objects", [](const CGameApp& app) { return app.saveMenu != nullptr; }, {SceneId::SaveMenu}},
};

// Each scene joins this list once it is built.
const SoakScene kScenes[] = {
    {SceneId::Title, "title", nullptr},
    {SceneId::Prologue, "prologue", nullptr},
    {SceneId::TownMap, "town map", nullptr},
    {SceneId::Garage, "garage", nullptr},
    {SceneId::CustomizeShop, "customize shop", nullptr},
    {SceneId::PartsShop, "parts shop", nullptr},
    {SceneId::Battle, "battle", [](CGameApp& app) { app.stageFileName = "ガルム砂漠1.stg"; }},
    {SceneId::SaveMenu, "save menu", nullptr},
    {SceneId::Ending, "ending", nullptr},
};
constexpr int kRounds = 20;

using SceneSoak = SceneTest;

}  // namespace

TEST_F(SceneSoak, EachSceneHoldsTheSameAfterEveryRound) {
  UseSlot(0);
  std::vector<LiveCounts> first;
  for (int round = 0; round < kRounds; ++round) {
    for (size_t i = 0; i < std::size(kScenes); ++i) {
      const SoakScene& scene = kScenes[i];
      if (scene.prepare) scene.prepare(app);
      Enter(scene.id);
      // The scene left has dropped its objects; the one entered has made its own.
      for (const SceneObjects& set : kObjectSets) {
        const bool owned = std::find(set.scenes.begin(), set.scenes.end(), scene.id) != set.scenes.end();
        ASSERT_EQ(set.exists(app), owned) << set.name << " on entering " << scene.name;
      }
      Updates(3);
      DrawFrame();
      ASSERT_EQ(app.sceneId, scene.id) << scene.name;
      const LiveCounts now = Counts();
      if (round == 0) first.push_back(now);
      else ASSERT_EQ(now, first[i]) << scene.name << " in round " << round + 1;
    }
  }
  // The title shows its picture, its prompt and its menu; the prologue its model.
  EXPECT_GE(first[0].textures, 2u) << first[0];
  EXPECT_GE(first[0].drawables, 3) << first[0];
  EXPECT_GE(first[1].meshes, 1u) << first[1];
}
