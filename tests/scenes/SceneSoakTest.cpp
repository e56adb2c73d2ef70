// Every built scene entered and left twenty times in a row: the texture cache, the mesh cache,
// the explosion meshes, the live drawables, the sound entries, the text objects and the fonts
// hold in each scene what they held there in the first round. Run under LSan (the sanitizer
// build) it also shows that nothing is left behind.
#include "SceneTestUtil.h"
#include "battle/BattleObjects.h"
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
  // Whether the scene's own objects exist; null while they still live on the game object.
  bool (*built)(const CGameApp& app);
};

bool TitleBuilt(const CGameApp& app) { return app.titleScreen != nullptr; }
bool StoryBuilt(const CGameApp& app) { return app.story != nullptr; }
bool TownMapBuilt(const CGameApp& app) { return app.townMap != nullptr; }
bool BattleBuilt(const CGameApp& app) { return app.battle != nullptr; }
bool SaveMenuBuilt(const CGameApp& app) { return app.saveMenu != nullptr; }

// Each scene joins this list once it is built.
const SoakScene kScenes[] = {
    {SceneId::Title, "title", nullptr, TitleBuilt},
    {SceneId::Prologue, "prologue", nullptr, StoryBuilt},
    {SceneId::TownMap, "town map", nullptr, TownMapBuilt},
    {SceneId::Garage, "garage", nullptr, nullptr},
    {SceneId::CustomizeShop, "customize shop", nullptr, nullptr},
    {SceneId::PartsShop, "parts shop", nullptr, nullptr},
    {SceneId::Battle, "battle", [](CGameApp& app) { app.stageFileName = "ガルム砂漠1.stg"; }, BattleBuilt},
    {SceneId::SaveMenu, "save menu", nullptr, SaveMenuBuilt},
    {SceneId::Ending, "ending", nullptr, StoryBuilt},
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
      for (const SoakScene& other : kScenes) {
        if (other.built && other.built != scene.built) {
          ASSERT_FALSE(other.built(app)) << other.name << " on entering " << scene.name;
        }
      }
      if (scene.built) {
        ASSERT_TRUE(scene.built(app)) << scene.name;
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
