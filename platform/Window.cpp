// The game window over SDL2: one window with an OpenGL 3.3 core context, and the event
// queue the message loop reads.
#include "platform/Window.h"

#include "platform/Encoding.h"
#include "platform/X11WindowWatch.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace plat {
namespace {

// Our own event types, registered once with SDL.
struct UserEvents {
  // Zero in a field means that SDL gave out no numbers: PushUser then drops the event, and
  // NextEvent skips the comparison.
  uint32_t close = 0;
  uint32_t quit = 0;
  uint32_t midi = 0;
};

std::once_flag g_userEventsOnce;
UserEvents g_userEvents;

// Registers the three types at the first call and returns the same numbers from then on. SDL hands
// out a consecutive block, so a first number of 0x8000 gives close 0x8000, quit 0x8001 and midi
// 0x8002. The call_once matters because PostMidiDone may come here from another thread.
const UserEvents& Events() {
  std::call_once(g_userEventsOnce, [] {
    uint32_t first = SDL_RegisterEvents(3);
    if (first != static_cast<uint32_t>(-1)) {
      g_userEvents.close = first;
      g_userEvents.quit = first + 1;
      g_userEvents.midi = first + 2;
    }
  });
  return g_userEvents;
}

// NextEvent calls this with a pointer to its local SDL_Event, so the sink must not keep the
// pointer after it returns.
std::function<void(const void*)> g_inputSink;

bool g_sdlStarted = false;

// Brings SDL up for the first window; later calls return at once. The flag is set after SDL_Init
// has succeeded, so the next Create can try again after a failed start.
bool StartSdl(std::string* error) {
  if (g_sdlStarted) return true;
  // One Close per close request: no extra SDL_QUIT after the last window's close event, and
  // no sentinel events in the queue (PeekEvent sees only real events).
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_POLL_SENTINEL, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (error) *error = std::string("SDL video could not start: ") + SDL_GetError();
    return false;
  }
  g_sdlStarted = true;
  Events();
  return true;
}

bool IsInputEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_JOYAXISMOTION:
    case SDL_JOYBALLMOTION:
    case SDL_JOYHATMOTION:
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEREMAPPED:
      return true;
    case SDL_WINDOWEVENT:
      // Losing the focus goes to the sink like a key event. NextEvent therefore has to test for
      // input before it looks at window events, or this one would end as Other.
      return e.window.event == SDL_WINDOWEVENT_FOCUS_LOST;
    default:
      return false;
  }
}

// SDL copies the event into its queue, so a local one will do. The code is narrowed to 32 bits,
// which is what SDL's user events hold.
void PushUser(uint32_t type, int64_t code) {
  if (type == 0) return;
  SDL_Event e;
  SDL_zero(e);
  e.type = type;
  e.user.code = static_cast<Sint32>(code);
  SDL_PushEvent(&e);
}

}  // namespace

std::unique_ptr<Window> Window::Create(const std::string& titleCp932, int width, int height,
                                       bool hidden, std::string* error) {
  // SDL would fall back to its offscreen driver: a window nobody can see is no window.
  if (!hidden && !DisplayAvailable()) {
    if (error) *error = "No display: neither DISPLAY nor WAYLAND_DISPLAY is set.";
    return nullptr;
  }
  if (!StartSdl(error)) return nullptr;
  if (width <= 0) width = 800;
  if (height <= 0) height = 600;

  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

  std::string title = Cp932ToUtf8(titleCp932);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | (hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  SDL_Window* sdlWindow = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED,
                                           SDL_WINDOWPOS_UNDEFINED, width, height, flags);
  if (!sdlWindow) {
    // The frame has its own depth buffer: the window's needs none.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    sdlWindow = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                 width, height, flags);
  }
  if (!sdlWindow) {
    if (error) *error = std::string("The window could not be created: ") + SDL_GetError();
    return nullptr;
  }
  SDL_GLContext context = SDL_GL_CreateContext(sdlWindow);
  if (!context) {
    if (error) *error = std::string("No OpenGL 3.3 core context: ") + SDL_GetError();
    SDL_DestroyWindow(sdlWindow);
    return nullptr;
  }
  SDL_GL_MakeCurrent(sdlWindow, context);
  // An unsynced swap: a swap waiting for 60 Hz would halve the update rate.
  SDL_GL_SetSwapInterval(0);

  X11WindowWatch::Watch(sdlWindow);
  std::unique_ptr<Window> window(new Window());
  window->window_ = sdlWindow;
  window->context_ = context;
  window->width_ = width;
  window->height_ = height;
  return window;
}

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) {
    X11WindowWatch::Forget(window_);
    SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  }
}

