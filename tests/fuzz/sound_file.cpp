// Loads arbitrary bytes as a WAV and as a MIDI file, and plays what loads as MIDI for a few
// blocks. Seeds: tests/fuzz/seeds/sound_file, written by tools/soundseeds.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/AudioMixer.h"

namespace {

// SDL's WAV decoders are not instrumented: libFuzzer would see every encoding as one path and
// keep one of the seeds. A counter per encoding, sample width and channel count that loaded
// (libFuzzer reads this section as coverage) keeps an input of each, so that every decoder
// gets mutated inputs.
constexpr int kTags = 8, kWidths = 7, kLayouts = 3;
__attribute__((section("__libfuzzer_extra_counters"))) uint8_t g_encodingSeen[kTags * kWidths * kLayouts];

void NoteEncoding(const uint8_t* data, size_t size) {
  if (size < 36 || std::memcmp(data + 12, "fmt ", 4) != 0) return;  // fmt first, as writers put it
  const int tag = data[20] | (data[21] << 8), channels = data[22] | (data[23] << 8), bits = data[34] | (data[35] << 8);
  const int tags[kTags - 1] = {0x0001, 0x0002, 0x0003, 0x0006, 0x0007, 0x0011, 0xFFFE};
  const int widths[kWidths - 1] = {4, 8, 16, 24, 32, 64};
  int t = kTags - 1, w = kWidths - 1;
  for (int i = 0; i < kTags - 1; ++i)
    if (tag == tags[i]) t = i;
  for (int i = 0; i < kWidths - 1; ++i)
    if (bits == widths[i]) w = i;
  const int layout = channels == 1 ? 0 : channels == 2 ? 1 : 2;
  uint8_t& seen = g_encodingSeen[(t * kWidths + w) * kLayouts + layout];
  if (seen < 255) ++seen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<plat::AudioContext> audio = [] {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // SDL_mixer's WAV loader would take a MIDI file too and render all of it through its own
    // synthesizer, loading the soundfont anew for every input (a hundred inputs a second):
    // MIDI goes to our reader and player only.
    for (const char* decoder : {"SDL_MIXER_DISABLE_FLUIDSYNTH", "SDL_MIXER_DISABLE_TIMIDITY",
                                "SDL_MIXER_DISABLE_NATIVEMIDI"})
      setenv(decoder, "1", 1);
    setenv("TP_SOUNDFONT", "/usr/share/sounds/sf2/TimGM6mb.sf2", 0);
    std::string error;
    return plat::AudioContext::Open(&error);
  }();
  if (!audio) return 0;
  std::string error;
  auto wav = plat::SoundClip::LoadMemory(data, size, false, &error);
  if (wav) NoteEncoding(data, size);
  auto midi = plat::SoundClip::LoadMemory(data, size, true, &error);
  if (midi) {
    audio->Play(midi.get(), nullptr, true, false);
    // Mixing drives the player, which parses the file.
    std::vector<int16_t> buffer(2048);
    for (int i = 0; i < 4; ++i) audio->RenderPostMix(buffer.data(), int(buffer.size()));
    audio->StopAll();
  }
  return 0;
}
