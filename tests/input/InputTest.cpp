/*
 * Checks the path from SDL events to the game's action states, and the screen and file that rebind
 * them. In the fixture tests, made-up events go into SDL's queue, NextEvent hands them to the
 * input layer's buffer, and CInput::Poll turns the buffer into entries of a state array. The later
 * tests need no window: they feed controls straight to KeyConfigScreen and compare its bindings,
 * help text and saved file. Bindings are indexed by the row of the game's action table, which
 * differs from both the row on a page and the action number in the file.
 */
#include "engine/Input.h"

#include <unistd.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/GameApp.h"
#include "engine/KeyConfig.h"
#include "platform/InputDevices.h"
#include "platform/Window.h"
#include "tests/support/Display.h"

namespace fs = std::filesystem;

namespace {

// The binding file keeps one map per id. The texts in the file tests below spell this id out and
// must match it.
const char kGuid[] = "{F0C7FF13-B817-4EF3-A5F7-F2023D5B2FE2}";

// The game's own action table.
const std::span<const InputAction> kTable = GameActionTable();
using namespace ActionIndex;

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TP_REQUIRE_DISPLAY();
    // The process id keeps test programs running side by side out of each other's folders.
    config = fs::path(TP_BINARY_DIR) / "scratch" / ("input_config" + std::to_string(::getpid()));
    fs::remove_all(config);
    fs::create_directories(config);
    // Set before CreateInput, which reads the saved bindings. With the folder just emptied, each
    // test starts from the default keys and never touches the user's own file.
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    std::string error;
    window = plat::Window::Create("test", 800, 600, true, &error);
    ASSERT_TRUE(window) << error;
    // Events from the window's creation are thrown away before there is an input object to see
    // them.
    Pump();
    CreateInput();
  }
  // This runs even when SetUp skipped or failed, so the input may be null and the controller may
  // never have been attached.
  void TearDown() override {
    if (input) input->Release();
    if (virtualIndex >= 0) SDL_JoystickDetachVirtual(virtualIndex);
  }
  void CreateInput() {
    input = std::make_unique<CInput>(kGuid);
    // The table's size is given in bytes, not in actions.
    ASSERT_EQ(input->Create(nullptr, window.get(), "Tobrinax Pelk Ver0.80", kTable.data(), int(kTable.size_bytes())), 0);
  }
  // Attaches a virtual game controller; its instance id, or -1 when SDL offers none.
  int32_t AttachController() {
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    // The index is kept in the member before the checks, so TearDown detaches the controller even
    // when -1 is returned.
    virtualIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                             SDL_CONTROLLER_BUTTON_MAX, 0);
    if (virtualIndex < 0 || !SDL_IsGameController(virtualIndex)) return -1;
    // Events name a controller by its instance id, while attaching and detaching use the device
    // index. The two are not interchangeable.
    const int32_t id = SDL_JoystickGetDeviceInstanceID(virtualIndex);
    Pump();  // the controller's arrival reaches the input layer through the queue
    // Two devices are the keyboard and this controller. With another controller plugged in the
    // count differs, and the calling tests skip.
    return input->DeviceCount() == 2 ? id : -1;
  }
  // Reading the queue is what passes key and controller events on to the input layer. The window
  // events themselves are dropped.
  void Pump() {
    plat::WindowEvent e;
    while (window->NextEvent(&e)) {
    }
  }
  // Only the scancode is filled in, as bindings go by a key's position and not by its symbol.
  void Key(SDL_Scancode sc, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    SDL_PushEvent(&e);
  }
  void Button(int32_t which, SDL_GameControllerButton b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = which;
    e.cbutton.button = uint8_t(b);
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
  }
  void Axis(int32_t which, SDL_GameControllerAxis a, int16_t value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = which;
    e.caxis.axis = uint8_t(a);
    e.caxis.value = value;
    SDL_PushEvent(&e);
  }
  // One frame as the game runs it: first the queue is emptied into the input buffer, then Poll
  // applies the buffer to the states. With active 0 the events are still buffered but not applied.
  void Update(int active = 1) {
    Pump();
    input->Poll(state, active);
  }

  fs::path config;
  std::unique_ptr<plat::Window> window;
  // Declared after the window so that it is destroyed first, as it was created with a plain
  // pointer to it.
  std::unique_ptr<CInput> input;
  int virtualIndex = -1;
  // Kept from one update to the next: an entry stays set until an event clears it, so each test
  // has to release what it pressed if it goes on to check for zero.
  int state[255] = {};
};

