#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <cstdlib>
#include <vector>

#include "BenchApp.h"
#include "engine/Input.h"
#include "platform/AudioMixer.h"
#include "platform/InputDevices.h"

namespace {

const InputAction kTable[] = {
    {1, 0x07008201, 0, "a"}, {2, 0x07010202, 0, "b"}, {7, 0x07000401, 0, "c"}, {8, 0x07000403, 0, "d"},
    {9, 0x07000402, 0, "e"}, {3, 0x810004CB, 0, "f"}, {4, 0x810004CD, 0, "g"}, {5, 0x810004C8, 0, "h"},
    {6, 0x810004D0, 0, "i"}, {14, 0x81000439, 0, "j"}, {15, 0x81000430, 0, "k"}, {16, 0x8100042C, 0, "l"},
};

// CInput::Poll reading 100 buffered key events.
void BM_PollHundredEvents(benchmark::State& st) {
  CInput input("{bench}");
  // The table's size is passed in bytes, not entries.
  input.Create(nullptr, nullptr, "bench", kTable, sizeof(kTable));
  int state[255] = {};
  SDL_Event e{};
  for (auto _ : st) {
    st.PauseTiming();
    // The pattern repeats every four events: space down, space up, left down, left up. A hundred
    // events make 25 rounds and end with both keys released, so each iteration starts alike.
    for (int i = 0; i < 100; ++i) {
      e.type = (i & 1) ? SDL_KEYUP : SDL_KEYDOWN;
      e.key.keysym.scancode = (i & 2) ? SDL_SCANCODE_LEFT : SDL_SCANCODE_SPACE;
      input.Devices()->HandleEvent(&e);
    }
    st.ResumeTiming();
    input.Poll(state, 1);
    benchmark::DoNotOptimize(state);
  }
}
BENCHMARK(BM_PollHundredEvents);

std::vector<uint8_t> Wav(int ms) {
  const int rate = 22050, frames = rate * ms / 1000;
  // A 44-byte header, then one 16-bit mono sample per frame: 2000 ms gives 44100 frames and 88244
  // bytes.
  std::vector<uint8_t> v(44 + frames * 2);
  auto put32 = [&](int at, uint32_t x) { for (int i = 0; i < 4; ++i) v[at + i] = uint8_t(x >> (8 * i)); };
  auto put16 = [&](int at, uint16_t x) { v[at] = uint8_t(x); v[at + 1] = uint8_t(x >> 8); };
  memcpy(&v[0], "RIFF", 4); put32(4, 36 + frames * 2); memcpy(&v[8], "WAVEfmt ", 8); put32(16, 16);
  put16(20, 1); put16(22, 1); put32(24, rate); put32(28, rate * 2); put16(32, 2); put16(34, 16);
  memcpy(&v[36], "data", 4); put32(40, frames * 2);
  for (int i = 0; i < frames; ++i) put16(44 + i * 2, uint16_t(int16_t(6000 * std::sin(i * 0.1))));
  return v;
}
std::vector<uint8_t> Midi() {
  // A chord of four notes held for ten seconds.
  std::vector<uint8_t> t = {0, 0xC0, 0, 0, 0x90, 60, 100, 0, 0x90, 64, 100, 0, 0x90, 67, 100, 0, 0x90, 72, 100,
                            0xCB, 0x8D, 0x00, 0x80, 60, 0, 0, 0xFF, 0x2F, 0};
  // The track length's upper three bytes are fixed at zero, so the track must stay under 256
  // bytes.
  std::vector<uint8_t> v = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 1, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, uint8_t(t.size())};
  v.insert(v.end(), t.begin(), t.end());
  return v;
}

double ProcessCpuSeconds() {
  timespec ts{};
  // This clock sums all threads, so mixing on an audio thread counts while the caller sleeps.
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// CPU time the process spends per second of output (dummy driver, real-time pace) while 16
// looping effects and a MIDI chord play, with path gains and the +10 dB master gain.
void BM_MixOneSecondSixteenEffectsAndMidi(benchmark::State& st) {
  // The sound output is one per process, and the process's CPU time is the figure: the
  // benchmark program's game object goes first (the next benchmark that needs it starts it
  // again).
  CloseBenchApp();
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string error;
  auto audio = plat::AudioContext::Open(&error);
  if (!audio) {
    st.SkipWithError(error.c_str());
    return;
  }
  auto path = audio->CreatePath();
  path->SetVolume(-300);
  audio->SetMasterVolume(1000);
  auto wav = Wav(2000);
  std::vector<std::unique_ptr<plat::SoundClip>> clips;
  for (int i = 0; i < 16; ++i) clips.push_back(plat::SoundClip::LoadMemory(wav.data(), wav.size(), false, &error));
  auto midiBytes = Midi();
  auto midi = plat::SoundClip::LoadMemory(midiBytes.data(), midiBytes.size(), true, &error);
  for (auto& c : clips) audio->Play(c.get(), path.get(), false, true);
  if (midi) audio->Play(midi.get(), path.get(), true, true);
  for (auto _ : st) {
    const double before = ProcessCpuSeconds();
    SDL_Delay(1000);
    st.SetIterationTime(ProcessCpuSeconds() - before);
  }
  st.counters["voices"] = audio->ActiveVoices();
}
BENCHMARK(BM_MixOneSecondSixteenEffectsAndMidi)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
