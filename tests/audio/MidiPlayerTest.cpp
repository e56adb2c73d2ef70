/*
 * Checks how the MIDI player opens, replaces, stops and restarts a piece, using small generated
 * files in a scratch folder. The tests follow a piece through the player's device id and the count
 * of open MIDI devices, which must agree after each step. The end of a piece comes back as a
 * window event carrying the device id, and that id is compared with the open device before a
 * restart.
 */
#include "engine/MidiPlayer.h"

#include <gtest/gtest.h>

#include "platform/AudioMixer.h"
#include "platform/Window.h"
#include "tests/audio/AudioTestUtil.h"
#include "tests/support/Display.h"

using namespace audiotest;

namespace {

class MidiPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL reads this variable when audio is opened, so it has to be set before Open.
    UseAudioDriver("dummy");
    std::string error;
    audio = plat::AudioContext::Open(&error);
    ASSERT_TRUE(audio) << error;
    if (!audio->HasSynth()) GTEST_SKIP() << "no General MIDI soundfont";
    WriteFile(folder.Music("MIDI/Town.mid"), MakeMidi(3000));
    WriteFile(folder.Music("MIDI/Shop.mid"), MakeMidi(3000, 64));
    WriteFile(folder.Music("MIDI/Short.mid"), MakeMidi(150));
    player.Init(nullptr, "GameData\\Music\\MIDI\\");
  }
  void TearDown() override { player.Stop(); }

  ScratchGameFolder folder{"midi_player"};
  std::unique_ptr<plat::AudioContext> audio;
  CMidiPlayer player;
};

TEST_F(MidiPlayerTest, PlayStopsAndClosesThePreviousPiece) {
  EXPECT_EQ(player.Stop(), 0);  // nothing open
  ASSERT_EQ(player.Play("Town.mid"), 1);
  const int first = player.deviceId;
  EXPECT_NE(first, 0);
  ASSERT_EQ(player.Play("Shop.mid"), 1);
  EXPECT_NE(player.deviceId, first);
  EXPECT_EQ(player.IsDevice(first), 0);
  EXPECT_EQ(plat::MidiOpenCount(), 1);
  EXPECT_EQ(player.Stop(), 1);
  EXPECT_EQ(player.deviceId, 0);
  EXPECT_EQ(plat::MidiOpenCount(), 0);
  EXPECT_EQ(player.Stop(), 0);
}

TEST_F(MidiPlayerTest, MissingOrBrokenFilesPlayNothing) {
  ASSERT_EQ(player.Play("Town.mid"), 1);
  auto broken = MakeMidi(500);
  broken.resize(broken.size() - 6);  // cut inside the track
  WriteFile(folder.Music("MIDI/Cut.mid"), broken);
  WriteFile(folder.Music("MIDI/Wave.mid"), MakeWav(100));
  // Town.mid is open on the first pass, so the zeros also show that a failed Play closes the piece
  // before it.
  for (const char* file : {"Missing.mid", "Cut.mid", "Wave.mid", ""}) {
    EXPECT_EQ(player.Play(file), 0) << file;
    EXPECT_EQ(player.deviceId, 0) << file;
    EXPECT_EQ(plat::MidiOpenCount(), 0) << file;
  }
}

TEST_F(MidiPlayerTest, EndOfPieceNoticeRestartsOnlyTheOpenDevice) {
  TP_REQUIRE_DISPLAY();  // for the event queue
  std::string error;
  auto window = plat::Window::Create("test", 800, 600, true, &error);
  ASSERT_TRUE(window) << error;
  // Empties the whole queue on each poll and keeps the id of the last MidiDone seen; 0 means the
  // time ran out.
  auto nextNotice = [&](int waitMs) {
    int id = 0;
    WaitFor(waitMs, [&] {
      plat::WindowEvent e;
      while (window->NextEvent(&e))
        if (e.type == plat::WindowEventType::MidiDone) id = int(e.code);
      return id != 0;
    });
    return id;
  };
  ASSERT_EQ(player.Play("Short.mid"), 1);
  const int id = nextNotice(3000);
  ASSERT_EQ(id, player.deviceId);
  // What the game object does with the notice: restart, and the piece ends again.
  ASSERT_EQ(player.IsDevice(id), 1);
  EXPECT_EQ(player.Replay(), 1);
  EXPECT_EQ(player.deviceId, id);
  EXPECT_EQ(nextNotice(3000), id);
  // After the scene changes, a late notice of the old piece matches nothing.
  player.Stop();
  ASSERT_EQ(player.Play("Town.mid"), 1);
  EXPECT_EQ(player.IsDevice(id), 0);
  // Town.mid lasts about 3000 ms, so a notice within 300 ms could only be a leftover of the
  // stopped piece.
  EXPECT_EQ(nextNotice(300), 0);
}

TEST(MidiPlayerNoAudio, NoOutputLeavesNoDeviceOpen) {
  ScratchGameFolder folder("midi_no_audio");
  // The file exists, so Play returns 0 for lack of an open audio context and not for a missing
  // file.
  WriteFile(folder.Music("MIDI/Town.mid"), MakeMidi(500));
  CMidiPlayer player;
  EXPECT_EQ(player.Init(nullptr, "GameData\\Music\\MIDI\\"), 1);
  EXPECT_EQ(player.Play("Town.mid"), 0);
  EXPECT_EQ(player.deviceId, 0);
  EXPECT_EQ(plat::MidiOpenCount(), 0);
  EXPECT_EQ(player.Replay(), 1);
  EXPECT_EQ(player.Release(), 1);
}

}  // namespace
