// The key configuration screen's model: the devices, one page per device listing the actions
// that device can hold with their controls, and the rows that restore the defaults, keep the
// edit or drop it.
#pragma once
#include <string>
#include <vector>

#include "platform/InputDevices.h"

struct InputAction;

class KeyConfigScreen {
 public:
  enum class Result { Running, Ok, Cancel };

  KeyConfigScreen(const std::vector<InputAction>& actions, const std::vector<plat::ActionRow>& rows,
                  const plat::Bindings& current, const plat::Bindings& defaults,
                  std::vector<plat::DeviceKind> deviceKinds, std::vector<std::string> deviceNames);

  // One control event from the devices.
  void Handle(const plat::ControlEvent& event);
  void Cancel() { result_ = Result::Cancel; }

  Result result() const { return result_; }
  const plat::Bindings& edited() const { return edited_; }
  int device() const { return device_; }
  int cursor() const { return cursor_; }
  bool waiting() const { return waiting_; }
  // Rows of the current device's page: its actions, then the three fixed rows.
  int RowCount() const { return int(page_.size()) + 3; }
  int DefaultsRow() const { return int(page_.size()); }
  int OkRow() const { return int(page_.size()) + 1; }
  int CancelRow() const { return int(page_.size()) + 2; }
  // The action-table row shown on a page row; -1 for the fixed rows.
  int ActionOf(int row) const { return row >= 0 && row < DefaultsRow() ? page_[size_t(row)] : -1; }

  // Texts of the screen (Shift-JIS): the device line, per row its label and its control, and
  // the line that tells what the keys do now.
  std::string DeviceLine() const;
  std::string RowLabel(int row) const;
  std::string RowControl(int row) const;
  std::string HelpLine() const;

 private:
  void Assign(const plat::Control& control);
  void BuildPage();
  void ShowDevice(int device);
  plat::DeviceKind Kind() const { return kinds_[size_t(device_)]; }

  std::vector<std::string> actionNames_;
  std::vector<plat::ActionRow> rows_;
  plat::Bindings edited_, defaults_;
  std::vector<plat::DeviceKind> kinds_;
  std::vector<std::string> names_;
  std::vector<int> page_;  // the action rows of the current device's page
  int device_ = 0, cursor_ = 0;
  bool waiting_ = false;
  Result result_ = Result::Running;
};
