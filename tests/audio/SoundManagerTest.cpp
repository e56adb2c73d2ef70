#include "engine/SoundManager.h"

#include <gtest/gtest.h>

#include "platform/AudioMixer.h"
#include "platform/Result.h"
#include "tests/audio/AudioTestUtil.h"

using namespace audiotest;

namespace {

class SoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseAudioDriver("dummy");
    std::string error;
    audio = plat::AudioContext::Open(&error);
    ASSERT_TRUE(audio) << error;
    WriteFile(folder.Music("SE/Hit1.wav"), MakeWav(100));
    WriteFile(folder.Music("SE/MissileEx.wav"), MakeWav(100, 660));
    WriteFile(folder.Music("SE/Long.wav"), MakeWav(3000, 330));
    WriteFile(folder.Music("Theme.mid"), MakeMidi(3000));
    WriteFile(folder.Music("Jingle.mid"), MakeMidi(100));
    sm.Init(audio.get());
  }
  // GoogleTest calls this even when the ASSERT in SetUp failed; the manager was then never
  // initialised and UnloadAll returns E_FAIL.
  void TearDown() override {
    sm.UnloadAll();
    sm.ReleaseAudioPaths();
  }

  // Members are destroyed in reverse order: the manager, which was given a raw pointer to the
  // mixer, goes before the mixer, and the folder goes last.
  ScratchGameFolder folder{"sound_manager"};
  std::unique_ptr<plat::AudioContext> audio;
  CSoundManager sm;
};

TEST_F(SoundManagerTest, OneFileUnderOneKeyOnly) {
  EXPECT_EQ(sm.Load("SE\\MissileEx.wav", "ミサイル", 1, 0, 0, 0), S_OK);
  EXPECT_EQ(sm.Load("SE\\MissileEx.wav", "ガトリング", 1, 0, 0, 0), E_FAIL);
  EXPECT_EQ(sm.Play("ガトリング"), E_FAIL);
  EXPECT_EQ(sm.Play("ミサイル"), S_OK);
  EXPECT_EQ(sm.byKey.at("ミサイル")->plays, 1);
  // A second file under a key already in use changes nothing either.
  EXPECT_EQ(sm.Load("SE\\Hit1.wav", "ミサイル", 1, 0, 0, 0), E_FAIL);
  EXPECT_EQ(sm.byKey.at("ミサイル")->file, "SE\\MissileEx.wav");
  EXPECT_EQ(sm.byFile.size(), 1u);
}

TEST_F(SoundManagerTest, LoadFailuresRegisterNothing) {
  WriteFile(folder.Music("SE/Truncated.wav"), [] {
    auto v = MakeWav(100);
    v.resize(30);
    return v;
  }());
  WriteFile(folder.Music("SE/Garbage.wav"), std::vector<uint8_t>(500, 0xA5));
  WriteFile(folder.Music("SE/Empty.wav"), {});
  // A damaged FLAC file, which SDL_mixer's loader would take and crash on (a fuzzer found it).
  WriteFile(folder.Music("SE/Flac.wav"),
            {0x66, 0x4c, 0x61, 0x43, 0x84, 0x00, 0x00, 0x20, 0x10, 0x00, 0x00, 0x00, 0x02, 0x66, 0x4c, 0x61, 0x43,
             0x84, 0x00, 0x00, 0x20, 0x10, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00,
             0x00, 0x00, 0x00, 0x25, 0x00, 0x00, 0x00, 0x60, 0x40, 0x00, 0x38, 0x08, 0x02, 0x20, 0x05, 0xf6, 0x9b});
  WriteFile(folder.Music("Bad.mid"), [] {
    auto v = MakeMidi(500);
    v[v.size() - 4] = 0xF4;  // a system-common status inside a track
    return v;
  }());
  struct Case { const char* file; int midi; };
  for (Case c : {Case{"SE\\Missing.wav", 0}, {"SE\\Truncated.wav", 0}, {"SE\\Garbage.wav", 0},
                 {"SE\\Empty.wav", 0}, {"SE\\Flac.wav", 0}, {"Bad.mid", 1}, {"SE\\Hit1.wav", 1}, {"Missing.mid", 1}}) {
    EXPECT_EQ(sm.Load(c.file, "キー", 1, c.midi, 0, 0), E_FAIL) << c.file;
    EXPECT_FALSE(sm.IsRegistered("キー")) << c.file;
    EXPECT_TRUE(sm.byFile.empty()) << c.file;
  }
  // Files are found whatever the case of their names.
  EXPECT_EQ(sm.Load("se\\HIT1.WAV", "ヒット", 1, 0, 0, 0), S_OK);
}

