// Frames timed against a bare clear + present of the same device in the same loop, so that
// the ratio between them holds while the machine's load comes and goes: the benchmark's
// iterations are the frames, and after every block of them the timing pauses for a block of
// bare frames. Counters, each the median over the blocks:
//   ms_per_frame, bare_ms_per_frame      wall time per frame
//   ratio_to_clear_present               ms_per_frame / bare_ms_per_frame
//   cpu_ms_per_frame, bare_cpu_ms_per_frame   CPU time of the calling (main) thread per frame
//                                        (the rasteriser's threads are not in it)
//   blocks                               how many pairs of blocks the medians are over
// Under callgrind started with --collect-atstart=no, only the frames' blocks are counted.
#pragma once
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <vector>

#include "platform/GfxDevice.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define TP_BENCH_COLLECT_TOGGLE() CALLGRIND_TOGGLE_COLLECT
#else
#define TP_BENCH_COLLECT_TOGGLE() \
  do {                            \
  } while (0)
#endif

inline double BenchNowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1.0e6;
}

inline double BenchThreadCpuMs() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1.0e6;
}

inline void BareFrame(plat::GfxDevice& d) {
  d.Clear(0xFF000000u, 1.0f);
  d.BeginScene();
  d.EndScene();
  d.Present();
}

inline double BenchMedian(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Wall and main-thread CPU milliseconds per frame of blocks of frames.
struct FrameBlocks {
  std::vector<double> wall, cpu;
  double startWall = 0, startCpu = 0;
  void Reserve(size_t blocks) {
    wall.reserve(blocks);
    cpu.reserve(blocks);
  }
  void Start() {
    startWall = BenchNowMs();
    startCpu = BenchThreadCpuMs();
  }
  void Stop(int frames) {
    wall.push_back((BenchNowMs() - startWall) / frames);
    cpu.push_back((BenchThreadCpuMs() - startCpu) / frames);
  }
};

constexpr int kFramesPerBlock = 10;

// Each iteration runs `frame()` (one whole frame, present included).
template <class Frame>
void TimeAgainstBare(benchmark::State& state, plat::GfxDevice& device, Frame&& frame) {
  FrameBlocks frames, bare;
  auto bareBlock = [&] {
    bare.Start();
    for (int i = 0; i < kFramesPerBlock; ++i) BareFrame(device);
    bare.Stop(kFramesPerBlock);
  };
  int inBlock = 0;
  TP_BENCH_COLLECT_TOGGLE();
  frames.Start();
  for (auto _ : state) {
    frame();
    if (++inBlock == kFramesPerBlock) {
      frames.Stop(inBlock);
      TP_BENCH_COLLECT_TOGGLE();
      state.PauseTiming();
      bareBlock();
      state.ResumeTiming();
      inBlock = 0;
      TP_BENCH_COLLECT_TOGGLE();
      frames.Start();
    }
  }
  TP_BENCH_COLLECT_TOGGLE();
  if (frames.wall.empty() && inBlock > 0) {  // fewer iterations than a block
    frames.Stop(inBlock);
    bareBlock();
  }
  const double ms = BenchMedian(frames.wall), bareMs = BenchMedian(bare.wall);
  state.counters["ms_per_frame"] = ms;
  state.counters["bare_ms_per_frame"] = bareMs;
  if (bareMs > 0) state.counters["ratio_to_clear_present"] = ms / bareMs;
  state.counters["cpu_ms_per_frame"] = BenchMedian(frames.cpu);
  state.counters["bare_cpu_ms_per_frame"] = BenchMedian(bare.cpu);
  state.counters["blocks"] = double(frames.wall.size());
}
