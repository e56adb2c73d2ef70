// The battle scene on the real game object (the scene harness): fixture stages written as
// stage files into the work folder, fixture models beside the build's (the work folder's
// XFile becomes a folder of links to the build's models plus the test's own under Fixture\),
// and helpers that run the battle to a step.
//
//   class MyBattle : public BattleSceneTest {};
//   TEST_F(MyBattle, Something) {
//     StageSpec stage;
//     stage.enemies.push_back(EnemySpec{});         // one plain enemy 6 units ahead
//     StoreStage("Test1.stg", stage);
//     EnterBattle("Test1.stg");                      // through the scene change
//     ASSERT_TRUE(RunToStep(BattleStep::Fighting));
//     EXPECT_EQ(app.battle->tanks.size(), 2u);
//   }
#pragma once
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../battle/BattleTestUtil.h"
#include "../scenes/SceneTestUtil.h"
#include "battle/BattleObjects.h"
#include "battle/MoneyItems.h"
#include "battle/Tank.h"
#include "engine/SoundManager.h"

namespace battlescene {

struct EnemySpec {
  std::string pilot = "標的Ａ";
  plat::Vec3 position{0, 0, 6};
  plat::Vec3 angle{0, 180, 0};
  int maxHp = 10, hp = 10, maxCp = 50, cp = 50, money = 0;
  std::string tankType = "Target1";  // neither tracer nor grunt: it never acts
  std::vector<plat::Vec3> route;
  std::string weapon = "ミサイル砲", body = "軽装甲ボディ", caterpillar = "標準キャタピラ";
  int weaponLevel = 1, bodyLevel = 1, caterpillarLevel = 1;
};

// An enemy that never acts, at `at`, carrying `money`.
inline EnemySpec Target(const char* pilot, plat::Vec3 at, int money = 0, int hp = 10) {
  EnemySpec e;
  e.pilot = pilot;
  e.position = at;
  e.money = money;
  e.hp = e.maxHp = hp;
  return e;
}

// A stage file; every key is written (an empty value leaves the key out).
struct StageSpec {
  std::string category = "ガルム砂漠";
  int number = 1;
  std::string model = "Stage\\Arena1.x";
  std::string next = "Nothing";
  std::string opening = "Nothing", ending = "Nothing";
  std::string bgm = "Battle1.mid";
  std::vector<std::string> addPlaces;
  std::string nextCycle = "Nothing";
  plat::Vec3 playerPosition{0, 0, 0}, playerAngle{0, 0, 0};
  std::vector<EnemySpec> enemies;

  std::string Text() const {
    std::ostringstream s;
    auto key = [&](const char* name, const std::string& value) {
      if (!value.empty()) s << name << " " << value << "\n";
    };
    auto vec = [&](const char* name, const plat::Vec3& v) { s << name << " " << v.x << " " << v.y << " " << v.z << "\n"; };
    s << "／／ステージ情報\n";
    key("ステージ分類", category);
    s << "ステージ番号 " << number << "\n";
    key("ステージＸファイル名", model);
    s << "位置 0 0 0\nアングル 0 0 0\n";
    key("次のステージファイル", next);
    key("ＯＰストーリーファイル", opening);
    key("ＥＤストーリーファイル", ending);
    key("ＢＧＭファイル", bgm);
    s << "アドプレイス情報 ／／";
    for (const std::string& place : addPlaces) s << " " << place;
    s << " ／／\n";
    key("ネクストサイクル情報", nextCycle);
    s << "／／ステージ情報終わり\n／／プレイヤー初期設定\n";
    vec("位置", playerPosition);
    vec("アングル", playerAngle);
    s << "／／プレイヤー初期設定終わり\n／／敵情報\n";
    for (const EnemySpec& e : enemies) {
      s << "／／\n操縦者名 " << e.pilot << "\n";
      vec("位置", e.position);
      vec("アングル", e.angle);
      s << "最大ＨＰ " << e.maxHp << "\nＨＰ " << e.hp << "\n最大ＣＰ " << e.maxCp << "\nＣＰ " << e.cp << "\n所持金 "
        << e.money << "\nタンクタイプ " << e.tankType;
      if (!e.route.empty()) {
        s << " //";
        for (const plat::Vec3& p : e.route) s << " " << p.x << " " << p.y << " " << p.z;
        s << " //";
      }
      s << "\n／／\n";
    }
    s << "／／敵情報終わり\n／／敵所持パーツ情報\n";
    auto parts = [&](const char* kind, auto name, auto level) {
      s << "／／" << kind << "\n";
      for (const EnemySpec& e : enemies)
        if (!(e.*name).empty()) s << e.*name << " " << e.*level << " " << e.pilot << "\n";
      s << "／／" << kind << "終わり\n";
    };
    parts("武器", &EnemySpec::weapon, &EnemySpec::weaponLevel);
    parts("ボディ", &EnemySpec::body, &EnemySpec::bodyLevel);
    parts("キャタピラ", &EnemySpec::caterpillar, &EnemySpec::caterpillarLevel);
    s << "／／敵所持パーツ情報終わり\n";
    return s.str();
  }
};

// Boxes as one text .x mesh, each with the faces of battletest::BoxX.
inline std::string BoxesX(const std::vector<std::pair<plat::Vec3, plat::Vec3>>& boxes) {
  std::ostringstream s;
  s << "xof 0303txt 0032\nMesh {\n" << boxes.size() * 8 << ";\n";
  for (size_t b = 0; b < boxes.size(); ++b) {
    const auto& [lo, hi] = boxes[b];
    const float xs[2] = {lo.x, hi.x}, ys[2] = {lo.y, hi.y}, zs[2] = {lo.z, hi.z};
    for (int i = 0; i < 8; ++i)
      s << xs[i & 1] << ";" << ys[(i >> 1) & 1] << ";" << zs[i >> 2] << ";"
        << (b + 1 == boxes.size() && i == 7 ? ";\n" : ",\n");
  }
  s << boxes.size() * 6 << ";\n";
  const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 4, 6, 2}, {1, 3, 7, 5}, {2, 6, 7, 3}, {0, 1, 5, 4}};
  for (size_t b = 0; b < boxes.size(); ++b)
    for (int f = 0; f < 6; ++f) {
      const size_t o = b * 8;
      s << "4;" << o + faces[f][0] << "," << o + faces[f][1] << "," << o + faces[f][2] << "," << o + faces[f][3] << ";"
        << (b + 1 == boxes.size() && f == 5 ? ";\n" : ",\n");
    }
  s << "MeshMaterialList {\n1;\n" << boxes.size() * 6 << ";\n";
  for (size_t i = 0; i < boxes.size() * 6; ++i) s << "0" << (i + 1 == boxes.size() * 6 ? ";;\n" : ",");
  s << "Material {\n0.8;0.8;0.8;1.0;;\n5.0;\n0;0;0;;\n0;0;0;;\n}\n}\n";
  s << "MeshTextureCoords {\n" << boxes.size() * 8 << ";\n";
  for (size_t i = 0; i < boxes.size() * 8; ++i) s << "0;0;" << (i + 1 == boxes.size() * 8 ? ";\n" : ",\n");
  s << "}\n}\n";
  return s.str();
}

