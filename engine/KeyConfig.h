// The key configuration screen's model: the devices, each action with its control on the
// chosen device, and the rows that restore the defaults, keep the edit or drop it.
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
  int RowCount() const { return int(actionNames_.size()) + 3; }
  int DefaultsRow() const { return int(actionNames_.size()); }
  int OkRow() const { return int(actionNames_.size()) + 1; }
  int CancelRow() const { return int(actionNames_.size()) + 2; }

  // Texts of the screen (Shift-JIS): the device line, and per row its label and its control.
  std::string DeviceLine() const;
  std::string RowLabel(int row) const;
  std::string RowControl(int row) const;

 private:
  void Assign(const plat::Control& control);
  plat::DeviceKind Kind() const { return kinds_[size_t(device_)]; }

  std::vector<std::string> actionNames_;
  std::vector<plat::ActionRow> rows_;
  plat::Bindings edited_, defaults_;
  std::vector<plat::DeviceKind> kinds_;
  std::vector<std::string> names_;
  int device_ = 0, cursor_ = 0;
  bool waiting_ = false;
  Result result_ = Result::Running;
};
