/*
 * Turns SDL keyboard and game controller events into queues of action events, one queue per
 * device, and loads and saves the bindings that link controls to actions. Start opens the devices
 * and installs a sink that passes window events to HandleEvent, which hands each change of a
 * control to Deliver. Deliver notes what is held, then queues an event for each row bound to that
 * control or, in capture mode, the bare control; ReadEvent and ReadControl take these out oldest
 * first. Binding lists run parallel to the action rows, so index i in either list belongs to
 * rows[i].
 */
#include "platform/InputDevices.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Window.h"

namespace plat {
namespace {

// Buttons and axes of a controller share one held map: button 1 is stored under 1, axis 1 under
// 1001. Button codes must stay below this base, since ReleaseAllHeld tells the two apart by it.
constexpr int kAxisCodeBase = 1000;  // held-map codes of axes

// Maps a raw stick value to -1000..1000, with 0 inside the dead zone. Outside it the value isn't
// rescaled, so the output jumps from 0 at the edge. For example, 32767 gives 1000, and -32768
// gives -1000 after the integer division truncates.
int ScaleAxis(int raw) {
  if (raw > -InputDevices::kAxisDeadZone && raw < InputDevices::kAxisDeadZone) return 0;
  int v = raw * 1000 / 32767;
  return std::clamp(v, -1000, 1000);
}

// Key semantics carry the keyboard scan code of the key in their low byte.
int ScancodeOfKeySemantic(uint32_t semantic) {
  switch (semantic & 0xFF) {
    case 0xCB: return SDL_SCANCODE_LEFT;
    case 0xCD: return SDL_SCANCODE_RIGHT;
    case 0xC8: return SDL_SCANCODE_UP;
    case 0xD0: return SDL_SCANCODE_DOWN;
    case 0x39: return SDL_SCANCODE_SPACE;
    case 0x30: return SDL_SCANCODE_B;
    case 0x2C: return SDL_SCANCODE_Z;
    case 0x1C: return SDL_SCANCODE_RETURN;
    case 0x01: return SDL_SCANCODE_ESCAPE;
    default: return -1;
  }
}

// A semantic may have a default on both device kinds: 0x810004CB gives the left arrow key through
// its low byte 0xCB, and the left pad button through the table below. A control of kind None means
// that the device has no default for the row.
Control DefaultFor(DeviceKind kind, uint32_t semantic) {
  Control c;
  // Only semantics with 0x81 in the top byte hold a scan code. The low byte of any other must not
  // be looked up as a key.
  const bool keySemantic = (semantic & 0xFF000000u) == 0x81000000u;
  if (kind == DeviceKind::Keyboard) {
    if (keySemantic) {
      int sc = ScancodeOfKeySemantic(semantic);
      if (sc >= 0) c = {ControlKind::Key, sc};
    }
    return c;
  }
  switch (semantic) {
    case 0x07008201: return {ControlKind::Axis, SDL_CONTROLLER_AXIS_LEFTX};
    case 0x07010202: return {ControlKind::Axis, SDL_CONTROLLER_AXIS_LEFTY};
    case 0x07000401: return {ControlKind::Button, SDL_CONTROLLER_BUTTON_A};
    case 0x07000403: return {ControlKind::Button, SDL_CONTROLLER_BUTTON_B};
    case 0x07000402: return {ControlKind::Button, SDL_CONTROLLER_BUTTON_X};
    case 0x810004CB: return {ControlKind::Button, SDL_CONTROLLER_BUTTON_DPAD_LEFT};
    case 0x810004CD: return {ControlKind::Button, SDL_CONTROLLER_BUTTON_DPAD_RIGHT};
    case 0x810004C8: return {ControlKind::Button, SDL_CONTROLLER_BUTTON_DPAD_UP};
    case 0x810004D0: return {ControlKind::Button, SDL_CONTROLLER_BUTTON_DPAD_DOWN};
    default: return c;
  }
}

// These words are written to the binding file and must match the ones ParseMap accepts.
const char* KindWord(ControlKind k) {
  switch (k) {
    case ControlKind::Key: return "key";
    case ControlKind::Button: return "button";
    case ControlKind::Axis: return "axis";
    default: return "none";
  }
}

// Axis rows take axes only and other rows take keys or buttons only, each on its own kind of
// device. None fits anywhere, so a row can be left unbound. Key code 0 is refused because it is
// SDL's unknown scan code.
bool ValidFor(DeviceKind device, bool axisRow, const Control& c) {
  switch (c.kind) {
    case ControlKind::None: return true;
    case ControlKind::Key: return device == DeviceKind::Keyboard && !axisRow && c.code > 0 && c.code < SDL_NUM_SCANCODES;
    case ControlKind::Button:
      return device == DeviceKind::Controller && !axisRow && c.code >= 0 && c.code < SDL_CONTROLLER_BUTTON_MAX;
    case ControlKind::Axis:
      return device == DeviceKind::Controller && axisRow && c.code >= 0 && c.code < SDL_CONTROLLER_AXIS_MAX;
  }
  return false;
}

}  // namespace

// Looks at two bits only: 0x07008201 masks to 0x200 and is an axis, while 0x07000401 masks to
// 0x400 and isn't.
bool IsAxisSemantic(uint32_t semantic) { return (semantic & 0x600u) == 0x200u; }

// Goes by the default table, not by the current bindings, so a row the player has unbound still
// counts as held by the device.
bool DeviceHoldsRow(DeviceKind kind, uint32_t semantic) { return DefaultFor(kind, semantic).kind != ControlKind::None; }

// Pushes an entry for each row even when it is None. Skipping one would shift all later controls
// to the wrong row.
Bindings DefaultBindings(const std::vector<ActionRow>& rows) {
  Bindings b;
  for (const ActionRow& r : rows) {
    b.keyboard.push_back(DefaultFor(DeviceKind::Keyboard, r.semantic));
    b.controller.push_back(DefaultFor(DeviceKind::Controller, r.semantic));
  }
  return b;
}

// Answers on presses only: a value of 0, which is a release, gives None. Axes give None too, so a
// stick doesn't navigate. The keys and buttons here are fixed and don't follow the bindings.
NavControl NavigationOf(DeviceKind kind, const Control& c, int32_t value) {
  if (kind == DeviceKind::Keyboard) {
    if (c.kind != ControlKind::Key || value == 0) return NavControl::None;
    switch (c.code) {
      case SDL_SCANCODE_UP: return NavControl::Up;
      case SDL_SCANCODE_DOWN: return NavControl::Down;
      case SDL_SCANCODE_LEFT: return NavControl::Left;
      case SDL_SCANCODE_RIGHT: return NavControl::Right;
      case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: case SDL_SCANCODE_SPACE: return NavControl::Select;
      case SDL_SCANCODE_ESCAPE: return NavControl::Back;
      default: return NavControl::None;
    }
  }
  if (c.kind != ControlKind::Button || value == 0) return NavControl::None;
  switch (c.code) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return NavControl::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return NavControl::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return NavControl::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return NavControl::Right;
    case SDL_CONTROLLER_BUTTON_A: return NavControl::Select;
    case SDL_CONTROLLER_BUTTON_B: return NavControl::Back;
    default: return NavControl::None;
  }
}

