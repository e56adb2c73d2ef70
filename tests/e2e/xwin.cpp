// A small X11 helper for the end-to-end tests: finds a top-level window by its name, prints
// its size, and asks it to close the way a window manager's close button does.
//   xwin size NAME     prints "WIDTHxHEIGHT", exit 1 when there is no such window
//   xwin close NAME    sends WM_DELETE_WINDOW
//   xwin exists NAME   exit 0 when a window of that name is mapped
//   xwin shot NAME FILE          writes the window's picture as a binary PPM
//   xwin mean FILE X Y W H       prints the mean "R G B" (0-255) of a region of a PPM
//   xwin count FILE X Y W H MIN  prints how many pixels of the region have every channel >= MIN
//   xwin colored FILE X Y W H RMIN RMAX GMIN GMAX BMIN BMAX
//                                prints how many pixels have each channel within its range
//   xwin diff FILE1 FILE2 X Y W H TOL  prints how many pixels of the region differ between
//                                      the two PPMs by more than TOL in some channel
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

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

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
};

bool ReadPpm(const char* path, Picture* out) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  int maxValue = 0;
  const bool ok = std::fscanf(f, "P6 %d %d %d", &out->width, &out->height, &maxValue) == 3 && maxValue == 255 &&
                  out->width > 0 && out->height > 0 && out->width <= 8192 && out->height <= 8192 &&
                  std::fgetc(f) != EOF;
  if (ok) {
    out->rgb.resize(size_t(out->width) * size_t(out->height) * 3);
    const bool full = std::fread(out->rgb.data(), 1, out->rgb.size(), f) == out->rgb.size();
    std::fclose(f);
    return full;
  }
  std::fclose(f);
  return false;
}

// The region clipped to the picture; false when nothing is left.
bool Clip(const Picture& p, int* x, int* y, int* w, int* h) {
  if (*x < 0) *w += *x, *x = 0;
  if (*y < 0) *h += *y, *y = 0;
  if (*x + *w > p.width) *w = p.width - *x;
  if (*y + *h > p.height) *h = p.height - *y;
  return *w > 0 && *h > 0;
}

int Analyse(int argc, char** argv) {
  const std::string verb = argv[1];
  if (argc < 7 || (verb == "count" && argc < 8) || (verb == "colored" && argc < 13)) return 2;
  Picture p;
  if (!ReadPpm(argv[2], &p)) {
    std::fprintf(stderr, "cannot read %s\n", argv[2]);
    return 2;
  }
  int x = std::atoi(argv[3]), y = std::atoi(argv[4]), w = std::atoi(argv[5]), h = std::atoi(argv[6]);
  if (!Clip(p, &x, &y, &w, &h)) return 2;
  const int minimum = verb == "count" ? std::atoi(argv[7]) : 0;
  int range[6] = {0, 255, 0, 255, 0, 255};  // colored: low and high of R, G, B
  if (verb == "colored")
    for (int i = 0; i < 6; ++i) range[i] = std::atoi(argv[7 + i]);
  long inRange = 0;
  double sum[3] = {0, 0, 0};
  long count = 0;
  for (int row = y; row < y + h; ++row)
    for (int col = x; col < x + w; ++col) {
      const unsigned char* px = &p.rgb[(size_t(row) * size_t(p.width) + size_t(col)) * 3];
      for (int c = 0; c < 3; ++c) sum[c] += px[c];
      if (px[0] >= minimum && px[1] >= minimum && px[2] >= minimum) ++count;
      if (px[0] >= range[0] && px[0] <= range[1] && px[1] >= range[2] && px[1] <= range[3] && px[2] >= range[4] &&
          px[2] <= range[5])
        ++inRange;
    }
  const double n = double(w) * h;
  if (verb == "mean") std::printf("%d %d %d\n", int(sum[0] / n + 0.5), int(sum[1] / n + 0.5), int(sum[2] / n + 0.5));
  else std::printf("%ld\n", verb == "colored" ? inRange : count);
  return 0;
}

