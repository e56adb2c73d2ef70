// The player's input devices: the keyboard (by scancode, so the layout does not move the keys)
// and up to fifteen game controllers, attached at start or later. Each device keeps a buffer of
// up to 100 action events, filled from the window's event queue through the input sink and
// read one at a time by the game. Bindings map each action row to one control per kind of
// device and are kept per action map in a small text file under the user's config folder.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace plat {

enum class DeviceKind { Keyboard, Controller };
enum class ControlKind { None, Key, Button, Axis };

struct Control {
  ControlKind kind = ControlKind::None;
  int code = 0;  // scancode, controller button or controller axis
  bool operator==(const Control& o) const { return kind == o.kind && (kind == ControlKind::None || code == o.code); }
};

// One row of the game's action table: its application value and its semantic.
struct ActionRow {
  int appValue = 0;
  uint32_t semantic = 0;
};
// True for a row whose semantic is an axis (it takes controller axes only).
bool IsAxisSemantic(uint32_t semantic);
// True for a row that a kind of device can hold a control for: the keyboard the rows of keys,
// a controller the rows of axes and buttons and the arrow rows its D-pad serves. These are
// the rows its default layout gives a control.
bool DeviceHoldsRow(DeviceKind kind, uint32_t semantic);

// Controls by action row, one list per kind of device.
struct Bindings {
  std::vector<Control> keyboard, controller;
  std::vector<Control>& For(DeviceKind kind) { return kind == DeviceKind::Keyboard ? keyboard : controller; }
  const std::vector<Control>& For(DeviceKind kind) const { return kind == DeviceKind::Keyboard ? keyboard : controller; }
  bool operator==(const Bindings& o) const { return keyboard == o.keyboard && controller == o.controller; }
};
Bindings DefaultBindings(const std::vector<ActionRow>& rows);

// An action event: the row's application value and the control's data (1 pressed, 0 released,
// or an axis position from -1000 to 1000).
struct ActionEvent {
  int appValue = 0;
  int32_t data = 0;
};

// A raw control event, taken instead of action events while the key configuration runs.
struct ControlEvent {
  int device = 0;
  Control control;
  int32_t value = 0;  // 1/0 for keys and buttons, -1000..1000 for axes
};

// The navigation controls of the key configuration, whatever the bindings are.
enum class NavControl { None, Up, Down, Left, Right, Select, Back };
NavControl NavigationOf(DeviceKind kind, const Control& control, int32_t value);
// A short name of a control for the screen (ASCII).
std::string ControlName(DeviceKind kind, const Control& control);

// The binding file: "$XDG_CONFIG_HOME/tobrinax-pelk/keyconfig.txt" (~/.config when unset).
std::string BindingFilePath();
enum class BindingLoad { Missing, Loaded, Corrupt };
// Reads the bindings of one action map; the defaults when the file has none or is corrupt.
BindingLoad LoadBindings(const std::string& path, const std::string& mapId, const std::vector<ActionRow>& rows,
                         Bindings* out);
// Writes the bindings of one action map, keeping the other maps of the file: a temporary file,
// then a rename. False with a reason when it cannot be written.
bool SaveBindings(const std::string& path, const std::string& mapId, const std::vector<ActionRow>& rows,
                  const Bindings& bindings, std::string* error);

class InputDevices {
 public:
  static constexpr int kMaxDevices = 16;
  static constexpr size_t kBufferSize = 100;
  static constexpr int kAxisDeadZone = 8000;  // of SDL's 32767

  struct Device {
    DeviceKind kind = DeviceKind::Keyboard;
    int32_t instance = -1;  // SDL joystick instance of a controller
    void* controller = nullptr;
    std::string nameUtf8;
    std::deque<ActionEvent> events;
    std::map<int, int32_t> held;  // control code (key or button, axes as 1000+axis) -> last value
  };

  InputDevices();
  ~InputDevices();
  InputDevices(const InputDevices&) = delete;
  InputDevices& operator=(const InputDevices&) = delete;

  // Starts listening to the window's input events with these bindings; opens the controllers
  // attached now. The keyboard is always device 0.
  void Start(const std::vector<ActionRow>& rows, const Bindings& bindings);
  void Stop();
  // Opens the controllers attached now that are not open yet; buffered events stay.
  void Rescan();
  bool Started() const { return started_; }

  int DeviceCount() const { return int(devices_.size()); }
  DeviceKind KindOf(int device) const { return devices_[size_t(device)].kind; }
  std::string NameOf(int device) const { return devices_[size_t(device)].nameUtf8; }
  // Takes the oldest buffered event of a device; false when none is waiting.
  bool ReadEvent(int device, ActionEvent* out);
  // Drops every buffered event.
  void ClearBuffers();

  const Bindings& CurrentBindings() const { return bindings_; }
  void SetBindings(const Bindings& bindings);

  // While capturing, input goes to the control queue instead of the action buffers. Turning
  // capture on or off releases every control held.
  void SetCapture(bool on);
  bool ReadControl(ControlEvent* out);

  // The input sink: one SDL event.
  void HandleEvent(const void* sdlEvent);

 private:
  int FindController(int32_t instance) const;
  void AddController(int joystickIndex);
  void RemoveController(int32_t instance);
  void Deliver(int device, const Control& control, int32_t value);
  void ReleaseAllHeld();

  bool started_ = false;
  bool capture_ = false;
  std::vector<ActionRow> rows_;
  Bindings bindings_;
  std::vector<Device> devices_;
  std::deque<ControlEvent> controls_;
};

}  // namespace plat
