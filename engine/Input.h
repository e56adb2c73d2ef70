// The player's controls as game actions: every attached device is bound to the action table
// and polled once per update into the action-state array; the key configuration screen edits
// the bindings.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {
class Window;
class InputDevices;
}  // namespace plat
class KeyConfigScreen;

// Application values of the action table's rows.
namespace ActionId {
enum : int {
  TurnAxis = 1, MoveAxis = 2, TurnLeftKey = 3, TurnRightKey = 4, ForwardKey = 5, BackKey = 6,
  DecideButton = 7, CancelButton = 8, HomingButton = 9, DecideKey = 14, CancelKey = 15, HomingKey = 16
};
}

// Entries of the action-state array that the scenes read (CGameApp::actionState): 1 while the
// control is held, 0 after release.
namespace ActionIndex {
enum : int {
  TurnLeft = 3,
  TurnRight = 4,
  Forward = 5,
  Back = 6,
  Decide = 7,
  Cancel = 8,
  Homing = 9,
  KeyConfig = 10,
};
}

// The action-state entry a button or key row sets (-1 for the axes and unknown values).
int ActionStateEntry(int appValue);

// One row of the action table.
struct InputAction {
  int appValue = 0;
  uint32_t semantic = 0;
  uint32_t flags = 0;
  const char* actionName = "";  // Shift-JIS
};

// Draws the key configuration screen; the game supplies it (it needs the device and fonts).
class KeyConfigView {
 public:
  virtual ~KeyConfigView() = default;
  virtual void Draw(const KeyConfigScreen& screen) = 0;
};

class CInput {
 public:
  explicit CInput(std::string actionMapGuid);
  ~CInput();
  CInput(const CInput&) = delete;
  CInput& operator=(const CInput&) = delete;

  // `table` holds sizeBytes / sizeof(InputAction) rows.
  int Create(void* instance, plat::Window* window, const std::string& mapName, const InputAction* table,
             int sizeBytes);
  int Poll(int* state, int active);
  int ConfigureDevices();
  int ApplyActionFormat();
  void UnacquireAll();
  int Release();

  void SetConfigView(KeyConfigView* view) { configView = view; }
  int DeviceCount() const;
  plat::InputDevices* Devices() { return devices.get(); }
  std::string BindingFile() const { return bindingFile; }

  std::string actionMapGuid;
  plat::Window* window = nullptr;
  std::string mapName;
  std::unique_ptr<plat::InputDevices> devices;
  std::vector<InputAction> actionTable;
  int actionTableSize = 0;
  int axisMin = -1000;
  int axisMax = 1000;
  std::string bindingFile;
  KeyConfigView* configView = nullptr;
};