int Diff(int argc, char** argv) {
  if (argc < 9) return 2;
  Picture a, b;
  for (auto [path, picture] : {std::pair{argv[2], &a}, std::pair{argv[3], &b}})
    if (!ReadPpm(path, picture)) {
      std::fprintf(stderr, "cannot read %s\n", path);
      return 2;
    }
  if (a.width != b.width || a.height != b.height) {
    std::fprintf(stderr, "%s and %s differ in size\n", argv[2], argv[3]);
    return 2;
  }
  int x = std::atoi(argv[4]), y = std::atoi(argv[5]), w = std::atoi(argv[6]), h = std::atoi(argv[7]);
  if (!Clip(a, &x, &y, &w, &h)) return 2;
  const int tolerance = std::atoi(argv[8]);
  long count = 0;
  for (int row = y; row < y + h; ++row)
    for (int col = x; col < x + w; ++col) {
      const size_t at = (size_t(row) * size_t(a.width) + size_t(col)) * 3;
      for (int c = 0; c < 3; ++c)
        if (std::abs(int(a.rgb[at + c]) - int(b.rgb[at + c])) > tolerance) {
          ++count;
          break;
        }
    }
  std::printf("%ld\n", count);
  return 0;
}

int Shot(Display* display, Window w, const char* path) {
  XWindowAttributes attrs;
  XGetWindowAttributes(display, w, &attrs);
  XImage* image = XGetImage(display, w, 0, 0, unsigned(attrs.width), unsigned(attrs.height), AllPlanes, ZPixmap);
  if (!image) return 1;
  FILE* f = std::fopen(path, "wb");
  if (!f) {
    XDestroyImage(image);
    return 1;
  }
  std::fprintf(f, "P6\n%d %d\n255\n", attrs.width, attrs.height);
  auto channel = [](unsigned long pixel, unsigned long mask) {
    if (!mask) return 0;
    int shift = 0;
    while (!(mask & 1)) mask >>= 1, ++shift;
    return int(((pixel >> shift) & mask) * 255 / mask);
  };
  for (int row = 0; row < attrs.height; ++row)
    for (int col = 0; col < attrs.width; ++col) {
      const unsigned long pixel = XGetPixel(image, col, row);
      const unsigned char rgb[3] = {static_cast<unsigned char>(channel(pixel, image->red_mask)),
                                    static_cast<unsigned char>(channel(pixel, image->green_mask)),
                                    static_cast<unsigned char>(channel(pixel, image->blue_mask))};
      std::fwrite(rgb, 1, 3, f);
    }
  std::fclose(f);
  XDestroyImage(image);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::string(argv[1]) == "mean" || std::string(argv[1]) == "count" || std::string(argv[1]) == "colored"))
    return Analyse(argc, argv);
  if (argc >= 2 && std::string(argv[1]) == "diff") return Diff(argc, argv);
  if (argc != 3 && !(argc == 4 && std::string(argv[1]) == "shot")) {
    std::fprintf(stderr, "usage: xwin size|close|exists NAME, xwin shot NAME FILE, xwin mean|count FILE X Y W H [MIN], xwin diff FILE1 FILE2 X Y W H TOL\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 2;
  const std::string verb = argv[1];
  Window w = Find(display, DefaultRootWindow(display), argv[2]);
  if (!w) {
    XCloseDisplay(display);
    return 1;
  }
  if (verb == "size" || verb == "exists") {
    XWindowAttributes attrs;
    XGetWindowAttributes(display, w, &attrs);
    if (verb == "exists") {
      XCloseDisplay(display);
      return attrs.map_state == IsViewable ? 0 : 1;
    }
    std::printf("%dx%d\n", attrs.width, attrs.height);
  } else if (verb == "shot") {
    const int result = Shot(display, w, argv[3]);
    XCloseDisplay(display);
    return result;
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