std::string ControlName(DeviceKind kind, const Control& c) {
  switch (c.kind) {
    case ControlKind::Key: {
      const char* n = SDL_GetScancodeName(SDL_Scancode(c.code));
      // SDL returns an empty string for a scan code without a name, hence the test of the first
      // character.
      return (n && *n) ? n : "Key " + std::to_string(c.code);
    }
    case ControlKind::Button: {
      const char* n = SDL_GameControllerGetStringForButton(SDL_GameControllerButton(c.code));
      return std::string("Button ") + (n ? n : std::to_string(c.code));
    }
    case ControlKind::Axis: {
      const char* n = SDL_GameControllerGetStringForAxis(SDL_GameControllerAxis(c.code));
      return std::string("Axis ") + (n ? n : std::to_string(c.code));
    }
    default: (void)kind; return "-";
  }
}

// ---- binding file ----

std::string BindingFilePath() {
  // An environment variable that is set but empty counts as unset. With neither variable the path
  // is relative to the working directory.
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".config";
  } else {
    base = ".";
  }
  return (base / "tobrinax-pelk" / "keyconfig.txt").string();
}

namespace {

// The file: a first line "tobrinax-keyconfig 1", then per map "map <id>", lines
// "<keyboard|controller> <application value> <none|key|button|axis> [code]" and "end".
struct BindingFile {
  // Lines stay as raw text, so saving one map writes the others back without having to know their
  // action rows.
  std::map<std::string, std::vector<std::string>> maps;  // id -> its body lines
};

// Checks only the frame of the file: the first line, the map headers and the closing "end";
// ParseMap judges the body lines. On false, *file may already hold some maps, and the caller must
// not use them. A file that can't be opened counts as missing.
bool ParseFile(const std::string& path, BindingFile* file, bool* missing) {
  std::ifstream in(path);
  *missing = !in;
  if (!in) return false;
  std::string line;
  if (!std::getline(in, line) || line != "tobrinax-keyconfig 1") return false;
  std::string current;
  bool inMap = false;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (!inMap) {
      std::string id, extra;
      if (first != "map" || !(words >> id) || (words >> extra) || file->maps.count(id)) return false;
      current = id;
      // Creates the entry at once, so a map with an empty body is still found and a second map
      // with the same id is refused.
      file->maps[id];
      inMap = true;
    } else if (first == "end") {
      inMap = false;
    } else {
      file->maps[current].push_back(line);
    }
  }
  // A file cut off inside a map has no closing "end" and is refused.
  return !inMap;
}

