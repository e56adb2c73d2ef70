// The scene harness: the real game object, started hidden on the test clock in a work folder
// of its own (see GameDataFolder.h), on SDL's dummy sound output unless SDL_AUDIODRIVER names
// another, with a recording device in front of its real device and
// the player's controls fed as real key events through the real input.
//
//   class MyScene : public SceneTest {
//     void PrepareData() override {            // optional: files the game reads at start-up
//       GameDataFolder::Store("GameData\\Save\\SaveData1.Dat", "...");
//     }
//   };
//   TEST_F(MyScene, Something) {
//     UseSlot(1);                              // the live record (and money) from a slot
//     Enter(SceneId::TownMap);                 // through ChangeScene, as a scene change runs
//     Updates(10);                             // ten updates, 16 ms apart on the test clock
//     Tap(ActionIndex::Decide);                // pressed, seen by one update past the key gate
//     const auto& draws = DrawFrame();         // one frame drawn; what it drew, in order
//     EXPECT_EQ(draws.at(0).textureName, "Map1.tga");
//     EXPECT_GT(MeanColor(0, 0, 800, 600).r, 10);   // and the real frame
//   }
//
// A fixture's own SetUp calls SceneTest::SetUp first and returns when it skipped or failed:
//   if (IsSkipped() || HasFatalFailure()) return;
// Data: PrepareData (before Create), StoreWordFile, ReloadData (masters and slots read
//   again), UseLiveRecord, UseSlot, UseStageFile.
// Time: Update(ms), Updates(n, ms), UpdateUntil(done, max, ms); the millisecond clock is
//   `clock`, the wall clock (save times) `wallClock`, at Tue Sep 10 14:05:31 2002.
// Controls: Press / Release (a held key stays down until released), Tap(action, gateMs),
//   KeyOf(action), and Key(scancode, down) for keys that are not game actions.
// Drawing: DrawFrame, FramePixels, MeanColor, SaveFrame (a PPM under scene-shots/).
// Leak checks: Counts() (caches, drawables, sounds, fonts).
#pragma once
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "data/LineCipher.h"
#include "engine/ExplosionEffect.h"
#include "engine/Input.h"
#include "engine/Model.h"
#include "engine/SoundManager.h"
#include "engine/TextFont.h"
#include "engine/TextureCache.h"
#include "engine/TexturedObject.h"
#include "platform/Clock.h"
#include "platform/Font.h"
#include "platform/InputDevices.h"
#include "platform/Window.h"
#include "tests/support/Display.h"
#include "tests/support/GameDataFolder.h"
#include "tests/support/RecordingDevice.h"

class HiddenGame : public CGameApp {
 public:
  HiddenGame() { createHidden = true; }
};

// What the caches and the live objects hold; the same after every round of scene changes
// when nothing leaks.
struct LiveCounts {
  size_t textures = 0, meshes = 0, explosionVariants = 0, sounds = 0;
  int drawables = 0, textObjects = 0, fonts = 0;
  bool operator==(const LiveCounts&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const LiveCounts& c) {
  return out << "textures " << c.textures << ", meshes " << c.meshes << ", explosion variants "
             << c.explosionVariants << ", sounds " << c.sounds << ", drawables " << c.drawables
             << ", text objects " << c.textObjects << ", fonts " << c.fonts;
}

struct MeanRgb {
  int r = 0, g = 0, b = 0;
};

class SceneTest : public testing::Test {
 protected:
  void SetUp() override {
    TP_REQUIRE_DISPLAY();
    // The scenes' sound is part of what they do: without a sound device the game would run
    // silent and the sound checks would find nothing. SDL's dummy output plays into nothing.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    CLineCipher::SetTrace(false);
    folder_ = std::make_unique<GameDataFolder>("scenes");
    ASSERT_TRUE(folder_->Ready()) << "no generated GameData in the build (the gamedata target)";
    // The key bindings of the test, away from the user's.
    setenv("XDG_CONFIG_HOME", folder_->ConfigPath().c_str(), 1);
    // The overlay slide's state lives in the game object, fresh for every test; the wall
    // clock is `wallClock`.
    PrepareData();
    app.wrapDevice = [this](std::unique_ptr<plat::GfxDevice> real) {
      auto recording = std::make_unique<testdev::RecordingDevice>(std::move(real));
      recorder = recording.get();
      return std::unique_ptr<plat::GfxDevice>(std::move(recording));
    };
    ASSERT_EQ(app.Create(), 0) << app.errorText;
    started_ = true;
  }
  void TearDown() override {
    if (started_) app.SendClose();
    recorder = nullptr;
    CLineCipher::SetTrace(true);
    folder_.reset();
  }