class BattleSceneTest : public SceneTest {
 protected:
  // The work folder's XFile as a folder of its own: the build's models linked in, the
  // fixture models written under Fixture\.
  void PrepareData() override {
    namespace fs = std::filesystem;
    const fs::path xfile = fs::current_path() / "GameData" / "XFile";
    const fs::path built = fs::read_symlink(xfile);
    fs::remove(xfile);
    fs::create_directories(xfile / "Fixture");
    for (const fs::directory_entry& entry : fs::directory_iterator(built))
      fs::create_symlink(entry.path(), xfile / entry.path().filename());
    // A tank 0.8 wide and 0.5 high, one 3 high, and a stage 40 x 40 with its floor at y = 1.
    WriteModel("Fixture\\Tank08.x", battletest::BoxX({-0.4f, 0, -0.6f}, {0.4f, 0.5f, 0.6f}));
    WriteModel("Fixture\\TallTank.x", battletest::BoxX({-0.4f, 0, -0.6f}, {0.4f, 3.0f, 0.6f}));
    WriteModel("Fixture\\Floor1.x", battletest::BoxX({-20, 0.8f, -20}, {20, 1, 20}));
  }
  static void WriteModel(const std::string& gamePath, const std::string& text) {
    battletest::WriteText(plat::GamePathToFs("GameData\\XFile\\" + gamePath), text);
  }
  static void StoreStage(const std::string& name, const StageSpec& stage) {
    StoreWordFile("GameData\\Stage\\" + name, stage.Text());
  }
  // The initial game (its sortie unit レイ) and the battle of the stage file.
  void EnterBattle(const std::string& stageFile) {
    if (!app.liveRecord.sortieUnit && app.liveRecord.unitsByPilot.empty()) UseSlot(0);
    UseStageFile(stageFile);
    Enter(SceneId::Battle);
  }
  // Updates until the battle's step is `step` (false when it never comes, or the scene left).
  bool RunToStep(int step, int maxUpdates = 2000, int ms = 16) {
    return UpdateUntil([&] { return app.sceneId == SceneId::Battle && app.sceneStep == step; }, maxUpdates, ms);
  }
  CTank& Player() { return *app.battle->tanks.at(0); }
  // Whether a sound is registered under the key; a test asserts it before counting plays.
  bool SoundRegistered(const char* key) const { return app.soundManager && app.soundManager->IsRegistered(key); }
  // Plays of the sound so far; -1 when the key is not registered.
  int Plays(const char* key) const {
    if (!SoundRegistered(key)) return -1;
    return app.soundManager->byKey.at(key)->plays;
  }
  // The enemy destroyed: updates until it has exploded and is gone (its coins dropped).
  bool Destroy(size_t k) {
    const size_t before = app.battle->tanks.size();
    app.battle->tanks.at(k + 1)->SetHP(0);
    return UpdateUntil([&] { return app.battle->tanks.size() < before; });
  }
  // Every coin set down inside the band along the player's box edge, for the next update to
  // pick up.
  void CoinsOntoThePlayer() {
    const plat::Vec3 edge = Player().model.GetWorldBoundsMax();
    for (MoneyCoin& coin : app.battle->moneyItems->coins) coin.position = {edge.x - 0.2f, edge.y, Player().GetPosition().z};
  }
  CTank& Enemy(size_t k) { return *app.battle->tanks.at(k + 1); }
};

}  // namespace battlescene
