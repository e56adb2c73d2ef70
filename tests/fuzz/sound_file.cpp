// Loads arbitrary bytes as a WAV and as a MIDI file, and plays what loads for a few blocks.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/AudioMixer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<plat::AudioContext> audio = [] {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("TP_SOUNDFONT", "/usr/share/sounds/sf2/TimGM6mb.sf2", 0);
    std::string error;
    return plat::AudioContext::Open(&error);
  }();
  if (!audio) return 0;
  std::string error;
  auto wav = plat::SoundClip::LoadMemory(data, size, false, &error);
  auto midi = plat::SoundClip::LoadMemory(data, size, true, &error);
  if (midi) {
    audio->Play(midi.get(), nullptr, true, false);
    // Mixing drives the player, which parses the file.
    std::vector<int16_t> buffer(2048);
    for (int i = 0; i < 4; ++i) audio->RenderPostMix(buffer.data(), int(buffer.size()));
  }
  audio->StopAll();
  return 0;
}