// Damaged headers: a data chunk that claims more bytes than the file has plays what is there;
// a sample rate so low that the sound would fill the mix for hours is refused (its conversion
// to the output rate would take gigabytes).
TEST_F(SoundManagerTest, WavHeadersThatClaimTooMuch) {
  std::vector<uint8_t> cut = MakeWav(100);
  cut.resize(44 + 400);
  for (int i = 0; i < 4; ++i) cut[40 + i] = uint8_t(0x9A000028u >> (8 * i));  // data: 2.5 GB
  WriteFile(folder.Music("SE/Cut.wav"), cut);
  EXPECT_EQ(sm.Load("SE\\Cut.wav", "切れ", 1, 0, 0, 0), S_OK);
  EXPECT_EQ(sm.Play("切れ"), S_OK);
  EXPECT_EQ(sm.byKey.at("切れ")->length, 9) << "the 200 frames there";

  std::vector<uint8_t> slow = MakeWav(100, 440, 22050);
  slow.resize(44 + 4000);  // 2000 frames: 350 MB at 44100 Hz
  for (int i = 0; i < 4; ++i) slow[24 + i] = uint8_t(1u >> (8 * i)), slow[28 + i] = uint8_t(2u >> (8 * i));  // 1 Hz
  WriteFile(folder.Music("SE/Slow.wav"), slow);
  EXPECT_EQ(sm.Load("SE\\Slow.wav", "遅い", 1, 0, 0, 0), E_FAIL);
  EXPECT_FALSE(sm.IsRegistered("遅い"));
}

