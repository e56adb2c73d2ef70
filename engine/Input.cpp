/*
 * Turns events of the attached devices into entries of a state array the caller owns, and runs the
 * modal loop in which the bindings are edited. Create comes first: it copies the action table,
 * loads the bindings and starts the devices; before it and after Release, Poll does nothing and
 * ConfigureDevices fails. Poll writes an entry only when an event arrives, so the caller has to
 * keep the array from one call to the next. ConfigureDevices feeds control events to a
 * KeyConfigScreen and takes over its bindings when the result is Ok.
 */
#include "engine/Input.h"

#include "engine/KeyConfig.h"
#include "platform/Clock.h"
#include "platform/Encoding.h"
#include "platform/InputDevices.h"
#include "platform/Result.h"
#include "platform/Window.h"

// Key rows 14 to 16 fold onto entries 7 to 9, so a key and a button for the same action set the
// same entry. Values 3 to 13 are their own entry; the axes 1 and 2 give -1 because Poll splits
// them by direction.
int ActionStateEntry(int appValue) {
  switch (appValue) {
    case ActionId::DecideKey: return 7;
    case ActionId::CancelKey: return 8;
    case ActionId::HomingKey: return 9;
    default: return (appValue >= 3 && appValue <= 13) ? appValue : -1;
  }
}

namespace {

std::vector<plat::ActionRow> RowsOf(const std::vector<InputAction>& table) {
  std::vector<plat::ActionRow> rows;
  for (const InputAction& a : table) rows.push_back({a.appValue, a.semantic});
  return rows;
}

}  // namespace

CInput::CInput(std::string guid) : actionMapGuid(std::move(guid)) {}

CInput::~CInput() { Release(); }

int CInput::Create(void*, plat::Window* mainWindow, const std::string& name, const InputAction* table, int sizeBytes) {
  window = mainWindow;
  mapName = name;
  actionTable.clear();
  // A null table or a size of zero or less gives no rows, and the division drops an incomplete row
  // at the end.
  const int rows = (table && sizeBytes > 0) ? sizeBytes / int(sizeof(InputAction)) : 0;
  actionTable.assign(table, table + rows);
  actionTableSize = rows * int(sizeof(InputAction));
  bindingFile = plat::BindingFilePath();
  plat::Bindings bindings;
  plat::LoadBindings(bindingFile, actionMapGuid, RowsOf(actionTable), &bindings);
  devices = std::make_unique<plat::InputDevices>();
  devices->Start(RowsOf(actionTable), bindings);
  return S_OK;
}

int CInput::DeviceCount() const { return devices ? devices->DeviceCount() : 0; }

int CInput::Poll(int* state, int active) {
  if (!active || !devices || !state) return S_OK;
  const int centre = axisMin + (axisMax - axisMin) / 2;
  for (int d = 0; d < devices->DeviceCount(); ++d) {
    plat::ActionEvent ev;
    while (devices->ReadEvent(d, &ev)) {
      if (ev.appValue == ActionId::TurnAxis || ev.appValue == ActionId::MoveAxis) {
        const int low = ev.appValue == ActionId::TurnAxis ? 3 : 5;
        if (ev.data < centre) state[low] = 1;
        else state[low + 1] = 1;
        // Has to come after the else branch, which a centred axis also takes: with the default
        // range the centre is 0, so a TurnAxis event of 0 first sets state[4], then clears
        // state[3] and state[4].
        if (ev.data == centre) state[low] = state[low + 1] = 0;
      } else if (int entry = ActionStateEntry(ev.appValue); entry >= 0) {
        state[entry] = ev.data != 0 ? 1 : 0;
      }
    }
  }
  return S_OK;
}

int CInput::ConfigureDevices() {
  if (!devices || !window) return E_FAIL;
  UnacquireAll();
  std::vector<plat::DeviceKind> kinds;
  std::vector<std::string> names;
  for (int d = 0; d < devices->DeviceCount(); ++d) {
    kinds.push_back(devices->KindOf(d));
    names.push_back(devices->KindOf(d) == plat::DeviceKind::Keyboard ? std::string("キーボード")
                                                                     : plat::Utf8ToCp932(devices->NameOf(d)));
  }
  const std::vector<plat::ActionRow> rows = RowsOf(actionTable);
  KeyConfigScreen screen(actionTable, rows, devices->CurrentBindings(), plat::DefaultBindings(rows), kinds, names);
  devices->SetCapture(true);
  // Window events other than input wait until the screen closes, then go back to the queue.
  std::vector<int> midiDone;
  bool close = false, quit = false;
  int quitCode = 0;
  while (screen.result() == KeyConfigScreen::Result::Running) {
    plat::WindowEvent e;
    while (window->NextEvent(&e)) {
      if (e.type == plat::WindowEventType::Close) close = true;
      else if (e.type == plat::WindowEventType::Quit) quit = true, quitCode = int(e.code);
      else if (e.type == plat::WindowEventType::MidiDone) midiDone.push_back(int(e.code));
    }
    // A close or quit request counts as a cancel, so the edit is dropped and the loop below reads
    // no more controls.
    if (close || quit) screen.Cancel();
    plat::ControlEvent ce;
    while (screen.result() == KeyConfigScreen::Result::Running && devices->ReadControl(&ce)) screen.Handle(ce);
    if (configView) configView->Draw(screen);
    if (screen.result() == KeyConfigScreen::Result::Running) plat::SleepMs(10);
  }
  devices->SetCapture(false);
  // Posted after the loop has ended, since NextEvent would otherwise pick the same events up
  // again.
  for (int id : midiDone) plat::Window::PostMidiDone(id);
  if (close) window->PostClose();
  if (quit) window->PostQuit(quitCode);
  if (screen.result() == KeyConfigScreen::Result::Ok) {
    // The edit takes effect before it is saved, so a failed save still leaves the new bindings in
    // use for this run.
    devices->SetBindings(screen.edited());
    std::string error;
    if (!plat::SaveBindings(bindingFile, actionMapGuid, rows, screen.edited(), &error))
      plat::PrintCp932(stderr, "key configuration not saved: " + error + "\n");
  }
  return ApplyActionFormat();
}

int CInput::ApplyActionFormat() {
  if (!devices) return E_FAIL;
  // The edited bindings apply to every device from the next event on; events already
  // buffered (the releases of the keys held when the screen opened) are still read.
  devices->SetBindings(devices->CurrentBindings());
  devices->Rescan();
  return S_OK;
}

void CInput::UnacquireAll() {
  if (devices) devices->ClearBuffers();
}

// A second call does no harm, as devices is null by then; the destructor relies on this after an
// explicit Release.
int CInput::Release() {
  actionTable.clear();
  actionTableSize = 0;
  if (devices) devices->Stop();
  devices.reset();
  return S_OK;
}
