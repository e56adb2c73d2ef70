/*
 * Checks how a platform window turns posted, SDL and X11 happenings into its own event queue, and
 * how creating a window fails. The fixture's tests put something in, by a Post call, SDL_PushEvent
 * or a second X client, then take it out through Drain and compare types, codes and counts. The
 * last two tests use no fixture: they change the display variables, one in this process with
 * restoring, the other in child processes.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Window.h"
#include "tests/gfx/GfxFixture.h"
#include "tests/gfx/OtherXClient.h"
#include "tests/support/Display.h"

namespace {

using plat::WindowEvent;
using plat::WindowEventType;

// Events taken until the queue is empty.
std::vector<WindowEvent> Drain(plat::Window& w) {
  std::vector<WindowEvent> out;
  WindowEvent e;
  while (w.NextEvent(&e)) {
    // Events of type Other are taken but not returned, so the exact counts in the tests hold even
    // when the window system sends something of its own in between.
    if (e.type != WindowEventType::Other) out.push_back(e);
  }
  return out;
}

using WindowEvents = HiddenWindowTest;

TEST_F(WindowEvents, PostedEventsArriveInOrderWithTheirCodes) {
  window_->PostMidiDone(7);
  window_->PostClose();
  window_->PostQuit(3);
  std::vector<WindowEvent> got = Drain(*window_);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].type, WindowEventType::MidiDone);
  EXPECT_EQ(got[0].code, 7);
  EXPECT_EQ(got[1].type, WindowEventType::Close);
  EXPECT_EQ(got[2].type, WindowEventType::Quit);
  EXPECT_EQ(got[2].code, 3);
}

TEST_F(WindowEvents, PeekAndWaitLeaveTheEventInTheQueue) {
  EXPECT_FALSE(window_->PeekEvent());
  window_->PostQuit(5);
  EXPECT_TRUE(window_->PeekEvent());
  window_->WaitEvent();  // returns at once: an event is waiting
  EXPECT_TRUE(window_->PeekEvent());
  WindowEvent e;
  ASSERT_TRUE(window_->NextEvent(&e));
  EXPECT_EQ(e.type, WindowEventType::Quit);
  EXPECT_EQ(e.code, 5);
  EXPECT_FALSE(window_->NextEvent(&e));
}

TEST_F(WindowEvents, KeysGoToTheInputSink) {
  int seen = 0;
  SDL_Keycode key = 0;
  // The sink holds references to this test's locals, so it is taken out again before they go out
  // of scope. It runs while Drain pumps the queue: the key reaches the sink and also comes back as
  // one Input event.
  plat::SetInputEventSink([&](const void* ev) {
    const SDL_Event* sdl = static_cast<const SDL_Event*>(ev);
    ++seen;
    key = sdl->key.keysym.sym;
  });
  SDL_Event k;
  SDL_zero(k);
  k.type = SDL_KEYDOWN;
  k.key.keysym.sym = SDLK_SPACE;
  SDL_PushEvent(&k);
  std::vector<WindowEvent> got = Drain(*window_);
  plat::SetInputEventSink(nullptr);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, WindowEventType::Input);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(key, SDLK_SPACE);
}

TEST_F(WindowEvents, WindowEventsMapToTheLoopsMessages) {
  struct Case {
    Uint8 sdl;
    WindowEventType want;
  } cases[] = {{SDL_WINDOWEVENT_MINIMIZED, WindowEventType::Minimized},
               {SDL_WINDOWEVENT_RESTORED, WindowEventType::Restored},
               {SDL_WINDOWEVENT_EXPOSED, WindowEventType::Expose},
               {SDL_WINDOWEVENT_CLOSE, WindowEventType::Close}};
  for (const Case& c : cases) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = c.sdl;
    // The event carries the id of the window under test, as a real one from SDL would.
    e.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window_->NativeHandle()));
    SDL_PushEvent(&e);
    // Draining in each turn leaves the queue empty for the next case, so a size of 1 belongs to
    // this case alone.
    std::vector<WindowEvent> got = Drain(*window_);
    ASSERT_EQ(got.size(), 1u) << int(c.sdl);
    EXPECT_EQ(got[0].type, c.want) << int(c.sdl);
  }
}

// Another program destroys the window outright (no close request). Drawing on it and pumping
// its events bring back X errors, which end no program; the window closes as on a close
// request, once. Its own destruction and a window after it are as usual.
TEST_F(WindowEvents, DestroyedByAnotherProgramClosesOnce) {
  std::string why;
  if (!othertest::DestroyWindowFromAnotherClient(window_->NativeHandle(), &why)) GTEST_SKIP() << why;

  int closes = 0;
  // One frame is a swap, a drain and a 5 ms pause. Closes add up in the shared counter across
  // calls, so a later call can show that none was added.
  auto frames = [&](int count) {
    for (int i = 0; i < count; ++i) {
      window_->SwapBuffers();
      for (const WindowEvent& e : Drain(*window_)) closes += e.type == WindowEventType::Close;
      SDL_Delay(5);
    }
  };
  testing::internal::CaptureStderr();
  // The loss may take some frames to be noticed: up to 200 are given, at least a second in all,
  // ending with the first that brings a close.
  for (int i = 0; i < 200 && closes == 0; ++i) frames(1);
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(window_->PeekEvent());
  frames(20);
  EXPECT_EQ(closes, 1) << "one close for one loss";
  // Destroyed while stderr is still captured and before the next window is made, so its teardown
  // is part of what is tested.
  window_.reset();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("destroyed by another program"), std::string::npos);

  std::string error;
  window_ = plat::Window::Create("test", 320, 200, true, &error);
  ASSERT_NE(window_, nullptr) << error;
  // Back to zero, so that the 20 frames count closes of the new window alone.
  closes = 0;
  frames(20);
  EXPECT_EQ(closes, 0);
}

TEST_F(WindowEvents, ClientAreaAndTitle) {
  EXPECT_EQ(window_->ClientWidth(), 800);
  EXPECT_EQ(window_->ClientHeight(), 600);
  int w = 0, h = 0;
  window_->DrawableSize(&w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  EXPECT_FALSE(window_->Minimized());
  std::string error;
  auto titled = plat::Window::Create("トブリナクス Ver0.80", 320, 200, true, &error);
  ASSERT_NE(titled, nullptr) << error;
  // A u8 literal is UTF-8 whatever the compiler's narrow character set; the cast is needed because
  // its char8_t elements don't convert to std::string.
  const char8_t* want = u8"トブリナクス Ver0.80";
  EXPECT_EQ(titled->TitleUtf8(), std::string(reinterpret_cast<const char*>(want)));
}

TEST(ErrorBox, WithoutADisplayTheTextGoesToStandardErrorOnly) {
  const char* display = std::getenv("DISPLAY");
  // Copied because setenv may invalidate what getenv returned. The old pointer is afterwards
  // tested only for null, which tells an unset variable from an empty one when restoring.
  std::string saved = display ? display : "";
  setenv("DISPLAY", "", 1);
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  std::string savedWayland = wayland ? wayland : "";
  unsetenv("WAYLAND_DISPLAY");
  EXPECT_FALSE(plat::DisplayAvailable());
  testing::internal::CaptureStderr();
  plat::ShowErrorBox("OneTimeInit Error.", nullptr);  // would block in a box if one were shown
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("OneTimeInit Error."), std::string::npos);
  if (display) setenv("DISPLAY", saved.c_str(), 1); else unsetenv("DISPLAY");
  if (wayland) setenv("WAYLAND_DISPLAY", savedWayland.c_str(), 1);
}

}  // namespace

namespace {

// Without a display or without OpenGL 3.3 the window is refused with a reason, in a fresh
// process so that this one's SDL stays as it is.
TEST(WindowRefused, ReportsWhyInsteadOfCrashing) {
  // In this style the child runs the test binary anew up to the EXPECT_EXIT instead of going on
  // from a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    const char* var;
    const char* value;
    const char* reason;  // a regex the reason must match
    bool shown;
    const char* driver;  // SDL_VIDEODRIVER, or null to let SDL choose
  } cases[] = {
      {"no display", "DISPLAY", "", "window could not be created|SDL video could not start", false, "x11"},
      // Left to itself SDL would open an invisible offscreen window; the game's is refused.
      {"no display, SDL's own choice", "DISPLAY", "", "No display", true, nullptr},
      {"GL 3.1 only", "MESA_GL_VERSION_OVERRIDE", "3.1", "OpenGL 3.3", false, "x11"},
  };
  for (const Case& c : cases) {
    // The cases that blank DISPLAY run on any machine. The GL case needs a real display to get as
    // far as the version check; without one it is passed over, or fails if a display is required.
    if (std::strcmp(c.var, "DISPLAY") != 0 && !plat::DisplayAvailable()) {
      if (testsupport::DisplayRequired()) ADD_FAILURE() << "no display for the case " << c.name;
      continue;
    }
    // The child exits with 0 when the window or the device is missing, and with 1 when both were
    // made. Its stderr, where the error is printed, must match the reason. Its environment changes
    // end with it, so the cases don't affect each other.
    EXPECT_EXIT(
        {
          setenv(c.var, c.value, 1);
          unsetenv("WAYLAND_DISPLAY");
          if (c.driver) setenv("SDL_VIDEODRIVER", c.driver, 1);
          else unsetenv("SDL_VIDEODRIVER");
          std::string error;
          auto w = plat::Window::Create("test", 800, 600, !c.shown, &error);
          std::unique_ptr<plat::GfxDevice> d;
          if (w) d = plat::GfxDevice::Create(*w, &error);
          std::fprintf(stderr, "%s\n", error.c_str());
          std::exit(w && d ? 1 : 0);
        },
        testing::ExitedWithCode(0), c.reason)
        << c.name;
  }
}

}  // namespace