TEST_F(SoundManagerTest, VolumeSettersClamp) {
  // Music and effect volumes are held within -9600 to 0, the master volume within -10000 to 1000.
  // A value out of range, such as -9601, is stored as the nearest limit and the setter still
  // returns S_OK.
  struct Case { int (CSoundManager::*set)(int); int (CSoundManager::*get)() const; int in, stored; };
  const Case cases[] = {
      {&CSoundManager::SetMusicVolume, &CSoundManager::GetMusicVolume, 100, 0},
      {&CSoundManager::SetMusicVolume, &CSoundManager::GetMusicVolume, -20000, -9600},
      {&CSoundManager::SetMusicVolume, &CSoundManager::GetMusicVolume, -4000, -4000},
      {&CSoundManager::SetEffectVolume, &CSoundManager::GetEffectVolume, 1, 0},
      {&CSoundManager::SetEffectVolume, &CSoundManager::GetEffectVolume, -9601, -9600},
      {&CSoundManager::SetMasterVolume, &CSoundManager::GetMasterVolume, 5000, 1000},
      {&CSoundManager::SetMasterVolume, &CSoundManager::GetMasterVolume, -20000, -10000},
      {&CSoundManager::SetMasterVolume, &CSoundManager::GetMasterVolume, 1000, 1000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ((sm.*c.set)(c.in), S_OK) << c.in;
    EXPECT_EQ((sm.*c.get)(), c.stored) << c.in;
  }
}

TEST_F(SoundManagerTest, AddVolumeStepsBothAndStopsAtTheFloor) {
  ASSERT_EQ(sm.SetVolume(0), S_OK);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(sm.AddVolume(-300), S_OK);
  EXPECT_EQ(sm.GetVolume(), -900);
  EXPECT_EQ(sm.GetEffectVolume(), -900);
  // From -900 the floor is reached after 29 steps of -300 (-900 - 8700 = -9600); the other 11
  // leave it there.
  for (int i = 0; i < 40; ++i) sm.AddVolume(-300);
  EXPECT_EQ(sm.GetMusicVolume(), -9600);
  EXPECT_EQ(sm.GetEffectVolume(), -9600);
  sm.AddVolume(50);
  EXPECT_EQ(sm.GetVolume(), -9550);
}

TEST_F(SoundManagerTest, UnloadAllEmptiesEverythingAndStopsLoops) {
  // After file and key, the arguments as used here are 1 for an effect or 0 for primary music, 1
  // for MIDI, and 1 to loop.
  ASSERT_EQ(sm.Load("SE\\Hit1.wav", "ヒット", 1, 0, 1, 0), S_OK);
  ASSERT_EQ(sm.Load("Jingle.mid", "曲", 0, 1, 1, 0), S_OK);
  ASSERT_EQ(sm.Play("ヒット"), S_OK);
  ASSERT_EQ(sm.Play("曲"), S_OK);
  // The 0.1 s effect and the 0.1 s piece loop: still sounding well after their length.
  plat::SleepMs(400);
  EXPECT_EQ(audio->ActiveVoices(), 2);
  EXPECT_EQ(sm.UnloadAll(), S_OK);
  EXPECT_EQ(audio->ActiveVoices(), 0);
  EXPECT_EQ(sm.Count(), 0u);
  EXPECT_TRUE(sm.byFile.empty());
  EXPECT_EQ(sm.Play("ヒット"), E_FAIL);
  EXPECT_EQ(sm.Unload("ヒット"), E_FAIL);
  // The same files register again at the next scene's set-up.
  EXPECT_EQ(sm.Load("SE\\Hit1.wav", "ヒット", 1, 0, 0, 0), S_OK);
}

TEST_F(SoundManagerTest, UnloadAllWithoutPerformanceKeepsEntries) {
  ASSERT_EQ(sm.Load("SE\\Hit1.wav", "ヒット", 1, 0, 0, 0), S_OK);
  plat::AudioContext* kept = sm.performance;
  // Takes the mixer away by hand, so UnloadAll must fail without dropping its entries. The pointer
  // is put back below so that TearDown can unload them.
  sm.performance = nullptr;
  EXPECT_EQ(sm.UnloadAll(), E_FAIL);
  EXPECT_TRUE(sm.IsRegistered("ヒット"));
  sm.performance = kept;
  CSoundManager never;
  EXPECT_EQ(never.UnloadAll(), E_FAIL);
}

TEST_F(SoundManagerTest, EffectsOverlapAndAPrimaryReplacesThePrimary) {
  ASSERT_EQ(sm.Load("SE\\Long.wav", "効果", 1, 0, 0, 0), S_OK);
  // The 0.1 s waves are loaded looping and the other two files last 3 s, so no voice should end by
  // itself and upset the counts.
  ASSERT_EQ(sm.Load("SE\\MissileEx.wav", "曲1", 0, 0, 1, 0), S_OK);
  ASSERT_EQ(sm.Load("Theme.mid", "曲2", 0, 1, 0, 0), S_OK);
  ASSERT_EQ(sm.Load("SE\\Hit1.wav", "曲3", 0, 0, 1, 0), S_OK);
  sm.Play("曲1");
  sm.Play("効果");
  sm.Play("効果");
  EXPECT_EQ(audio->ActiveVoices(), 3);  // music and two overlapping effects
  sm.Play("曲2");                       // MIDI music takes the primary's place
  EXPECT_EQ(audio->ActiveVoices(), 3);
  sm.Play("曲3");
  EXPECT_EQ(audio->ActiveVoices(), 3);
  EXPECT_EQ(sm.byKey.at("曲3")->segmentState, 0);
  // Unloading what plays stops it.
  EXPECT_EQ(sm.Unload("曲3"), S_OK);
  EXPECT_EQ(audio->ActiveVoices(), 2);
  EXPECT_FALSE(sm.IsRegistered("曲3"));
}

// Every encoding of the sound-file fuzz target's seeds (tools/soundseeds) loads and plays as
// the game loads a sound: the fuzzer starts from files the reader takes in.
TEST_F(SoundManagerTest, EveryEncodingOfTheSoundSeedsLoadsAndPlays) {
  const std::filesystem::path seeds = std::filesystem::path(TP_SOURCE_DIR) / "tests/fuzz/seeds/sound_file";
  std::filesystem::create_directories(folder.Music("Seed"));
  int wavs = 0, midis = 0;
  for (const auto& entry : std::filesystem::directory_iterator(seeds)) {
    const std::string name = entry.path().filename().string();
    const bool midi = entry.path().extension() == ".mid";
    std::filesystem::copy_file(entry.path(), folder.Music("Seed/" + name));
    ASSERT_EQ(sm.Load("Seed\\" + name, name, !midi, midi, 0, 0), S_OK) << name;
    ASSERT_EQ(sm.Play(name), S_OK) << name;
    EXPECT_GE(sm.byKey.at(name)->segmentState, 0) << name << " got no voice";
    (midi ? midis : wavs) += 1;
  }
  EXPECT_GE(wavs, 10);
  EXPECT_GE(midis, 2);
}

TEST(SoundManagerNoAudio, RunsSilently) {
  CSoundManager sm;
  EXPECT_EQ(sm.Init(nullptr), S_OK);
  EXPECT_EQ(sm.Load("SE\\Hit1.wav", "ヒット", 1, 0, 0, 0), E_FAIL);
  EXPECT_EQ(sm.Play("ヒット"), E_FAIL);
  // Without a mixer the setters report failure but still clamp and store the value, 5000 becoming
  // 1000. AddVolume returns S_OK all the same.
  EXPECT_EQ(sm.SetMasterVolume(5000), E_FAIL);
  EXPECT_EQ(sm.GetMasterVolume(), 1000);
  EXPECT_EQ(sm.SetVolume(-100), E_FAIL);
  EXPECT_EQ(sm.GetVolume(), -100);
  EXPECT_EQ(sm.AddVolume(-100), S_OK);
  EXPECT_EQ(sm.GetVolume(), -200);
}

TEST(AudioGain, CentibelsToGain) {
  EXPECT_FLOAT_EQ(plat::CentibelsToGain(0), 1.0f);
  // The gain is 10 to the power of value / 2000: 1000 gives the square root of 10, and -2000 gives
  // 0.1.
  EXPECT_NEAR(plat::CentibelsToGain(1000), 3.1623f, 1e-3);
  EXPECT_NEAR(plat::CentibelsToGain(-2000), 0.1f, 1e-6);
}

}  // namespace
