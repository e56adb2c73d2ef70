#include "platform/X11WindowWatch.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <cstdio>
#include <vector>

namespace plat {
namespace {

struct Watched {
  void* sdlWindow;  // null once forgotten
  Display* display;
  ::Window xid;
  int glxFirstError;  // GLX's first error number on that display; 0 without GLX
  bool gone;
};

// GLX's own errors about a drawable, after its first error number (glxproto.h).
constexpr int kGlxBadDrawable = 2, kGlxBadCurrentDrawable = 11, kGlxBadWindow = 12;

// A window that exists is a valid window and drawable: these say that it is gone.
bool SaysGone(const Watched& w, int code) {
  if (code == BadWindow || code == BadDrawable) return true;
  if (w.glxFirstError == 0) return false;
  const int glx = code - w.glxFirstError;
  return glx == kGlxBadDrawable || glx == kGlxBadCurrentDrawable || glx == kGlxBadWindow;
}

// Touched only on the thread that runs SDL's events and Xlib (the game's one thread).
std::vector<Watched> g_watched;
XErrorHandler g_previousHandler = nullptr;
SDL_EventFilter g_previousFilter = nullptr;
void* g_previousFilterData = nullptr;
bool g_installed = false;

Watched* Find(Display* display, ::Window xid) {
  for (Watched& w : g_watched)
    if (w.display == display && w.xid == xid) return &w;
  return nullptr;
}

void MarkGone(Watched& w) {
  if (w.gone) return;
  w.gone = true;
  if (w.sdlWindow) std::fprintf(stderr, "The window was destroyed by another program; the game ends as on a close.\n");
}

// Runs inside Xlib: it may not send requests.
int OnXError(Display* display, XErrorEvent* error) {
  if (Watched* w = Find(display, error->resourceid)) {
    // Anything else that comes back about a gone window follows from its loss too.
    if (w->gone || SaysGone(*w, error->error_code)) {
      MarkGone(*w);
      return 0;
    }
  }
  return g_previousHandler ? g_previousHandler(display, error) : 0;
}

int FilterEvent(void* data, SDL_Event* event) {
  if (event->type == SDL_SYSWMEVENT) {
    const SDL_SysWMmsg* msg = event->syswm.msg;
    if (msg && msg->subsystem == SDL_SYSWM_X11 && msg->msg.x11.event.type == DestroyNotify) {
      const XDestroyWindowEvent& destroyed = msg->msg.x11.event.xdestroywindow;
      if (Watched* w = Find(destroyed.display, destroyed.window); w && w->sdlWindow) MarkGone(*w);
    }
    return 0;  // the queue carries no raw X events
  }
  (void)data;
  return g_previousFilter ? g_previousFilter(g_previousFilterData, event) : 1;
}

}  // namespace

void X11WindowWatch::Watch(void* sdlWindow) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!sdlWindow || !SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) ||
      info.subsystem != SDL_SYSWM_X11)
    return;
  if (!g_installed) {
    g_installed = true;
    g_previousHandler = XSetErrorHandler(OnXError);
    SDL_GetEventFilter(&g_previousFilter, &g_previousFilterData);
    SDL_SetEventFilter(FilterEvent, nullptr);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  }
  int glxOpcode = 0, glxFirstEvent = 0, glxFirstError = 0;
  if (!XQueryExtension(info.info.x11.display, "GLX", &glxOpcode, &glxFirstEvent, &glxFirstError)) glxFirstError = 0;
  g_watched.push_back({sdlWindow, info.info.x11.display, info.info.x11.window, glxFirstError, false});
}

void X11WindowWatch::Forget(void* sdlWindow) {
  for (auto it = g_watched.begin(); it != g_watched.end();) {
    if (it->sdlWindow != sdlWindow) {
      ++it;
    } else if (it->gone) {
      it->sdlWindow = nullptr;
      ++it;
    } else {
      it = g_watched.erase(it);
    }
  }
}

bool X11WindowWatch::Gone(void* sdlWindow) {
  for (const Watched& w : g_watched)
    if (w.sdlWindow == sdlWindow) return w.gone;
  return false;
}

}  // namespace plat