  // ---- Data ----

  // Files the game reads at start-up, written before Create (the work folder is ready).
  virtual void PrepareData() {}
  // A word file from plain text (a Shift-JIS literal), stored enciphered under its game path.
  static void StoreWordFile(const std::string& gamePath, const std::string& text) {
    GameDataFolder::Store(gamePath, text);
  }
  // Reads the masters and the save slots again, as start-up does, after files changed.
  void ReloadData() {
    for (PartsByPrice& parts : app.masterByPrice) parts.clear();
    for (PartsByName& parts : app.masterByName) parts.clear();
    app.comboTable.clear();
    for (GameRecord& record : app.slotRecords) record.Release();
    ASSERT_EQ(app.LoadPartsMaster(), 1);
    ASSERT_EQ(app.LoadCombinationMaster(), 1);
    ASSERT_EQ(app.LoadSaveRecords(), 1);
    ASSERT_EQ(app.LoadCharaTextureMaster(), 1);
  }
  // The game being played, with the money it carries.
  void UseLiveRecord(const GameRecord& record) {
    app.liveRecord = record;
    app.SetMoney(record.money);
  }
  // The live record copied from a slot (0: the initial game), as the title makes it.
  void UseSlot(int slot) { UseLiveRecord(app.slotRecords[slot]); }
  // The stage file the next battle reads (a name in the stage folder).
  void UseStageFile(const std::string& name) { app.stageFileName = name; }

  // ---- Scenes and time ----

  // The scene change of the game, from whatever scene is on.
  void Enter(int sceneId) { app.ChangeScene(sceneId); }
  // One update `ms` after the last one, with the window's events handled first.
  void Update(int ms = 16) {
    clock.Advance(static_cast<uint64_t>(ms));
    Pump();
    ASSERT_EQ(app.UpdateFrame(), 0);
  }
  void Updates(int count, int ms = 16) {
    for (int i = 0; i < count; ++i) Update(ms);
  }
  // Updates until `done` holds (checked before each), at most `maxUpdates`; false if it never did.
  bool UpdateUntil(const std::function<bool()>& done, int maxUpdates = 1000, int ms = 16) {
    for (int i = 0; i < maxUpdates; ++i) {
      if (done()) return true;
      Update(ms);
      if (HasFatalFailure()) return false;
    }
    return done();
  }

  // ---- Controls ----

  // The key the game binds to an action-state entry (ActionIndex), read from the game's
  // action table and the input's bindings.
  SDL_Scancode KeyOf(int action) const {
    const std::vector<InputAction>& table = app.input->actionTable;
    const plat::Bindings& bindings = app.input->Devices()->CurrentBindings();
    for (size_t row = 0; row < table.size() && row < bindings.keyboard.size(); ++row)
      if (ActionStateEntry(table[row].appValue) == action && bindings.keyboard[row].kind == plat::ControlKind::Key)
        return static_cast<SDL_Scancode>(bindings.keyboard[row].code);
    ADD_FAILURE() << "no key is bound to action " << action;
    return SDL_SCANCODE_UNKNOWN;
  }
  // The action's key goes down (and stays down: held) or up; the next update sees it.
  void Press(int action) { Key(KeyOf(action), true); }
  void Release(int action) { Key(KeyOf(action), false); }
  // Pressed, seen by one update `gateMs` later (past the scene's key gate), then released
  // and one more update.
  void Tap(int action, int gateMs = 110) {
    Press(action);
    Update(gateMs);
    Release(action);
    Update(16);
  }
  static void Key(SDL_Scancode sc, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    SDL_PushEvent(&e);
  }
  // Hands the window's waiting events to the game.
  void Pump() {
    plat::WindowEvent e;
    while (app.window->NextEvent(&e)) app.HandleMessage(e);
  }