bool Window::CloseOwed() const { return !goneReported_ && X11WindowWatch::Gone(window_); }

bool Window::PeekEvent() {
  SDL_PumpEvents();
  return CloseOwed() || SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

bool Window::NextEvent(WindowEvent* event) {
  SDL_Event e;
  if (CloseOwed() || !SDL_PollEvent(&e)) {
    // A window destroyed by another program closes as a close request does, once.
    if (!CloseOwed()) return false;
    goneReported_ = true;
    if (event) *event = WindowEvent{WindowEventType::Close, 0};
    return true;
  }
  WindowEvent out;
  const UserEvents& user = Events();
  if (IsInputEvent(e)) {
    if (g_inputSink) g_inputSink(&e);
    out.type = WindowEventType::Input;
  } else if (e.type == SDL_QUIT) {
    out.type = WindowEventType::Close;
  } else if (e.type == SDL_WINDOWEVENT) {
    switch (e.window.event) {
      case SDL_WINDOWEVENT_CLOSE: out.type = WindowEventType::Close; break;
      case SDL_WINDOWEVENT_MINIMIZED: out.type = WindowEventType::Minimized; break;
      case SDL_WINDOWEVENT_RESTORED: out.type = WindowEventType::Restored; break;
      case SDL_WINDOWEVENT_EXPOSED: out.type = WindowEventType::Expose; break;
      default: out.type = WindowEventType::Other; break;
    }
  } else if (user.close != 0 && e.type == user.close) {
    out.type = WindowEventType::Close;
  } else if (user.quit != 0 && e.type == user.quit) {
    out.type = WindowEventType::Quit;
    out.code = e.user.code;
  } else if (user.midi != 0 && e.type == user.midi) {
    out.type = WindowEventType::MidiDone;
    out.code = e.user.code;
  } else {
    out.type = WindowEventType::Other;
  }
  if (event) *event = out;
  return true;
}

void Window::WaitEvent() {
  // With no event structure SDL waits and leaves the event in the queue. The loss of the
  // window puts nothing there: it is looked for every tenth of a second.
  while (!CloseOwed() && !SDL_WaitEventTimeout(nullptr, 100)) {
  }
}

void Window::PostClose() { PushUser(Events().close, 0); }

void Window::PostQuit(int code) { PushUser(Events().quit, code); }

void Window::PostMidiDone(int deviceId) {
  // A piece may end while SDL's events are not running, and then there is no queue to post to.
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
  PushUser(Events().midi, deviceId);
}

void Window::SwapBuffers() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_)); }

void Window::DrawableSize(int* width, int* height) const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
  if (width) *width = w;
  if (height) *height = h;
}

bool Window::Minimized() const {
  return (SDL_GetWindowFlags(static_cast<SDL_Window*>(window_)) & SDL_WINDOW_MINIMIZED) != 0;
}

std::string Window::TitleUtf8() const {
  const char* t = SDL_GetWindowTitle(static_cast<SDL_Window*>(window_));
  return t ? t : "";
}

void SetInputEventSink(std::function<void(const void* sdlEvent)> sink) {
  g_inputSink = std::move(sink);
}

void ShowErrorBox(const std::string& textCp932, Window* owner) {
  std::string text = Cp932ToUtf8(textCp932);
  std::fprintf(stderr, "%s\n", text.c_str());
  // Flushed before the box, which blocks until the user closes it.
  std::fflush(stderr);
  if (!DisplayAvailable()) return;
  SDL_Window* parent = owner ? static_cast<SDL_Window*>(owner->NativeHandle()) : nullptr;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", text.c_str(), parent);
}

bool DisplayAvailable() {
  // A variable that is set but empty counts as not set.
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  // Drivers that show nothing win over the display variables: with SDL_VIDEODRIVER=dummy and
  // DISPLAY=:0 the answer is still no.
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) {
    return false;
  }
  if (set("DISPLAY") || set("WAYLAND_DISPLAY")) return true;
  // Another driver SDL was told to use (a console one, say) counts when video runs on it.
  return driver && *driver && SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetCurrentVideoDriver() != nullptr;
}

}  // namespace plat
