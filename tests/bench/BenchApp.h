// The one game object of the benchmark program (the game keeps global services, so a process
// holds one), started hidden on the build's GameData at its first use. The time from the
// start of Create to the end of the first drawn frame is kept.
#pragma once
#include <time.h>
#include <unistd.h>

#include <memory>

#include "app/GameApp.h"
#include "platform/Window.h"

inline double BenchNowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1.0e6;
}

class BenchApp : public CGameApp {
 public:
  BenchApp() { createHidden = true; }
};

struct BenchShared {
  std::unique_ptr<BenchApp> app;
  bool ok = false;
  double startToFirstFrameMs = 0;
};

inline BenchShared& GetBenchApp() {
  static BenchShared s = [] {
    BenchShared r;
    if (!plat::DisplayAvailable()) return r;
    if (chdir(TP_BINARY_DIR) != 0) return r;  // the generated GameData is there
    const double start = BenchNowMs();
    r.app = std::make_unique<BenchApp>();
    r.ok = r.app->Create() == 0;
    if (r.ok) {
      // The first frame, as the loop runs it right after start-up: the title's first
      // update and drawing.
      r.ok = r.app->RenderFrame() == 0;
      r.startToFirstFrameMs = BenchNowMs() - start;
    }
    return r;
  }();
  return s;
}
