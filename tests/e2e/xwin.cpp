// A small X11 helper for the end-to-end tests: finds a top-level window by its name, prints
// its size, and asks it to close the way a window manager's close button does.
//   xwin size NAME     prints "WIDTHxHEIGHT", exit 1 when there is no such window
//   xwin close NAME    sends WM_DELETE_WINDOW
//   xwin exists NAME   exit 0 when a window of that name is mapped
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

Window Find(Display* display, Window root, const char* name) {
  Window parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    XTextProperty prop;
    if (XGetWMName(display, children[i], &prop) && prop.value) {
      if (std::strcmp(reinterpret_cast<char*>(prop.value), name) == 0) found = children[i];
      XFree(prop.value);
    }
    if (!found) found = Find(display, children[i], name);
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: xwin size|close|exists NAME\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 2;
  const std::string verb = argv[1];
  Window w = Find(display, DefaultRootWindow(display), argv[2]);
  if (!w) return 1;
  if (verb == "size" || verb == "exists") {
    XWindowAttributes attrs;
    XGetWindowAttributes(display, w, &attrs);
    if (verb == "exists") return attrs.map_state == IsViewable ? 0 : 1;
    std::printf("%dx%d\n", attrs.width, attrs.height);
  } else if (verb == "close") {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, w, False, NoEventMask, &event);
    XFlush(display);
  }
  XCloseDisplay(display);
  return 0;
}