// Starts from the defaults, so rows the lines don't name keep their default control. One bad line
// refuses the whole map, and *out is written only once all lines have passed.
bool ParseMap(const std::vector<std::string>& lines, const std::vector<ActionRow>& rows, Bindings* out) {
  Bindings b = DefaultBindings(rows);
  for (const std::string& line : lines) {
    std::istringstream words(line);
    std::string device, kindWord, extra;
    long long value = 0, code = 0;
    if (!(words >> device >> value >> kindWord)) return false;
    DeviceKind dk;
    if (device == "keyboard") dk = DeviceKind::Keyboard;
    else if (device == "controller") dk = DeviceKind::Controller;
    else return false;
    Control c;
    if (kindWord == "none") c.kind = ControlKind::None;
    else if (kindWord == "key") c.kind = ControlKind::Key;
    else if (kindWord == "button") c.kind = ControlKind::Button;
    else if (kindWord == "axis") c.kind = ControlKind::Axis;
    else return false;
    if (c.kind != ControlKind::None) {
      // A rough limit that keeps the cast to int in range; ValidFor then checks the exact range
      // for the kind.
      if (!(words >> code) || code < 0 || code > 100000) return false;
      c.code = int(code);
    }
    if (words >> extra) return false;
    auto row = std::find_if(rows.begin(), rows.end(), [&](const ActionRow& r) { return r.appValue == value; });
    if (row == rows.end()) return false;
    if (!ValidFor(dk, IsAxisSemantic(row->semantic), c)) return false;
    // The position of the row is also the index into the device's list, which DefaultBindings made
    // as long as rows.
    b.For(dk)[size_t(row - rows.begin())] = c;
  }
  *out = b;
  return true;
}

}  // namespace

// *out holds complete bindings whatever the result, so the caller can go on with them even after
// Missing or Corrupt. Missing covers both an absent file and a file without this map.
BindingLoad LoadBindings(const std::string& path, const std::string& mapId, const std::vector<ActionRow>& rows,
                         Bindings* out) {
  *out = DefaultBindings(rows);
  BindingFile file;
  bool missing = false;
  if (!ParseFile(path, &file, &missing)) {
    if (missing) return BindingLoad::Missing;
    std::fprintf(stderr, "key configuration %s is damaged; using the default keys\n", path.c_str());
    return BindingLoad::Corrupt;
  }
  auto it = file.maps.find(mapId);
  if (it == file.maps.end()) return BindingLoad::Missing;
  if (!ParseMap(it->second, rows, out)) {
    *out = DefaultBindings(rows);
    std::fprintf(stderr, "key configuration %s is damaged; using the default keys\n", path.c_str());
    return BindingLoad::Corrupt;
  }
  return BindingLoad::Loaded;
}

