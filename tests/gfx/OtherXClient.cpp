// Xlib's names (Window, None, Bool, ...) stay in this file.
#include "tests/gfx/OtherXClient.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

namespace othertest {

bool DestroyWindowFromAnotherClient(void* sdlWindow, std::string* why) {
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo reads the version to learn which struct layout the caller was built with,
  // so it is filled in before the call.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) || info.subsystem != SDL_SYSWM_X11) {
    *why = "not an X window";
    return false;
  }
  Display* other = XOpenDisplay(nullptr);
  if (!other) {
    *why = "no second connection to the X server";
    return false;
  }
  XDestroyWindow(other, info.info.x11.window);
  // XDestroyWindow merely queues a request; XSync sends it and waits until the server has
  // processed it.
  XSync(other, False);
  XCloseDisplay(other);
  return true;
}

}  // namespace othertest
