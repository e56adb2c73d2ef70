// The world the battle-object tests run in: a scratch game folder with box models and sound
// effects, the model system without a device, a sound manager on the dummy audio driver and
// a hand-driven clock.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "battle/Tank.h"
#include "engine/ExplosionEffect.h"
#include "engine/Model.h"
#include "engine/SoundManager.h"
#include "platform/AudioMixer.h"
#include "platform/Clock.h"
#include "platform/Math.h"
#include "tests/audio/AudioTestUtil.h"

namespace battletest {

// An axis-aligned box as a text .x file with one material (faces clockwise from outside).
inline std::string BoxX(plat::Vec3 lo, plat::Vec3 hi) {
  std::ostringstream s;
  s << "xof 0303txt 0032\nMesh {\n8;\n";
  const float xs[2] = {lo.x, hi.x}, ys[2] = {lo.y, hi.y}, zs[2] = {lo.z, hi.z};
  for (int i = 0; i < 8; ++i)
    s << xs[i & 1] << ";" << ys[(i >> 1) & 1] << ";" << zs[i >> 2] << ";" << (i == 7 ? ";\n" : ",\n");
  // Corners: bit 0 x, bit 1 y, bit 2 z.
  s << "6;\n4;0,2,3,1;,\n4;4,5,7,6;,\n4;0,4,6,2;,\n4;1,3,7,5;,\n4;2,6,7,3;,\n4;0,1,5,4;;\n";
  s << "MeshMaterialList {\n1;\n6;\n0,0,0,0,0,0;;\nMaterial {\n0.8;0.8;0.8;1.0;;\n5.0;\n0;0;0;;\n0;0;0;;\n}\n}\n";
  s << "MeshTextureCoords {\n8;\n";
  for (int i = 0; i < 8; ++i) s << "0;0;" << (i == 7 ? ";\n" : ",\n");
  s << "}\n}\n";
  return s.str();
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  audiotest::WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// The tank is 0.8 wide, 0.4 high and 1.2 long; every shot is 0.3 long; the stage is a floor
// with a wall from x 5 to 5.2.
inline const plat::Vec3 kTankMin{-0.4f, 0, -0.6f}, kTankMax{0.4f, 0.4f, 0.6f};
inline const plat::Vec3 kShotMin{-0.05f, -0.05f, -0.15f}, kShotMax{0.05f, 0.05f, 0.15f};

class BattleWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    audiotest::UseAudioDriver("dummy");
    std::string error;
    audio = plat::AudioContext::Open(&error);
    ASSERT_TRUE(audio) << error;
    for (const char* wav : {"Hit1.wav", "Laser1.wav", "MissileEx.wav", "Explosion.wav"})
      audiotest::WriteFile(folder.Music(std::string("SE/") + wav), audiotest::MakeWav(50));
    const std::filesystem::path x = folder.Dir() / "GameData" / "XFile";
    WriteText(x / "Tank.x", BoxX(kTankMin, kTankMax));
    for (const char* shot : {"Missile1.x", "GatlingMissile1.x", "Lazer1.x"}) WriteText(x / shot, BoxX(kShotMin, kShotMax));
    WriteText(x / "Bakuhatu1.x", BoxX({-0.3f, -0.3f, -0.3f}, {0.3f, 0.3f, 0.3f}));
    WriteText(x / "Floor.x", BoxX({-20, -0.2f, -20}, {20, 0, 20}));
    WriteText(x / "Wall.x", BoxX({5, -10, -100}, {5.2f, 10, 100}));
    sound.Init(audio.get());
    SetupModelSystem(nullptr);
    LoadExplosionMeshes("Bakuhatu1.x");
    CTank::RegisterSounds(&sound);
  }
  void TearDown() override {
    CTank::RegisterSounds(nullptr);
    ReleaseExplosionMeshes();
    ReleaseMeshCache();
    sound.UnloadAll();
    sound.ReleaseAudioPaths();
  }

  // Plays of a registered sound so far; -1 for a key not registered.
  int Plays(const char* key) const {
    auto it = sound.byKey.find(key);
    return it == sound.byKey.end() ? -1 : it->second->plays;
  }

  // A tank set up as the battle does: stats, the parts, then Reset.
  template <class T = CTank>
  std::unique_ptr<T> MakeTank(const std::string& weapon = "ミサイル砲", int rateOfFire = 40, int ammo = 10) {
    auto tank = std::make_unique<T>();
    tank->SetMaxHP(100);
    tank->SetAttack(3);
    tank->SetDurability(5);
    tank->SetRateOfFire(rateOfFire);
    tank->SetHoming(2);
    tank->SetMaxAmmo(ammo);
    tank->SetAmmo(ammo);
    tank->SetWeaponName(weapon);
    tank->InitDeviceObjects();
    tank->LoadParts("Tank.x");
    tank->Reset();
    return tank;
  }

  plat::ManualClock clock;
  audiotest::ScratchGameFolder folder{"battle"};
  std::unique_ptr<plat::AudioContext> audio;
  CSoundManager sound;
};

inline bool IsFinite(const plat::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool IsFinite(const plat::Quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// The yaw of an orientation: the angle of its +z axis from +z towards +x, in radians.
inline float Yaw(const plat::Quat& q) {
  const plat::Vec3 forward = plat::Vec3TransformNormal({0, 0, 1}, plat::MatrixRotationQuaternion(q));
  return std::atan2(forward.x, forward.z);
}

}  // namespace battletest