// Reads the existing file first and replaces only the body of mapId, so other maps survive. The
// result goes to a temporary file that is then renamed over the target; a failed write thus leaves
// the old configuration in place.
bool SaveBindings(const std::string& path, const std::string& mapId, const std::vector<ActionRow>& rows,
                  const Bindings& bindings, std::string* error) {
  BindingFile file;
  bool missing = false;
  if (!ParseFile(path, &file, &missing)) file.maps.clear();  // a damaged file is replaced whole
  std::vector<std::string>& body = file.maps[mapId];
  body.clear();
  for (DeviceKind dk : {DeviceKind::Keyboard, DeviceKind::Controller}) {
    const std::vector<Control>& list = bindings.For(dk);
    for (size_t i = 0; i < rows.size() && i < list.size(); ++i) {
      std::ostringstream line;
      line << (dk == DeviceKind::Keyboard ? "keyboard " : "controller ") << rows[i].appValue << ' '
           << KindWord(list[i].kind);
      if (list[i].kind != ControlKind::None) line << ' ' << list[i].code;
      body.push_back(line.str());
    }
  }
  std::error_code ec;
  std::filesystem::path target(path);
  // An error here is not reported by itself: if the directory can't be used, opening the temporary
  // file fails and reports it.
  std::filesystem::create_directories(target.parent_path(), ec);
  // Lies beside the target, because a rename can't cross file systems.
  const std::filesystem::path temp = target.string() + ".tmp";
  {
    // The enclosing block closes the stream before the rename.
    std::ofstream out(temp, std::ios::trunc);
    if (!out) {
      if (error) *error = "cannot write " + temp.string();
      return false;
    }
    out << "tobrinax-keyconfig 1\n";
    for (const auto& [id, lines] : file.maps) {
      out << "map " << id << "\n";
      for (const std::string& l : lines) out << l << "\n";
      out << "end\n";
    }
    // Pushes out buffered text so that the test below also sees errors such as a full disk.
    out.flush();
    if (!out) {
      if (error) *error = "cannot write " + temp.string();
      return false;
    }
  }
  std::filesystem::rename(temp, target, ec);
  if (ec) {
    if (error) *error = "cannot replace " + target.string() + ": " + ec.message();
    // This reuses ec, so the message has to be built before it.
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

// ---- devices ----

InputDevices::InputDevices() = default;

InputDevices::~InputDevices() { Stop(); }

// Stops an earlier run first, so calling it again is a full restart. The keyboard must be the
// first device, since HandleEvent delivers keys to index 0. If SDL's controller support fails to
// start, the keyboard still works alone.
void InputDevices::Start(const std::vector<ActionRow>& rows, const Bindings& bindings) {
  Stop();
  rows_ = rows;
  bindings_ = bindings;
  devices_.clear();
  Device keyboard;
  keyboard.kind = DeviceKind::Keyboard;
  keyboard.nameUtf8 = "Keyboard";
  devices_.push_back(std::move(keyboard));
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_IsGameController(i)) AddController(i);
  }
  // The sink holds a bare pointer to this object, so Stop must remove it before the object goes
  // away; the destructor sees to that.
  SetInputEventSink([this](const void* e) { HandleEvent(e); });
  started_ = true;
}

// Can be called at any time while started: controllers already open are recognised by
// AddController and skipped.
void InputDevices::Rescan() {
  if (!started_ || !SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_IsGameController(i)) AddController(i);
}

void InputDevices::Stop() {
  if (!started_) return;
  // The sink goes first, so no event can reach a device that is being closed.
  SetInputEventSink({});
  for (Device& d : devices_)
    if (d.controller) SDL_GameControllerClose(static_cast<SDL_GameController*>(d.controller));
  devices_.clear();
  controls_.clear();
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  started_ = false;
}

// Searches by SDL's instance id, which stays with a controller while it is attached, unlike the
// joystick index. Returns an index into devices_, or -1.
int InputDevices::FindController(int32_t instance) const {
  for (size_t i = 0; i < devices_.size(); ++i)
    if (devices_[i].kind == DeviceKind::Controller && devices_[i].instance == instance) return int(i);
  return -1;
}

// Takes a joystick index, not an instance id. The limit counts the keyboard too.
void InputDevices::AddController(int joystickIndex) {
  if (int(devices_.size()) >= kMaxDevices) return;
  const int32_t instance = SDL_JoystickGetDeviceInstanceID(joystickIndex);
  // The same controller can be met more than once, as SDL also announces those already present at
  // startup. Without this test it would be listed twice.
  if (FindController(instance) >= 0) return;
  SDL_GameController* gc = SDL_GameControllerOpen(joystickIndex);
  if (!gc) return;
  Device d;
  d.kind = DeviceKind::Controller;
  d.instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
  d.controller = gc;
  const char* name = SDL_GameControllerName(gc);
  d.nameUtf8 = name ? name : "Controller";
  devices_.push_back(std::move(d));
}

// Drops the controller with its unread events and held controls; no releases are queued. Devices
// after it move down by one, so with controllers at 1 and 2, removing the first makes the second
// number 1.
void InputDevices::RemoveController(int32_t instance) {
  int i = FindController(instance);
  if (i < 0) return;
  SDL_GameControllerClose(static_cast<SDL_GameController*>(devices_[size_t(i)].controller));
  devices_.erase(devices_.begin() + i);
}

// Takes the oldest event of one device. An index out of range gives false, just like an empty
// queue.
bool InputDevices::ReadEvent(int device, ActionEvent* out) {
  if (device < 0 || device >= int(devices_.size())) return false;
  auto& q = devices_[size_t(device)].events;
  if (q.empty()) return false;
  *out = q.front();
  q.pop_front();
  return true;
}