TEST_F(InputTest, KeyboardDefaultsAndOrderWithinOneUpdate) {
  struct Case { SDL_Scancode key; int entry; };
  for (Case c : {Case{SDL_SCANCODE_LEFT, TurnLeft}, {SDL_SCANCODE_RIGHT, TurnRight}, {SDL_SCANCODE_UP, Forward},
                 {SDL_SCANCODE_DOWN, Back}, {SDL_SCANCODE_SPACE, Decide}, {SDL_SCANCODE_B, Cancel},
                 {SDL_SCANCODE_Z, Homing}}) {
    Key(c.key, true);
    Update();
    EXPECT_EQ(state[c.entry], 1) << c.entry;
    // A press and its release in one update leave nothing to see.
    Key(c.key, false);
    // The leading release ends the press from the update before. The last event for an entry
    // decides what the update shows.
    Key(c.key, true);
    Key(c.key, false);
    Update();
    EXPECT_EQ(state[c.entry], 0) << c.entry;
  }
  Key(SDL_SCANCODE_X, true);  // bound to nothing
  Update();
  // Looks at the whole array, so a stray write to an entry outside the table would show up too.
  for (int i = 0; i < 255; ++i) EXPECT_EQ(state[i], 0) << i;
}

TEST_F(InputTest, NothingIsReadWhileMinimisedAndTheBufferHoldsAHundred) {
  Key(SDL_SCANCODE_Z, true);
  Update(0);
  EXPECT_EQ(state[Homing], 0);
  // The press buffered during the inactive update is not lost: it takes effect at the first active
  // one.
  Update(1);
  EXPECT_EQ(state[Homing], 1);
  Key(SDL_SCANCODE_Z, false);
  Update(1);
  // 100 events fill the buffer; the 101st (a press) is lost.
  for (int i = 0; i < 50; ++i) {
    Key(SDL_SCANCODE_LEFT, true);
    Key(SDL_SCANCODE_LEFT, false);
  }
  // Fifty presses and fifty releases make 100 events, and this is the 101st. The last one kept is
  // a release, so the entry ends at 0; with room for one more it would be 1.
  Key(SDL_SCANCODE_LEFT, true);
  Update(0);
  Update(1);
  EXPECT_EQ(state[TurnLeft], 0);
}

TEST_F(InputTest, LosingFocusReleasesHeldKeys) {
  Key(SDL_SCANCODE_UP, true);
  Key(SDL_SCANCODE_SPACE, true);
  Update();
  ASSERT_EQ(state[Forward], 1);
  // No key-up events are sent, so the focus loss alone has to clear both entries.
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&e);
  Update();
  EXPECT_EQ(state[Forward], 0);
  EXPECT_EQ(state[Decide], 0);
}

TEST_F(InputTest, AxisReadings) {
  const int32_t pad = AttachController();
  if (pad < 0) GTEST_SKIP() << "no virtual controller";
  // raw is SDL's value, from -32768 to 32767; left and right are what the entries for the axis's
  // negative and positive ends must then hold. -16384 is half way, or -500 on the scale of 1000.
  struct Step { int16_t raw; int left, right; };
  struct Case { SDL_GameControllerAxis axis; int low, high; std::vector<Step> steps; };
  const Case cases[] = {
      // -500 then 0 (on the -1000..1000 scale): left, then both clear.
      {SDL_CONTROLLER_AXIS_LEFTX, TurnLeft, TurnRight, {{-16384, 1, 0}, {0, 0, 0}}},
      // -500 then +500 without the centre between: both sides set.
      {SDL_CONTROLLER_AXIS_LEFTX, TurnLeft, TurnRight, {{-16384, 1, 0}, {16384, 1, 1}, {0, 0, 0}}},
      // Up on the stick is forward; inside the dead zone is the centre.
      {SDL_CONTROLLER_AXIS_LEFTY, Forward, Back, {{-32768, 1, 0}, {2000, 0, 0}, {32767, 0, 1}, {-100, 0, 0}}},
  };
  // Both steps and cases build on the states left by the ones before. Going from -16384 to 16384
  // sets the right entry without clearing the left, because only a centre reading clears them.
  // Each case therefore ends at the centre. 2000 is about 61 on the scale of 1000, small enough to
  // count as the centre.
  for (const Case& c : cases) {
    for (const Step& s : c.steps) {
      Axis(pad, c.axis, s.raw);
      Update();
      EXPECT_EQ(state[c.low], s.left) << s.raw;
      EXPECT_EQ(state[c.high], s.right) << s.raw;
    }
  }
}

