#include "engine/KeyConfig.h"

#include "engine/Input.h"

KeyConfigScreen::KeyConfigScreen(const std::vector<InputAction>& actions, const std::vector<plat::ActionRow>& rows,
                                 const plat::Bindings& current, const plat::Bindings& defaults,
                                 std::vector<plat::DeviceKind> deviceKinds, std::vector<std::string> deviceNames)
    : rows_(rows), edited_(current), defaults_(defaults), kinds_(std::move(deviceKinds)), names_(std::move(deviceNames)) {
  for (const InputAction& a : actions) actionNames_.push_back(a.actionName ? a.actionName : "");
  if (kinds_.empty()) {
    kinds_.push_back(plat::DeviceKind::Keyboard);
    names_.push_back("キーボード");
  }
}

void KeyConfigScreen::Handle(const plat::ControlEvent& event) {
  if (result_ != Result::Running || event.device < 0 || event.device >= int(kinds_.size())) return;
  const plat::DeviceKind kind = kinds_[size_t(event.device)];
  const plat::NavControl nav = plat::NavigationOf(kind, event.control, event.value);
  if (waiting_) {
    if (event.device != device_) return;
    if (nav == plat::NavControl::Back) {
      waiting_ = false;
      return;
    }
    const bool axisRow = plat::IsAxisSemantic(rows_[size_t(cursor_)].semantic);
    const bool isAxis = event.control.kind == plat::ControlKind::Axis;
    if (axisRow != isAxis) return;
    if (isAxis ? (event.value > -500 && event.value < 500) : event.value == 0) return;
    Assign(event.control);
    waiting_ = false;
    return;
  }
  switch (nav) {
    case plat::NavControl::Up: cursor_ = (cursor_ + RowCount() - 1) % RowCount(); break;
    case plat::NavControl::Down: cursor_ = (cursor_ + 1) % RowCount(); break;
    case plat::NavControl::Left: device_ = (device_ + int(kinds_.size()) - 1) % int(kinds_.size()); break;
    case plat::NavControl::Right: device_ = (device_ + 1) % int(kinds_.size()); break;
    case plat::NavControl::Back: result_ = Result::Cancel; break;
    case plat::NavControl::Select:
      if (cursor_ == DefaultsRow()) {
        edited_ = defaults_;
      } else if (cursor_ == OkRow()) {
        result_ = Result::Ok;
      } else if (cursor_ == CancelRow()) {
        result_ = Result::Cancel;
      } else if (event.device == device_) {
        // A keyboard has no axis: its axis rows take nothing.
        const bool axisRow = plat::IsAxisSemantic(rows_[size_t(cursor_)].semantic);
        if (!(axisRow && Kind() == plat::DeviceKind::Keyboard)) waiting_ = true;
      }
      break;
    default:
      break;
  }
}

void KeyConfigScreen::Assign(const plat::Control& control) {
  std::vector<plat::Control>& list = edited_.For(Kind());
  // A control serves one action: the action that had it loses it.
  for (plat::Control& c : list)
    if (c == control) c = plat::Control{};
  list[size_t(cursor_)] = control;
}

std::string KeyConfigScreen::DeviceLine() const {
  return "デバイス: " + names_[size_t(device_)] + "  (" + std::to_string(device_ + 1) + "/" +
         std::to_string(kinds_.size()) + ")";
}

std::string KeyConfigScreen::RowLabel(int row) const {
  if (row == DefaultsRow()) return "初期設定に戻す";
  if (row == OkRow()) return "OK";
  if (row == CancelRow()) return "キャンセル";
  return actionNames_[size_t(row)];
}

std::string KeyConfigScreen::RowControl(int row) const {
  if (row < 0 || row >= DefaultsRow()) return "";
  if (waiting_ && row == cursor_) return "…";
  return plat::ControlName(Kind(), edited_.For(Kind())[size_t(row)]);
}
