// Sound really reaches the output: SDL's disk driver writes the mix into a file.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/MidiPlayer.h"
#include "engine/SoundManager.h"
#include "platform/AudioMixer.h"
#include "tests/audio/AudioTestUtil.h"

using namespace audiotest;

namespace {

// Peak absolute sample of a raw signed 16-bit file.
int PeakOf(const std::filesystem::path& path, size_t* samples) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  *samples = bytes.size() / 2;
  int peak = 0;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    int v = int16_t(uint16_t(uint8_t(bytes[i])) | uint16_t(uint8_t(bytes[i + 1]) << 8));
    peak = std::max(peak, std::abs(v));
  }
  return peak;
}

class AudioOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    out = folder.Dir() / "mix.raw";
    UseAudioDriver("disk");
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    std::string error;
    audio = plat::AudioContext::Open(&error);
    ASSERT_TRUE(audio) << error;
  }
  // Closes the output and returns the peak of what was written.
  int Finish(size_t* samples) {
    audio.reset();
    return PeakOf(out, samples);
  }
  ScratchGameFolder folder{"audio_output"};
  std::filesystem::path out;
  std::unique_ptr<plat::AudioContext> audio;
};

TEST_F(AudioOutputTest, EffectWithMasterGainIsAudibleAndClipsWithoutWrapping) {
  // A full-scale tone at +10 dB master: clipped at the rails, never wrapped round.
  WriteFile(folder.Music("SE/Hit1.wav"), MakeWav(400, 440, 22050, 30000));
  CSoundManager sm;
  sm.Init(audio.get());
  sm.SetMasterVolume(1000);
  sm.SetVolume(0);
  ASSERT_EQ(sm.Load("SE\\Hit1.wav", "ヒット", 1, 0, 0, 0), 0);
  ASSERT_EQ(sm.Play("ヒット"), 0);
  plat::SleepMs(300);
  sm.UnloadAll();
  sm.ReleaseAudioPaths();
  size_t samples = 0;
  const int peak = Finish(&samples);
  EXPECT_GT(samples, 4096u);
  EXPECT_GE(peak, 32767);
  // Count the samples at the rails: a wrap-around would put loud samples at small values
  // next to the rails instead.
  std::ifstream in(out, std::ios::binary);
  int16_t prev = 0, cur = 0;
  int jumps = 0;
  while (in.read(reinterpret_cast<char*>(&cur), 2)) {
    if (std::abs(int(cur) - int(prev)) > 40000) ++jumps;
    prev = cur;
  }
  EXPECT_EQ(jumps, 0);
}

TEST_F(AudioOutputTest, QuietEffectVolumeIsQuieter) {
  WriteFile(folder.Music("SE/Hit1.wav"), MakeWav(400, 440, 22050, 10000));
  CSoundManager sm;
  sm.Init(audio.get());
  sm.SetMasterVolume(0);
  sm.SetVolume(-2000);  // a tenth
  ASSERT_EQ(sm.Load("SE\\Hit1.wav", "ヒット", 1, 0, 0, 0), 0);
  ASSERT_EQ(sm.Play("ヒット"), 0);
  plat::SleepMs(300);
  sm.UnloadAll();
  sm.ReleaseAudioPaths();
  size_t samples = 0;
  const int peak = Finish(&samples);
  EXPECT_GT(peak, 700);
  EXPECT_LT(peak, 1300);
}

TEST_F(AudioOutputTest, MidiPieceIsAudible) {
  if (!audio->HasSynth()) GTEST_SKIP() << "no General MIDI soundfont";
  WriteFile(folder.Music("MIDI/Town.mid"), MakeMidi(1000));
  CMidiPlayer player;
  player.Init(nullptr, "GameData\\Music\\MIDI\\");
  ASSERT_EQ(player.Play("Town.mid"), 1);
  plat::SleepMs(400);
  player.Stop();
  size_t samples = 0;
  EXPECT_GT(Finish(&samples), 300);
}

}  // namespace
