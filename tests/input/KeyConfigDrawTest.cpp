// The key configuration screen drawn in the real window: the title, the rows of the page, the
// highlighted row and the line of keys at the foot show.
#include <SDL2/SDL_scancode.h>

#include "../gfx/GfxFixture.h"
#include "app/GameApp.h"
#include "engine/Input.h"
#include "engine/KeyConfig.h"
#include "engine/KeyConfigDrawer.h"
#include "platform/InputDevices.h"

namespace {
// Three rows of the game's action table: the turn axis (not on the keyboard's page), the
// turn-left key and the decide key.
const InputAction kRows[] = {GameActionTable()[0], GameActionTable()[5], GameActionTable()[9]};

int CountPixels(const std::vector<uint8_t>& frame, int x0, int y0, int x1, int y1, bool (*pred)(const uint8_t*)) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += pred(&frame[(size_t(y) * 800 + x) * 4]) ? 1 : 0;
  return n;
}
}  // namespace

using KeyConfigDrawTest = DeviceTest;

TEST_F(KeyConfigDrawTest, DrawsTitleRowsTheCursorRowAndTheKeys) {
  std::vector<plat::ActionRow> rows;
  for (const InputAction& a : kRows) rows.push_back({a.appValue, a.semantic});
  const plat::Bindings defaults = plat::DefaultBindings(rows);
  KeyConfigScreen screen(std::vector<InputAction>(std::begin(kRows), std::end(kRows)), rows, defaults, defaults,
                         {plat::DeviceKind::Keyboard}, {"キーボード"});
  CKeyConfigDrawer drawer(device_.get());
  drawer.Draw(screen);
  std::vector<uint8_t> frame = device_->ReadFrame();
  auto bright = [](const uint8_t* p) { return p[0] > 180 && p[1] > 150; };
  EXPECT_GT(CountPixels(frame, 60, 30, 300, 60, bright), 30) << "title text";
  EXPECT_GT(CountPixels(frame, 60, 108, 400, 132, bright), 20) << "first action row";
  auto highlight = [](const uint8_t* p) { return p[0] == 0x30 && p[1] == 0x48 && p[2] == 0x70; };
  EXPECT_GT(CountPixels(frame, 52, 107, 700, 133, highlight), 1000) << "cursor row";
  EXPECT_GT(CountPixels(frame, 60, 540, 700, 566, bright), 100) << "the line of keys";

  // Moving the cursor down moves the highlight.
  screen.Handle({0, {plat::ControlKind::Key, SDL_SCANCODE_DOWN}, 1});
  drawer.Draw(screen);
  frame = device_->ReadFrame();
  EXPECT_LT(CountPixels(frame, 52, 107, 700, 133, highlight), 200);
  EXPECT_GT(CountPixels(frame, 52, 133, 700, 159, highlight), 1000);
  drawer.ReleaseFonts();
}