// Held controls are kept, so a key that is down now still reports its release later.
void InputDevices::ClearBuffers() {
  for (Device& d : devices_) d.events.clear();
}

void InputDevices::SetBindings(const Bindings& bindings) {
  // Must come before the swap: the releases have to reach the actions that the old bindings had
  // started.
  ReleaseAllHeld();
  bindings_ = bindings;
}

void InputDevices::SetCapture(bool on) {
  if (on == capture_) return;
  // Runs while capture_ still has its old value. On entering capture the bound actions therefore
  // get their releases; on leaving, held controls are just forgotten.
  ReleaseAllHeld();
  capture_ = on;
  controls_.clear();
}

bool InputDevices::ReadControl(ControlEvent* out) {
  if (controls_.empty()) return false;
  *out = controls_.front();
  controls_.pop_front();
  return true;
}

// A value of 0 is a release, and held stores nonzero values only. The device index must be valid,
// as it isn't checked here.
void InputDevices::Deliver(int device, const Control& control, int32_t value) {
  Device& d = devices_[size_t(device)];
  const int heldCode = control.kind == ControlKind::Axis ? kAxisCodeBase + control.code : control.code;
  if (value != 0) d.held[heldCode] = value;
  else d.held.erase(heldCode);
  // While capturing, actions see nothing. Once 256 control events wait unread, further ones are
  // dropped.
  if (capture_) {
    if (controls_.size() < 256) controls_.push_back({device, control, value});
    return;
  }
  const std::vector<Control>& list = bindings_.For(d.kind);
  // There is no early exit, so a control bound to two rows queues an event for each. When the
  // device's queue is full, the new event is dropped.
  for (size_t i = 0; i < list.size() && i < rows_.size(); ++i) {
    if (list[i].kind == ControlKind::None || !(list[i] == control)) continue;
    if (d.events.size() < kBufferSize) d.events.push_back({rows_[i].appValue, value});
  }
}

void InputDevices::ReleaseAllHeld() {
  const bool capture = capture_;
  for (size_t i = 0; i < devices_.size(); ++i) {
    std::map<int, int32_t> held;
    // Takes the map out first, because Deliver erases from the device's held map and would
    // otherwise upset this loop.
    held.swap(devices_[i].held);
    for (const auto& [code, value] : held) {
      Control c;
      if (devices_[i].kind == DeviceKind::Keyboard) c = {ControlKind::Key, code};
      else if (code >= kAxisCodeBase) c = {ControlKind::Axis, code - kAxisCodeBase};
      else c = {ControlKind::Button, code};
      (void)value;
      if (!capture) Deliver(int(i), c, 0);
    }
  }
}

void InputDevices::HandleEvent(const void* sdlEvent) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Auto-repeat is dropped, so a key held down gives one press.
      if (e.key.repeat) return;
      Deliver(0, {ControlKind::Key, int(e.key.keysym.scancode)}, e.type == SDL_KEYDOWN ? 1 : 0);
      return;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      int d = FindController(e.cbutton.which);
      if (d >= 0) Deliver(d, {ControlKind::Button, int(e.cbutton.button)}, e.type == SDL_CONTROLLERBUTTONDOWN ? 1 : 0);
      return;
    }
    case SDL_CONTROLLERAXISMOTION: {
      int d = FindController(e.caxis.which);
      if (d < 0) return;
      const int v = ScaleAxis(e.caxis.value);
      auto& held = devices_[size_t(d)].held;
      auto it = held.find(kAxisCodeBase + e.caxis.axis);
      const int last = it == held.end() ? 0 : it->second;
      // Compares scaled values, so small movements cause no event: raw 16384 and 16390 both scale
      // to 500 outside the dead zone. Coming back to the centre gives a single 0, after which the
      // axis is no longer in held.
      if (v != last) Deliver(d, {ControlKind::Axis, int(e.caxis.axis)}, v);
      return;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // For this event SDL gives a joystick index in which, whereas the removal event below gives
      // an instance id.
      AddController(e.cdevice.which);
      return;
    case SDL_CONTROLLERDEVICEREMOVED:
      RemoveController(e.cdevice.which);
      return;
    case SDL_WINDOWEVENT:
      // Key and button releases may go to another window once focus is lost, which would leave
      // actions stuck on.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseAllHeld();
      return;
    default:
      return;
  }
}

}  // namespace plat
