// Draws the key configuration screen in the game window: the device, the actions of its page
// with their controls, the rows that restore the defaults, keep or drop the edit, and at the
// foot the line that tells the keys.
#pragma once
#include <memory>

#include "engine/Input.h"

namespace plat {
class GfxDevice;
}
class CTextFont;

class CKeyConfigDrawer : public KeyConfigView {
 public:
  explicit CKeyConfigDrawer(plat::GfxDevice* device);
  ~CKeyConfigDrawer() override;
  // Draws one frame of the screen and shows it.
  void Draw(const KeyConfigScreen& screen) override;
  // Lets the text objects go before the device does; the next Draw makes them again.
  void ReleaseFonts();

 private:
  plat::GfxDevice* device_;
  std::unique_ptr<CTextFont> titleFont_;
  std::unique_ptr<CTextFont> rowFont_;
};
