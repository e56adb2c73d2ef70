// Small sound files made in memory, and a scratch game folder the tests run in.
#pragma once
#include <unistd.h>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Clock.h"

namespace audiotest {

inline void Put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}
inline void Put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
inline void PutBe32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 3; i >= 0; --i) v.push_back(uint8_t(x >> (8 * i)));
}

// A mono 16-bit sine tone.
inline std::vector<uint8_t> MakeWav(int ms, double freq = 440.0, int rate = 22050, int amplitude = 8000) {
  const uint32_t frames = uint32_t(int64_t(rate) * ms / 1000);
  std::vector<uint8_t> v;
  v.insert(v.end(), {'R', 'I', 'F', 'F'});
  Put32(v, 36 + frames * 2);
  v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(v, 16);
  Put16(v, 1);
  Put16(v, 1);
  Put32(v, uint32_t(rate));
  Put32(v, uint32_t(rate) * 2);
  Put16(v, 2);
  Put16(v, 16);
  v.insert(v.end(), {'d', 'a', 't', 'a'});
  Put32(v, frames * 2);
  for (uint32_t i = 0; i < frames; ++i)
    Put16(v, uint16_t(int16_t(amplitude * std::sin(2 * 3.14159265358979 * freq * i / rate))));
  return v;
}

// A one-track MIDI file holding one piano note of about `ms` milliseconds (120 beats a minute,
// 480 ticks a beat: 0.96 ticks a millisecond).
inline std::vector<uint8_t> MakeMidi(int ms, int note = 60) {
  std::vector<uint8_t> track = {0x00, 0xC0, 0x00, 0x00, 0x90, uint8_t(note), 0x64};
  uint32_t ticks = uint32_t(ms * 96 / 100);
  std::vector<uint8_t> vlq;
  vlq.push_back(uint8_t(ticks & 0x7F));
  while (ticks >>= 7) vlq.insert(vlq.begin(), uint8_t(0x80 | (ticks & 0x7F)));
  track.insert(track.end(), vlq.begin(), vlq.end());
  track.insert(track.end(), {0x80, uint8_t(note), 0x40, 0x00, 0xFF, 0x2F, 0x00});
  std::vector<uint8_t> v = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
  PutBe32(v, uint32_t(track.size()));
  v.insert(v.end(), track.begin(), track.end());
  return v;
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A fresh folder made the working directory for the test's life, with GameData\Music\ in it.
class ScratchGameFolder {
 public:
  explicit ScratchGameFolder(const std::string& name) {
    old_ = std::filesystem::current_path();
    dir_ = std::filesystem::path(TP_BINARY_DIR) / "scratch" / (name + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "GameData" / "Music" / "SE");
    std::filesystem::create_directories(dir_ / "GameData" / "Music" / "MIDI");
    std::filesystem::current_path(dir_);
  }
  ~ScratchGameFolder() {
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path Music(const std::string& rel) const { return dir_ / "GameData" / "Music" / rel; }
  const std::filesystem::path& Dir() const { return dir_; }

 private:
  std::filesystem::path old_, dir_;
};

// Waits up to `ms` of real time until `done` holds.
template <class F>
bool WaitFor(int ms, F done) {
  const uint64_t end = plat::ClockMs() + uint64_t(ms);
  while (!done()) {
    if (plat::ClockMs() > end) return false;
    plat::SleepMs(5);
  }
  return true;
}

inline void UseAudioDriver(const char* driver) { setenv("SDL_AUDIODRIVER", driver, 1); }

}  // namespace audiotest