  // ---- Drawing ----

  // One frame drawn as the frame loop draws it (without an update): the draws it made, in
  // order. The real frame then holds the picture.
  const std::vector<testdev::Draw>& DrawFrame() {
    app.device->Clear(0xFF000000u, 1.0f);
    app.device->BeginScene();
    EXPECT_EQ(app.RenderScene(), 0);
    app.device->EndScene();
    app.device->Present();
    return recorder->draws;
  }
  // The last frame drawn: 800 x 600 RGBA, top row first.
  std::vector<uint8_t> FramePixels() { return app.device->ReadFrame(); }
  // The mean colour of a region of the last frame.
  MeanRgb MeanColor(int x, int y, int w, int h) {
    const std::vector<uint8_t> px = FramePixels();
    long sum[3] = {0, 0, 0}, n = 0;
    for (int row = std::max(0, y); row < std::min(600, y + h); ++row)
      for (int col = std::max(0, x); col < std::min(800, x + w); ++col, ++n)
        for (int c = 0; c < 3; ++c) sum[c] += px[(size_t(row) * 800 + col) * 4 + c];
    if (n == 0) return {};
    return {int(sum[0] / n), int(sum[1] / n), int(sum[2] / n)};
  }
  // Writes the last frame as TP_BINARY_DIR/scene-shots/<test>-<name>.ppm to look at.
  void SaveFrame(const std::string& name) {
    const std::vector<uint8_t> px = FramePixels();
    const auto dir = std::filesystem::path(TP_BINARY_DIR) / "scene-shots";
    std::filesystem::create_directories(dir);
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    const std::string file = (dir / (std::string(info->test_suite_name()) + "." + info->name() + "-" + name + ".ppm")).string();
    if (FILE* f = std::fopen(file.c_str(), "wb")) {
      std::fprintf(f, "P6 800 600 255\n");
      for (size_t i = 0; i + 3 < px.size(); i += 4) std::fwrite(&px[i], 1, 3, f);
      std::fclose(f);
    }
  }

  // ---- Leak checks ----

  LiveCounts Counts() const {
    LiveCounts c;
    c.textures = g_textureCache.textures.size();
    c.meshes = GetMeshCache().meshes.size();
    c.explosionVariants = GetExplosionMeshes().variants.size();
    c.sounds = app.soundManager ? app.soundManager->Count() : 0;
    c.drawables = CTexturedObject::LiveCount();
    c.textObjects = CTextFont::LiveCount();
    c.fonts = plat::Font::LiveCount();
    return c;
  }

  // The wall clock of save times and script saves: Tue Sep 10 14:05:31 2002, local time.
  static std::time_t HarnessWallTime() {
    std::tm t{};
    t.tm_year = 102, t.tm_mon = 8, t.tm_mday = 10, t.tm_hour = 14, t.tm_min = 5, t.tm_sec = 31;
    t.tm_isdst = -1;
    return std::mktime(&t);
  }

  plat::ManualClock clock;
  plat::ManualWallClock wallClock{HarnessWallTime()};
  HiddenGame app;
  // The game's device as the test sees it: every draw recorded, the real frame behind it.
  testdev::RecordingDevice* recorder = nullptr;

 private:
  std::unique_ptr<GameDataFolder> folder_;
  bool started_ = false;
};
