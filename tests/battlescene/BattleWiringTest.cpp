// The tank class's share of every scene: the tank and shot sounds registered and the lock-on
// images made at each scene's set-up, released at its teardown (the soak test runs the
// rounds under LSan); the battle's own coin sounds.
#include "BattleSceneTestUtil.h"
#include "battle/Gauge2.h"
#include "battle/LockOn.h"
#include "engine/SoundManager.h"

using namespace battlescene;

using BattleWiring = BattleSceneTest;

TEST_F(BattleWiring, EverySceneHasTheTankSoundsAndTheLockOnImages) {
  UseSlot(0);
  UseStageFile("ガルム砂漠1.stg");
  for (int round = 0; round < 2; ++round) {
    for (int scene = SceneId::Title; scene <= SceneId::Ending; ++scene) {
      SCOPED_TRACE(scene);
      Enter(scene);
      ASSERT_EQ(app.sceneId, scene);
      for (const char* key : {"爆発", "ヒット", "レーザー", "ミサイル"}) EXPECT_TRUE(app.soundManager->IsRegistered(key)) << key;
      EXPECT_FALSE(app.soundManager->IsRegistered("ガトリング")) << "its file is registered under ミサイル";
      EXPECT_EQ(app.soundManager->IsRegistered("お金ゲット"), scene == SceneId::Battle);
      EXPECT_EQ(app.soundManager->IsRegistered("お金出現"), scene == SceneId::Battle);
      ASSERT_NE(CLockOn::AreaImage(), nullptr);
      ASSERT_NE(CLockOn::MarkImage(), nullptr);
      ASSERT_NE(CLockOn::Gauge(), nullptr);
      EXPECT_NE(CLockOn::AreaImage()->texture, nullptr);
      EXPECT_NE(CLockOn::MarkImage()->texture, nullptr);
    }
  }
}
