// Sees a window go when another X client destroys it outright (XDestroyWindow, as
// `xdotool windowclose` does) instead of asking it to close: from the window's DestroyNotify,
// and from the X errors that requests on the dead window bring back, which Xlib's default
// handler would turn into an exit with status 1. Those errors are dropped; every other X error
// goes to the handler that was there before. On other video drivers it does nothing.
#pragma once

namespace plat {

class X11WindowWatch {
 public:
  // Starts watching an SDL_Window (installs the error handler and the event filter once).
  static void Watch(void* sdlWindow);
  // Stops watching it, before it is destroyed. A window already gone stays known: the
  // requests of its own destruction come back as errors too.
  static void Forget(void* sdlWindow);
  // True once the watched window was destroyed by another program.
  static bool Gone(void* sdlWindow);
};

}  // namespace plat
