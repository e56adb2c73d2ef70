// A hidden game started on the test clock, fed with key events through the real input.
#pragma once
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/GameApp.h"
#include "data/LineCipher.h"
#include "platform/Clock.h"
#include "platform/Window.h"

class HiddenGame : public CGameApp {
 public:
  HiddenGame() { createHidden = true; }
};

class SceneTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!plat::DisplayAvailable()) GTEST_SKIP() << "no display";
    CLineCipher::SetTrace(false);
    scratch = "scratch/scenes" + std::to_string(::getpid());
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch + "/config");
    // The key bindings of the test, away from the user's.
    setenv("XDG_CONFIG_HOME", (std::filesystem::current_path() / scratch / "config").c_str(), 1);
    ASSERT_EQ(app.Create(), 0);
    started = true;
  }
  void TearDown() override {
    if (started) app.SendClose();
    CLineCipher::SetTrace(true);
    std::filesystem::remove_all(scratch);
  }

  // The game path (backslashes) of a file in the scratch folder.
  std::string GamePath(const std::string& name) const {
    std::string path = scratch + "/" + name;
    for (char& c : path)
      if (c == '/') c = '\\';
    return path;
  }

  static void Key(SDL_Scancode sc, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    SDL_PushEvent(&e);
  }
  void Pump() {
    plat::WindowEvent e;
    while (app.window->NextEvent(&e)) app.HandleMessage(e);
  }
  // One update `ms` after the last one.
  void Update(int ms = 16) {
    clock.Advance(static_cast<uint64_t>(ms));
    Pump();
    ASSERT_EQ(app.UpdateFrame(), 0);
  }
  // A key pressed and released, the press seen by one update past the 0.1 s key gate.
  void Tap(SDL_Scancode sc) {
    Key(sc, true);
    Update(110);
    Key(sc, false);
    Update(16);
  }

  plat::ManualClock clock;
  HiddenGame app;
  std::string scratch;
  bool started = false;
};
