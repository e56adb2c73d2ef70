/*
 * Holds the state of the key configuration screen and changes it one control event at a time,
 * without drawing or touching a device. Edits go into edited_, a copy of the bindings that the
 * owner reads once the result is Ok. Handle either navigates or, while waiting_ is set, looks for
 * a control to hand to Assign. page_ translates page rows into action-table rows, so it must be
 * rebuilt whenever device_ changes.
 */
#include "engine/KeyConfig.h"

#include <algorithm>

#include "engine/Input.h"

KeyConfigScreen::KeyConfigScreen(const std::vector<InputAction>& actions, const std::vector<plat::ActionRow>& rows,
                                 const plat::Bindings& current, const plat::Bindings& defaults,
                                 std::vector<plat::DeviceKind> deviceKinds, std::vector<std::string> deviceNames)
    : rows_(rows), edited_(current), defaults_(defaults), kinds_(std::move(deviceKinds)), names_(std::move(deviceNames)) {
  for (const InputAction& a : actions) actionNames_.push_back(a.actionName ? a.actionName : "");
  // With no devices a keyboard page stands in, because Kind() indexes kinds_ and Handle divides by
  // its size.
  if (kinds_.empty()) {
    kinds_.push_back(plat::DeviceKind::Keyboard);
    names_.push_back("キーボード");
  }
  BuildPage();
}

void KeyConfigScreen::BuildPage() {
  page_.clear();
  for (int i = 0; i < int(rows_.size()); ++i)
    if (plat::DeviceHoldsRow(Kind(), rows_[size_t(i)].semantic)) page_.push_back(i);
}

void KeyConfigScreen::ShowDevice(int device) {
  // The cursor keeps its action when the new page lists it, else its place on the page; the
  // three fixed rows stay themselves.
  const int fixedRow = cursor_ >= DefaultsRow() ? cursor_ - DefaultsRow() : -1;
  // Read before BuildPage, like fixedRow above, since the rebuild changes what a row number means.
  // Going from 11 actions to 5, the OK row 12 gives fixedRow 1 and becomes row 6.
  const int action = ActionOf(cursor_);
  device_ = device;
  BuildPage();
  if (fixedRow >= 0) {
    cursor_ = DefaultsRow() + fixedRow;
    return;
  }
  for (int row = 0; row < DefaultsRow(); ++row)
    if (page_[size_t(row)] == action) {
      cursor_ = row;
      return;
    }
  // Row 9 on a new page of 5 actions becomes row 4; an empty page gives -1, which the next line
  // turns into the defaults row.
  cursor_ = std::min(cursor_, DefaultsRow() - 1);
  if (cursor_ < 0) cursor_ = DefaultsRow();
}

void KeyConfigScreen::Handle(const plat::ControlEvent& event) {
  if (result_ != Result::Running || event.device < 0 || event.device >= int(kinds_.size())) return;
  const plat::DeviceKind kind = kinds_[size_t(event.device)];
  const plat::NavControl nav = plat::NavigationOf(kind, event.control, event.value);
  if (waiting_) {
    if (event.device != device_) return;
    // Tested before the assignment, so the press that cancels the wait is not bound to the row.
    if (nav == plat::NavControl::Back) {
      waiting_ = false;
      return;
    }
    const bool axisRow = plat::IsAxisSemantic(rows_[size_t(ActionOf(cursor_))].semantic);
    const bool isAxis = event.control.kind == plat::ControlKind::Axis;
    if (axisRow != isAxis) return;
    // An axis must reach 500 either way, so 499 is ignored and -500 is taken. Other controls count
    // when their value is not 0, so letting go of the one that started the wait does not bind it.
    if (isAxis ? (event.value > -500 && event.value < 500) : event.value == 0) return;
    Assign(event.control);
    waiting_ = false;
    return;
  }
  switch (nav) {
    // Adding RowCount() - 1 steps back without a negative operand: from row 0 of 8, 7 % 8 gives
    // the last row.
    case plat::NavControl::Up: cursor_ = (cursor_ + RowCount() - 1) % RowCount(); break;
    case plat::NavControl::Down: cursor_ = (cursor_ + 1) % RowCount(); break;
    case plat::NavControl::Left: ShowDevice((device_ + int(kinds_.size()) - 1) % int(kinds_.size())); break;
    case plat::NavControl::Right: ShowDevice((device_ + 1) % int(kinds_.size())); break;
    case plat::NavControl::Back: result_ = Result::Cancel; break;
    case plat::NavControl::Select:
      if (cursor_ == DefaultsRow()) {
        // Replaces the bindings of every device kind, not just those on this page, and leaves the
        // screen open.
        edited_ = defaults_;
      } else if (cursor_ == OkRow()) {
        result_ = Result::Ok;
      } else if (cursor_ == CancelRow()) {
        result_ = Result::Cancel;
      } else if (event.device == device_) {
        waiting_ = true;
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
  // Set after the loop, which would otherwise clear it again. The list belongs to the device kind,
  // so two devices of one kind share the change.
  list[size_t(ActionOf(cursor_))] = control;
}

std::string KeyConfigScreen::DeviceLine() const {
  return "デバイス: " + names_[size_t(device_)] + "  (" + std::to_string(device_ + 1) + "/" +
         std::to_string(kinds_.size()) + ")";
}

std::string KeyConfigScreen::RowLabel(int row) const {
  if (row == DefaultsRow()) return "初期設定に戻す";
  if (row == OkRow()) return "OK";
  if (row == CancelRow()) return "キャンセル";
  const int action = ActionOf(row);
  return action < 0 ? "" : actionNames_[size_t(action)];
}

std::string KeyConfigScreen::RowControl(int row) const {
  const int action = ActionOf(row);
  if (action < 0) return "";
  if (waiting_ && row == cursor_) return "…";
  return plat::ControlName(Kind(), edited_.For(Kind())[size_t(action)]);
}

std::string KeyConfigScreen::HelpLine() const {
  // The keyboard moves the cursor, changes the device and leaves on any page; a row takes a
  // new control from the device of its page only, which also stops the wait (Esc or B).
  const bool keyboard = Kind() == plat::DeviceKind::Keyboard;
  if (waiting_) {
    if (keyboard) return "割り当てるキーを押してください　Esc：取り消し";
    if (plat::IsAxisSemantic(rows_[size_t(ActionOf(cursor_))].semantic))
      return "割り当てるスティックを大きく倒してください　Bボタン：取り消し";
    return "割り当てるボタンを押してください　Bボタン：取り消し";
  }
  std::string line = "↑↓：行を選ぶ　";
  if (kinds_.size() > 1) line += "←→：デバイス　";
  line += keyboard ? "Enter/Space：変更・決定　Esc：" : "Aボタン：変更・決定　Esc/Bボタン：";
  return line + "取り消して戻る";
}