// Controls bound to the same action share one entry and are not counted. Whichever is released
// writes 0, even while the other is held.
TEST_F(InputTest, ReleasingOneOfTwoControlsClearsTheEntry) {
  const int32_t pad = AttachController();
  if (pad < 0) GTEST_SKIP() << "no virtual controller";
  Key(SDL_SCANCODE_SPACE, true);
  Button(pad, SDL_CONTROLLER_BUTTON_A, true);
  Update();
  EXPECT_EQ(state[Decide], 1);
  Key(SDL_SCANCODE_SPACE, false);  // A is still held
  Update();
  EXPECT_EQ(state[Decide], 0);
  // The D-pad drives the arrow actions, B and X cancel and homing.
  Button(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  Button(pad, SDL_CONTROLLER_BUTTON_B, true);
  Button(pad, SDL_CONTROLLER_BUTTON_X, true);
  Update();
  EXPECT_EQ(state[TurnRight], 1);
  EXPECT_EQ(state[Cancel], 1);
  EXPECT_EQ(state[Homing], 1);
}


TEST_F(InputTest, ConfigurationRebindsSavesAndReloads) {
  // The keys are only queued here. ConfigureDevices runs its own loop and takes them from the
  // queue, so each script must end with OK or Escape, or the call would go on waiting.
  auto press = [&](SDL_Scancode sc, int times = 1) {
    for (int i = 0; i < times; ++i) {
      Key(sc, true);
      Key(sc, false);
    }
  };
  // The screen opens while space (decide) is held: it comes back released.
  Key(SDL_SCANCODE_SPACE, true);
  Update();
  ASSERT_EQ(state[Decide], 1);
  press(SDL_SCANCODE_RETURN);    // "左旋回", the keyboard page's first row
  press(SDL_SCANCODE_A);         // its new key
  // The cursor starts at row 0. The keys fill rows 0 to 6, the defaults row is 7 and OK is 8,
  // hence eight steps down.
  press(SDL_SCANCODE_DOWN, 8);   // the OK row, after the page's seven keys and the defaults row
  press(SDL_SCANCODE_RETURN);
  EXPECT_EQ(input->ConfigureDevices(), 0);
  // Polled without pumping, so the 0 comes from the configuration having cleared the held key and
  // not from a new event.
  input->Poll(state, 1);
  EXPECT_EQ(state[Decide], 0);
  // The old key must be dead as well as the new one working: rebinding replaces the key, it
  // doesn't add one.
  Key(SDL_SCANCODE_LEFT, true);
  Update();
  EXPECT_EQ(state[TurnLeft], 0);
  Key(SDL_SCANCODE_A, true);
  Update();
  EXPECT_EQ(state[TurnLeft], 1);
  Key(SDL_SCANCODE_A, false);
  Update();

  // Written atomically, and read by the next start.
  const fs::path file = config / "tobrinax-pelk" / "keyconfig.txt";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
  // A new input object with the same id and environment stands for the next start of the game.
  // Only the file can carry the binding over.
  input->Release();
  CreateInput();
  Key(SDL_SCANCODE_A, true);
  Update();
  EXPECT_EQ(state[TurnLeft], 1);
  Key(SDL_SCANCODE_A, false);
  Update();

  // Cancel drops the edit and writes nothing; a defaults row restores the table's keys.
  const auto stamp = fs::last_write_time(file);
  press(SDL_SCANCODE_DOWN);      // "右旋回"
  press(SDL_SCANCODE_RETURN);
  press(SDL_SCANCODE_Q);
  press(SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(input->ConfigureDevices(), 0);
  EXPECT_EQ(fs::last_write_time(file), stamp);
  Key(SDL_SCANCODE_Q, true);
  Update();
  EXPECT_EQ(state[TurnRight], 0);
  Key(SDL_SCANCODE_Q, false);
  // The screen opens at row 0 again, and up wraps: cancel at 9, OK at 8, defaults at 7. The reset
  // only counts once OK is chosen, one row further down.
  press(SDL_SCANCODE_UP, 3);    // the defaults row
  press(SDL_SCANCODE_RETURN);
  press(SDL_SCANCODE_DOWN);     // OK
  press(SDL_SCANCODE_RETURN);
  EXPECT_EQ(input->ConfigureDevices(), 0);
  Key(SDL_SCANCODE_LEFT, true);
  Update();
  EXPECT_EQ(state[TurnLeft], 1);
}

// The configuration loop must end when it meets the close event, yet leave one in the queue.
// Otherwise the game's main loop would never learn that the player closed the window.
TEST_F(InputTest, ClosingTheWindowDuringConfigurationCancelsAndKeepsTheClose) {
  window->PostClose();
  EXPECT_EQ(input->ConfigureDevices(), 0);
  plat::WindowEvent e;
  bool closed = false;
  while (window->NextEvent(&e)) closed |= e.type == plat::WindowEventType::Close;
  EXPECT_TRUE(closed);
}

// ---- the screen's rules and the binding file, without a window ----

std::vector<plat::ActionRow> Rows() {
  // One entry per table action in the same order, so an index into the bindings is also an index
  // into kTable.
  std::vector<plat::ActionRow> rows;
  for (const InputAction& a : kTable) rows.push_back({a.appValue, a.semantic});
  return rows;
}

// The keyboard is device 0 and the controller device 1, the numbers that the tests pass to Handle.
// The screen starts from the given bindings and keeps the defaults apart, for its defaults row.
KeyConfigScreen TwoDeviceScreen(const plat::Bindings& current) {
  const auto rows = Rows();
  return KeyConfigScreen(std::vector<InputAction>(kTable.begin(), kTable.end()), rows, current,
                         plat::DefaultBindings(rows), {plat::DeviceKind::Keyboard, plat::DeviceKind::Controller},
                         {"キーボード", "Pad"});
}

std::vector<std::string> PageLabels(const KeyConfigScreen& screen) {
  std::vector<std::string> labels;
  // The rows before the defaults row are the actions; defaults, OK and cancel follow them on every
  // page.
  for (int row = 0; row < screen.DefaultsRow(); ++row) labels.push_back(screen.RowLabel(row));
  return labels;
}

TEST(KeyConfigScreen, EachDevicePageListsTheRowsItHoldsOnce) {
  KeyConfigScreen screen = TwoDeviceScreen(plat::DefaultBindings(Rows()));
  struct Page {
    const char* name;
    std::vector<std::string> labels, controls;
  };
  // The pages differ in length and order. Both list the turn-left action, but it is row 0 of the
  // keyboard and row 5 of the controller.
  const Page pages[] = {
      {"keyboard",
       {"左旋回", "右旋回", "前に移動", "後ろに移動", "決定／ノーマルミサイルボタン", "キャンセルボタン",
        "ホーミングミサイルボタン"},
       {"Left", "Right", "Up", "Down", "Space", "B", "Z"}},
      {"controller",
       {"旋回", "前後移動", "決定／ノーマルミサイルボタン", "キャンセルボタン", "ホーミングミサイルボタン", "左旋回",
        "右旋回", "前に移動", "後ろに移動"},
       {"Axis leftx", "Axis lefty", "Button a", "Button b", "Button x", "Button dpleft", "Button dpright",
        "Button dpup", "Button dpdown"}},
  };
  for (const Page& page : pages) {
    SCOPED_TRACE(page.name);
    EXPECT_EQ(PageLabels(screen), page.labels);
    std::vector<std::string> controls;
    for (int row = 0; row < screen.DefaultsRow(); ++row) {
      controls.push_back(screen.RowControl(row));
      // The keyboard holds only the rows of keys; a controller only axes and buttons.
      const uint32_t semantic = kTable[screen.ActionOf(row)].semantic;
      // The masked value marks the table's key actions. All keyboard rows are such actions. On the
      // controller, rows 0 to 4 are its axes and buttons, and rows 5 to 8 are the four direction
      // keys, which the D-pad drives.
      EXPECT_EQ((semantic & 0xFF000000u) == 0x81000000u, screen.device() == 0 || row >= 5) << row;
    }
    EXPECT_EQ(controls, page.controls);
    EXPECT_EQ(screen.RowLabel(screen.DefaultsRow()), "初期設定に戻す");
    EXPECT_EQ(screen.RowLabel(screen.OkRow()), "OK");
    EXPECT_EQ(screen.RowLabel(screen.CancelRow()), "キャンセル");
    EXPECT_EQ(screen.RowControl(screen.DefaultsRow()), "");
    // Right goes on to the next page. After two pages it has been pressed twice and is back at
    // device 0.
    screen.Handle({0, {plat::ControlKind::Key, SDL_SCANCODE_RIGHT}, 1});
  }
  EXPECT_EQ(screen.device(), 0) << "the device wraps";
}

TEST(KeyConfigScreen, AssignsOneControlPerActionAndTheHelpLineTellsTheKeysThatWork) {
  KeyConfigScreen screen = TwoDeviceScreen(plat::DefaultBindings(Rows()));
  // An input is the device number, the control and its value. For keys and buttons 1 means
  // pressed.
  auto key = [&](int sc) { screen.Handle({0, {plat::ControlKind::Key, sc}, 1}); };
  auto pad = [&](int button) { screen.Handle({1, {plat::ControlKind::Button, button}, 1}); };
  auto says = [&](const char* text) { return screen.HelpLine().find(text) != std::string::npos; };
  EXPECT_TRUE(says("↑↓") && says("←→") && says("Enter/Space") && says("Esc：取り消して戻る"))
      << screen.HelpLine();
  EXPECT_FALSE(says("Aボタン"));
  key(SDL_SCANCODE_UP);  // wraps to the cancel row
  EXPECT_EQ(screen.cursor(), screen.CancelRow());
  key(SDL_SCANCODE_DOWN);
  key(SDL_SCANCODE_DOWN);  // "右旋回"
  key(SDL_SCANCODE_RETURN);
  ASSERT_TRUE(screen.waiting());
  EXPECT_TRUE(says("キーを押して") && says("Esc：取り消し")) << screen.HelpLine();
  key(SDL_SCANCODE_LEFT);  // the key "左旋回" had
  // Rows 0 and 1 of the keyboard page are actions 5 and 6 of the table. The left arrow moves to 6,
  // and 5 is left with nothing, so a key never serves two actions shown on the page.
  EXPECT_EQ(screen.edited().keyboard[6], (plat::Control{plat::ControlKind::Key, SDL_SCANCODE_LEFT}));
  EXPECT_EQ(screen.edited().keyboard[5].kind, plat::ControlKind::None);
  EXPECT_EQ(screen.RowControl(0), "-");

  // The controller's page keeps the cursor on "右旋回"; Return there changes nothing, A does,
  // as the line says.
  key(SDL_SCANCODE_RIGHT);
  ASSERT_EQ(screen.device(), 1);
  EXPECT_EQ(screen.RowLabel(screen.cursor()), "右旋回");
  EXPECT_TRUE(says("Aボタン：変更・決定") && says("Esc/Bボタン")) << screen.HelpLine();
  EXPECT_FALSE(says("Enter"));
  key(SDL_SCANCODE_RETURN);
  EXPECT_FALSE(screen.waiting());
  // The turn-right action is row 6 of the controller page, so six steps up reach the turn axis at
  // row 0.
  for (int i = 0; i < 6; ++i) key(SDL_SCANCODE_UP);
  ASSERT_EQ(screen.RowLabel(screen.cursor()), "旋回");
  pad(SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(screen.waiting());
  EXPECT_TRUE(says("スティック") && says("Bボタン：取り消し")) << screen.HelpLine();
  // The turn axis takes a stick moved past half way, not a button.
  pad(SDL_CONTROLLER_BUTTON_Y);
  // 300 of 1000 is not yet a choice, so small stick drift can't be taken for one. -800 is, and its
  // direction doesn't matter: the whole axis is bound.
  screen.Handle({1, {plat::ControlKind::Axis, SDL_CONTROLLER_AXIS_RIGHTX}, 300});
  EXPECT_TRUE(screen.waiting());
  screen.Handle({1, {plat::ControlKind::Axis, SDL_CONTROLLER_AXIS_RIGHTX}, -800});
  EXPECT_FALSE(screen.waiting());
  EXPECT_EQ(screen.edited().controller[0], (plat::Control{plat::ControlKind::Axis, SDL_CONTROLLER_AXIS_RIGHTX}));
  key(SDL_SCANCODE_DOWN);  // "前後移動"
  pad(SDL_CONTROLLER_BUTTON_A);
  // While waiting, B only ends the wait. Outside it the same button leaves the screen, so the
  // result must still be Running.
  pad(SDL_CONTROLLER_BUTTON_B);  // stops the wait
  EXPECT_FALSE(screen.waiting());
  EXPECT_EQ(screen.result(), KeyConfigScreen::Result::Running);

  // Back on the keyboard the cursor keeps its place where the page lists no such action, and
  // a fixed row stays itself.
  key(SDL_SCANCODE_DOWN);  // the controller's "決定／ノーマルミサイルボタン"
  // Pages are matched by table action, not by label. The keyboard also has a row of this name, but
  // it is action 9 and this one is action 2. With no match the cursor stays at row 2.
  key(SDL_SCANCODE_LEFT);
  EXPECT_EQ(screen.cursor(), 2);
  EXPECT_EQ(screen.RowLabel(2), "前に移動");
  for (int i = 0; i < 6; ++i) key(SDL_SCANCODE_DOWN);
  ASSERT_EQ(screen.cursor(), screen.OkRow());
  // OK is row 8 of the keyboard page and row 10 of the controller's, so the cursor has to move to
  // stay on it.
  key(SDL_SCANCODE_RIGHT);
  EXPECT_EQ(screen.cursor(), screen.OkRow());
  key(SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(screen.result(), KeyConfigScreen::Result::Cancel);

  // One device: no word of changing it.
  const auto rows = Rows();
  KeyConfigScreen single(std::vector<InputAction>(kTable.begin(), kTable.end()), rows,
                         plat::DefaultBindings(rows), plat::DefaultBindings(rows), {plat::DeviceKind::Keyboard},
                         {"キーボード"});
  EXPECT_EQ(single.HelpLine().find("←→"), std::string::npos) << single.HelpLine();
}

// A binding file's path in an empty scratch folder of its own.
std::string ScratchBindingFile(const std::string& folder) {
  // The folder is removed first, so the first load really finds no file, even after an earlier run
  // with the same process id.
  const fs::path dir = fs::path(TP_BINARY_DIR) / "scratch" / (folder + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return (dir / "keyconfig.txt").string();
}

TEST(KeyConfigScreen, TheBindingFileKeepsItsLinesAndTheRowsNoPageShows) {
  const std::string path = ScratchBindingFile("binding_pages");
  const auto rows = Rows();
  // A key on the decide button's row and a button on the decide key's row, from an older
  // screen that listed every row on every device.
  plat::Bindings stored = plat::DefaultBindings(rows);
  // Indexes 2 and 9 are the decide action's button row and key row, numbers 7 and 14 in the file.
  // No page shows these two bindings, yet editing another row must not lose them.
  stored.keyboard[2] = {plat::ControlKind::Key, SDL_SCANCODE_RETURN};
  stored.controller[9] = {plat::ControlKind::Button, SDL_CONTROLLER_BUTTON_Y};
  std::string error;
  ASSERT_TRUE(plat::SaveBindings(path, kGuid, rows, stored, &error)) << error;
  plat::Bindings loaded;
  ASSERT_EQ(plat::LoadBindings(path, kGuid, rows, &loaded), plat::BindingLoad::Loaded);

  KeyConfigScreen screen = TwoDeviceScreen(loaded);
  // Return opens the first row for a new key although the hidden row 2 is bound to it as well.
  screen.Handle({0, {plat::ControlKind::Key, SDL_SCANCODE_RETURN}, 1});  // "左旋回"
  screen.Handle({0, {plat::ControlKind::Key, SDL_SCANCODE_A}, 1});
  ASSERT_TRUE(plat::SaveBindings(path, kGuid, rows, screen.edited(), &error)) << error;
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  // Lines follow the table's order and carry the action's number, not its index: action 5 is
  // written as number 3. So the new key A, scancode 4, gives "keyboard 3 key 4", and the hidden
  // bindings come out as "keyboard 7 key 40" and "controller 14 button 3".
  EXPECT_EQ(text.str(),
            "tobrinax-keyconfig 1\n"
            "map {F0C7FF13-B817-4EF3-A5F7-F2023D5B2FE2}\n"
            "keyboard 1 none\nkeyboard 2 none\nkeyboard 7 key 40\nkeyboard 8 none\nkeyboard 9 none\n"
            "keyboard 3 key 4\nkeyboard 4 key 79\nkeyboard 5 key 82\nkeyboard 6 key 81\n"
            "keyboard 14 key 44\nkeyboard 15 key 5\nkeyboard 16 key 29\n"
            "controller 1 axis 0\ncontroller 2 axis 1\ncontroller 7 button 0\ncontroller 8 button 1\n"
            "controller 9 button 2\ncontroller 3 button 13\ncontroller 4 button 14\ncontroller 5 button 11\n"
            "controller 6 button 12\ncontroller 14 button 3\ncontroller 15 none\ncontroller 16 none\n"
            "end\n");
  fs::remove_all(fs::path(path).parent_path());
}

TEST(BindingFile, MissingCorruptAndOtherMaps) {
  const std::string path = ScratchBindingFile("binding_file");
  const auto rows = Rows();
  const plat::Bindings defaults = plat::DefaultBindings(rows);
  plat::Bindings b;
  EXPECT_EQ(plat::LoadBindings(path, kGuid, rows, &b), plat::BindingLoad::Missing);
  EXPECT_EQ(b, defaults);

  // One fault spoils the whole file: the load reports Corrupt and gives the defaults, never a mix
  // of both. The faults are a bad header, a missing end, an unknown action, a control of the wrong
  // kind, a number out of range and a missing number.
  const char* damaged[] = {
      "garbage",
      "tobrinax-keyconfig 1\nmap {X}\nkeyboard 3 key 4\n",            // no end
      "tobrinax-keyconfig 1\nmap {F0C7FF13-B817-4EF3-A5F7-F2023D5B2FE2}\nkeyboard 99 key 4\nend\n",
      "tobrinax-keyconfig 1\nmap {F0C7FF13-B817-4EF3-A5F7-F2023D5B2FE2}\nkeyboard 1 key 4\nend\n",  // key on an axis
      "tobrinax-keyconfig 1\nmap {F0C7FF13-B817-4EF3-A5F7-F2023D5B2FE2}\ncontroller 3 button 9999\nend\n",
      "tobrinax-keyconfig 1\nmap {F0C7FF13-B817-4EF3-A5F7-F2023D5B2FE2}\nkeyboard 3 key\nend\n",
  };
  for (const char* text : damaged) {
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the load reads it.
    std::ofstream(path, std::ios::trunc) << text;
    // Emptied each time, so that defaults left by the previous round can't pass for this load's
    // result.
    b = {};
    testing::internal::CaptureStderr();
    EXPECT_EQ(plat::LoadBindings(path, kGuid, rows, &b), plat::BindingLoad::Corrupt) << text;
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(b, defaults) << text;
  }

  // Saving keeps the maps of other programs' tables.
  std::ofstream(path, std::ios::trunc) << "tobrinax-keyconfig 1\nmap {OTHER}\nkeyboard 3 key 4\nend\n";
  // Only this program's map is edited and saved, into a file that so far holds another's alone.
  plat::Bindings edited = defaults;
  edited.keyboard[9] = {plat::ControlKind::Key, SDL_SCANCODE_RETURN};
  std::string error;
  ASSERT_TRUE(plat::SaveBindings(path, kGuid, rows, edited, &error)) << error;
  EXPECT_EQ(plat::LoadBindings(path, kGuid, rows, &b), plat::BindingLoad::Loaded);
  EXPECT_EQ(b, edited);
  EXPECT_EQ(plat::LoadBindings(path, "{OTHER}", rows, &b), plat::BindingLoad::Loaded);
  // The other map's line for action number 3 lands at index 5, the place of that action in the
  // table.
  EXPECT_EQ(b.keyboard[5], (plat::Control{plat::ControlKind::Key, 4}));
}

}  // namespace
