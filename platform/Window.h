// The game's one window with its OpenGL context and its event queue.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace plat {

enum class WindowEventType {
  None,
  Close,      // the user asked to close the window, another program destroyed it, or PostClose
  Quit,       // PostQuit: ends the message loop with `code`
  Minimized,  // the window was minimised
  Restored,   // the window was restored from minimised
  Expose,     // the window needs drawing again
  MidiDone,   // a MIDI piece played to its end: `code` is its device id
  Input,      // a key, button or axis event, already handed to the input sink
  Other
};

struct WindowEvent {
  WindowEventType type = WindowEventType::None;
  int64_t code = 0;
};

class Window {
 public:
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Starts SDL's video (once per process) and opens a window with an 800x600 client area
  // (or the given size) and an OpenGL 3.3 core context. `titleCp932` is Shift-JIS.
  // Hidden windows serve the tests. On failure returns null with a reason in *error.
  static std::unique_ptr<Window> Create(const std::string& titleCp932, int width, int height,
                                        bool hidden, std::string* error);

  // True when an event is waiting (nothing is removed).
  bool PeekEvent();
  // Removes the next event; false when none is waiting.
  bool NextEvent(WindowEvent* event);
  // Blocks until an event arrives.
  void WaitEvent();

  void PostClose();
  void PostQuit(int code);
  // Safe from any thread: the end of a MIDI piece, delivered on the game thread.
  static void PostMidiDone(int deviceId);

  void SwapBuffers();
  // The size of the drawable area in pixels (differs from 800x600 after a resize).
  void DrawableSize(int* width, int* height) const;
  int ClientWidth() const { return width_; }
  int ClientHeight() const { return height_; }
  bool Minimized() const;
  std::string TitleUtf8() const;

  // The SDL_Window* behind it, for the platform layer's own use.
  void* NativeHandle() const { return window_; }
  void* GlContext() const { return context_; }

 private:
  Window() = default;
  // The window was destroyed by another program and that Close is not handed out yet.
  bool CloseOwed() const;
  void* window_ = nullptr;
  bool goneReported_ = false;
  void* context_ = nullptr;
  int width_ = 0, height_ = 0;
};

// Key, controller and focus events go to the input layer through this sink as they are
// taken from the queue (the pointer is an SDL_Event). One sink at a time; empty for none.
void SetInputEventSink(std::function<void(const void* sdlEvent)> sink);

// The "Error" message box: the text (Shift-JIS) always goes to standard error, and also into
// a message box titled "Error" with an OK button when a display is there. `owner` may be null.
void ShowErrorBox(const std::string& textCp932, Window* owner);

// True when a display can be opened (DISPLAY or WAYLAND_DISPLAY, or SDL's own driver choice).
bool DisplayAvailable();

}  // namespace plat
