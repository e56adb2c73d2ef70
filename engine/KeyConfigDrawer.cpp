/*
 * Paints a complete frame of the key configuration screen on every Draw, reading all its content
 * from the KeyConfigScreen it is given. Rectangles go down before the text that lies on them, as
 * drawing order alone decides what covers what. The two fonts are made on the first Draw and
 * reused for every line, so colour, position and text are set before each text is drawn.
 */
#include "engine/KeyConfigDrawer.h"

#include "engine/KeyConfig.h"
#include "engine/TextFont.h"
#include "platform/GfxDevice.h"

namespace {
constexpr float kLeft = 60.0f;
constexpr float kControlLeft = 420.0f;
constexpr float kFirstRow = 110.0f;
constexpr float kRowStep = 26.0f;
constexpr float kHelpTop = 546.0f;  // the foot of the panel

// A flat rectangle in window pixels, drawn without texture.
void FillRect(plat::GfxDevice* device, float x, float y, float w, float h, uint32_t argb) {
  // Two triangles that share the diagonal from top right to bottom left, both wound clockwise on
  // screen so that culling treats them alike.
  const plat::VertexScreenQuad v[6] = {
      {x, y, 0, 1, argb, 0, 0},         {x + w, y, 0, 1, argb, 1, 0}, {x, y + h, 0, 1, argb, 0, 1},
      {x + w, y, 0, 1, argb, 1, 0},     {x + w, y + h, 0, 1, argb, 1, 1}, {x, y + h, 0, 1, argb, 0, 1},
  };
  device->SetTexture(0, nullptr);
  device->SetVertexFormat(plat::kFvfScreenQuad);
  device->DrawPrimitiveUP(2, v, sizeof(plat::VertexScreenQuad));
}
}  // namespace

CKeyConfigDrawer::CKeyConfigDrawer(plat::GfxDevice* device) : device_(device) {}

CKeyConfigDrawer::~CKeyConfigDrawer() { ReleaseFonts(); }

void CKeyConfigDrawer::ReleaseFonts() {
  // A font that was not made is skipped, so this may run before the first Draw or twice in a row.
  for (std::unique_ptr<CTextFont>* font : {&titleFont_, &rowFont_}) {
    if (*font) (*font)->InvalidateDeviceObjects();
    font->reset();
  }
}

void CKeyConfigDrawer::Draw(const KeyConfigScreen& screen) {
  if (!device_) return;
  // One test covers both fonts, as they are made and released together.
  if (!titleFont_) {
    titleFont_ = std::make_unique<CTextFont>("ＭＳ ゴシック", 16, TextStyle::Bold);
    titleFont_->InitDeviceObjects(device_);
    rowFont_ = std::make_unique<CTextFont>("ＭＳ ゴシック", 12, TextStyle::Bold);
    rowFont_->InitDeviceObjects(device_);
  }
  // Kept so that the depth test, off for this frame, goes back to the caller's setting at the end.
  const uint32_t zEnable = device_->GetRenderState(plat::RenderState::ZEnable);
  device_->Clear(0xFF101828u, 1.0f);
  device_->BeginScene();
  device_->SetRenderState(plat::RenderState::ZEnable, 0);
  FillRect(device_, 40, 20, 720, 560, 0xC0203048u);
  FillRect(device_, 40, 20, 720, 2, 0xFFC8A040u);

  titleFont_->SetColor(255, 230, 160, 255);
  titleFont_->SetPosition(kLeft, 34);
  titleFont_->SetText("キーコンフィグ");
  titleFont_->Draw(nullptr);
  rowFont_->SetColor(200, 210, 230, 255);
  rowFont_->SetPosition(kLeft, 72);
  rowFont_->SetText(screen.DeviceLine());
  rowFont_->Draw(nullptr);

  // With 5 actions, row 4 lies at 110 + 4 * 26 = 214 and the first fixed row at 110 + 130 + 13 =
  // 253.
  for (int row = 0; row < screen.RowCount(); ++row) {
    // The last three rows stand apart from the actions.
    const float y = kFirstRow + kRowStep * row + (row >= screen.DefaultsRow() ? kRowStep * 0.5f : 0.0f);
    const bool current = row == screen.cursor();
    if (current) FillRect(device_, kLeft - 8, y - 3, 680, kRowStep - 2, screen.waiting() ? 0xFF806020u : 0xFF304870u);
    rowFont_->SetColor(255, 255, current ? 200 : 255, 255);
    rowFont_->SetPosition(kLeft, y);
    rowFont_->SetText(screen.RowLabel(row));
    rowFont_->Draw(nullptr);
    const std::string control = screen.RowControl(row);
    if (!control.empty()) {
      rowFont_->SetPosition(kControlLeft, y);
      rowFont_->SetText(control);
      rowFont_->Draw(nullptr);
    }
  }
  FillRect(device_, 40, kHelpTop - 10, 720, 1, 0xFF506080u);
  rowFont_->SetColor(190, 200, 220, 255);
  rowFont_->SetPosition(kLeft, kHelpTop);
  rowFont_->SetText(screen.HelpLine());
  rowFont_->Draw(nullptr);
  device_->SetRenderState(plat::RenderState::ZEnable, zEnable);
  device_->EndScene();
  device_->Present();
}
