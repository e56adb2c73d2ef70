/*
 * Mixes the game's sound on two threads: the game thread starts, stops and loads sounds, and
 * SDL_mixer's audio callback runs GainEffect on each playing channel and then PostMix on the sum.
 * PostMix adds the music synthesizer, applies the master gain, and adds the scene synthesizer
 * after it. The mutex in Impl guards both synthesizers and the state of their pieces, while gains
 * and channel slots are atomics so that volume changes need no lock. An AudioContext must be open
 * before clips load or anything plays, and clips and paths check that it still exists before they
 * call into it.
 */
#include "platform/AudioMixer.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fluidsynth.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include "platform/Window.h"

namespace plat {
namespace {

// Shared by the device, both synthesizers, the WAV size check and LengthMs. AudioContext::rate_ in
// the header holds the same number separately, so the two must change together.
constexpr int kRate = 44100;
constexpr int kChannels = 32;      // channel 0 is the primary sound's
constexpr int kPrimaryChannel = 0;
constexpr int kMaxPaths = 8;

// Set by Open once the context is complete and cleared by the destructor; at most one context
// exists at a time.
AudioContext* g_current = nullptr;

void QuietLog(int, const char*, void*) {}

// One synthesizer with the player of the piece it plays.
struct Synth {
  // The synthesizer is built from the settings and the player drives the synthesizer, so they are
  // created in this order and deleted in reverse.
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  fluid_player_t* player = nullptr;

  // On failure this leaves behind whatever was already created; the caller cleans up with Destroy,
  // which copes with null members.
  bool Create(const std::string& soundfont) {
    settings = new_fluid_settings();
    if (!settings) return false;
    fluid_settings_setnum(settings, "synth.sample-rate", kRate);
    // The player advances with the samples we render, not with a timer thread of its own.
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    // Turns off FluidSynth's own locking. From here on, calls on a synthesizer that PostMix may be
    // rendering must hold Impl::mutex.
    fluid_settings_setint(settings, "synth.threadsafe-api", 0);
    synth = new_fluid_synth(settings);
    if (!synth) return false;
    return fluid_synth_sfload(synth, soundfont.c_str(), 1) != FLUID_FAILED;
  }
  void StopPlayer() {
    if (player) {
      fluid_player_stop(player);
      delete_fluid_player(player);
      player = nullptr;
    }
    // Silences all MIDI channels (-1), so notes held when the player stopped do not sound on into
    // the next piece.
    if (synth) fluid_synth_all_sounds_off(synth, -1);
  }
  // Plays a piece from its beginning with a fresh player, replacing any earlier one. False means
  // no player is left, so a non-null player always stands for a piece that was started.
  bool Start(const std::vector<uint8_t>& data) {
    StopPlayer();
    if (!synth) return false;
    // Returns programs, controllers and pitch bends to their defaults, or the new piece would
    // inherit them from the last one.
    fluid_synth_system_reset(synth);
    player = new_fluid_player(synth);
    if (!player) return false;
    if (fluid_player_add_mem(player, data.data(), data.size()) != FLUID_OK) {
      StopPlayer();
      return false;
    }
    if (fluid_player_play(player) != FLUID_OK) {
      StopPlayer();
      return false;
    }
    return true;
  }
  void Destroy() {
    StopPlayer();
    if (synth) delete_fluid_synth(synth);
    if (settings) delete_fluid_settings(settings);
    synth = nullptr;
    settings = nullptr;
  }
};

// The scene-music sequencer's open pieces, touched on the game thread only.
struct MidiDevice {
  std::vector<uint8_t> data;
};
struct Sequencer {
  std::map<int, MidiDevice> devices;
  int nextId = 1;
};
Sequencer& Seq() {
  static Sequencer seq;
  return seq;
}

// False for a missing file or a directory; the error_code overload keeps the check from throwing.
bool ReadFile(const std::string& path, std::vector<uint8_t>* out) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

uint32_t Be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }
uint16_t Be16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }

// Reads a variable-length quantity (at most four bytes).
bool ReadVlq(const uint8_t* p, size_t end, size_t* pos, uint32_t* value) {
  // Each byte carries seven bits, the highest first, and its top bit says that another follows:
  // 0x81 0x48 gives (1 << 7) | 0x48 = 200. A fourth byte that still has the top bit set is
  // refused, so the value stays within 28 bits.
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    if (*pos >= end) return false;
    uint8_t b = p[(*pos)++];
    v = (v << 7) | (b & 0x7F);
    if (!(b & 0x80)) {
      *value = v;
      return true;
    }
  }
  return false;
}

// Walks the events of one track in [begin, end) without playing them, and fails on the first event
// that would read past the end or has a malformed status or data byte.
bool TrackIsSound(const uint8_t* p, size_t begin, size_t end) {
  size_t pos = begin;
  uint8_t running = 0;
  while (pos < end) {
    uint32_t delta;
    if (!ReadVlq(p, end, &pos, &delta)) return false;
    if (pos >= end) return false;
    uint8_t status = p[pos];
    if (status & 0x80) {
      ++pos;
    } else {
      // A byte below 0x80 is already data and reuses the last channel status (running status), so
      // pos stays on it. With no earlier status there is nothing to reuse.
      if (!running) return false;
      status = running;
    }
    if (status == 0xFF) {
      if (pos >= end) return false;
      uint8_t type = p[pos++];
      uint32_t len;
      // The length is compared with the bytes that remain instead of adding it to pos, so a huge
      // length cannot overflow the sum.
      if (!ReadVlq(p, end, &pos, &len) || len > end - pos) return false;
      pos += len;
      running = 0;
      if (type == 0x2F) return true;  // end of track
    } else if (status == 0xF0 || status == 0xF7) {
      uint32_t len;
      if (!ReadVlq(p, end, &pos, &len) || len > end - pos) return false;
      pos += len;
      running = 0;
    } else if (status >= 0xF0) {
      return false;  // system common / real-time messages do not belong in a file
    } else {
      running = status;
      // Program change (0xC0) and channel pressure (0xD0) carry one data byte, the other channel
      // messages two.
      int bytes = ((status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0) ? 1 : 2;
      if (end - pos < size_t(bytes)) return false;
      for (int i = 0; i < bytes; ++i)
        if (p[pos + i] & 0x80) return false;
      pos += bytes;
    }
  }
  return true;  // a track without its end marker is still read to its end
}

// The player keeps its status for a few seconds after the last event while notes ring out;
// the piece itself has ended once the tick passes the length of its longest track.
bool PieceEnded(fluid_player_t* player) {
  if (fluid_player_get_status(player) != FLUID_PLAYER_PLAYING) return true;
  const int total = fluid_player_get_total_ticks(player);
  // A total of zero counts as not ended; otherwise tick 0 would already pass as the end of the
  // piece.
  return total > 0 && fluid_player_get_current_tick(player) >= total;
}

float Clamp1(float v) { return v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v); }

uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

bool IsRiffWave(const uint8_t* p, size_t size) {
  return size >= 12 && std::memcmp(p, "RIFF", 4) == 0 && std::memcmp(p + 8, "WAVE", 4) == 0;
}

// The longest sound the mix takes in, as 16-bit stereo at the output rate: 256 MiB, about
// 25 minutes.
constexpr uint64_t kMaxMixBytes = uint64_t(256) << 20;

// SDL's WAV reader allocates a chunk's declared length before it reads the chunk, and the
// conversion to the output rate sizes its buffer in an int. So a RIFF WAVE file whose chunks
// run past its end is handed over with each length held to the bytes that are there (a copy
// in *fixed), and one whose samples would fill more than kMaxMixBytes at the output rate is
// refused. Anything else passes as it is.
bool CheckWav(const uint8_t* p, size_t size, std::vector<uint8_t>* fixed, std::string* why) {
  if (!IsRiffWave(p, size)) return true;
  // Overwrites the length field at an offset. The first correction copies the whole file, so
  // offsets and total size stay the same; *fixed stays empty when nothing had to change.
  auto hold = [&](size_t at, uint32_t length) {
    if (fixed->empty()) fixed->assign(p, p + size);
    PutLe32(fixed->data() + at, length);
  };
  if (Le32(p + 4) > size - 8) hold(4, uint32_t(size - 8));
  const uint8_t* format = nullptr;
  uint32_t formatLength = 0, dataBytes = 0;
  bool haveData = false;
  // pos never exceeds size when this test runs, because the loop breaks first, so the unsigned
  // subtraction cannot wrap.
  for (size_t pos = 12; size - pos >= 8;) {
    uint32_t length = Le32(p + pos + 4);
    if (length > size - pos - 8) {
      length = uint32_t(size - pos - 8);
      hold(pos + 4, length);
    }
    if (!format && std::memcmp(p + pos, "fmt ", 4) == 0 && length >= 16) {
      format = p + pos + 8;
      formatLength = length;
    } else if (!haveData && std::memcmp(p + pos, "data", 4) == 0) {
      haveData = true;
      dataBytes = length;
    }
    // Chunks are padded to an even length: 5 bytes of content advance by 8 + 5 + 1 = 14. An odd
    // last chunk without its pad byte puts pos one past the end, which the break catches.
    pos += 8 + size_t(length) + (length & 1);
    if (pos > size) break;
  }
  if (!format || !haveData) return true;  // the reader refuses these itself
  // Channels and bits are raised to at least 1 because they are divisors below.
  const uint32_t tag = Le16(format), channels = std::max<uint32_t>(Le16(format + 2), 1), rate = Le32(format + 4);
  const uint32_t blockAlign = Le16(format + 12), bits = std::max<uint32_t>(Le16(format + 14), 1);
  if (rate == 0) return true;
  uint64_t frames = 0;
  if ((tag == 0x0002 || tag == 0x0011) && formatLength >= 20 && blockAlign > 0) {
    // MS and IMA ADPCM: blocks of a given number of frames.
    const uint64_t blocks = (uint64_t(dataBytes) + blockAlign - 1) / blockAlign;
    // Offset 18 of the format chunk holds the frames per block, hence the test for 20 bytes above.
    // A partial last block counts as a whole one: 1000 bytes in blocks of 256 make 4.
    frames = blocks * Le16(format + 18);
  } else {
    // 4000 bytes of 16-bit stereo are 32000 / (16 * 2) = 1000 frames.
    frames = uint64_t(dataBytes) * 8 / (uint64_t(bits) * channels);
  }
  // The whole quotient plus one is an upper bound on the growth from resampling: 11025 Hz counts
  // as 4 + 1 = 5 output frames for each input frame. Each output frame takes 4 bytes.
  if (frames * (uint64_t(kRate) / rate + 1) * 4 > kMaxMixBytes) {
    if (why)
      *why = "the sound is longer than the mix takes (" + std::to_string(frames) + " frames at " +
             std::to_string(rate) + " Hz)";
    return false;
  }
  return true;
}

}  // namespace

// 0 gives 1.0, -600 gives 10^-0.3, about 0.5, and -2000 gives 0.1. The result never reaches zero
// exactly.
float CentibelsToGain(int centibels) { return std::pow(10.0f, float(centibels) / 2000.0f); }

// Checks the header and then each chunk until the declared number of tracks is found. Chunks of
// other types are skipped without being counted, and bytes after the last track are ignored.
bool IsStandardMidiFile(const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (!p || size < 14 || std::memcmp(p, "MThd", 4) != 0) return false;
  uint32_t hlen = Be32(p + 4);
  // Keeps pos within the data after the header, which the unsigned size - pos in the loop relies
  // on.
  if (hlen < 6 || hlen > size - 8) return false;
  uint16_t format = Be16(p + 8);
  uint16_t tracks = Be16(p + 10);
  uint16_t division = Be16(p + 12);
  if (format > 2 || tracks == 0 || division == 0) return false;
  size_t pos = 8 + size_t(hlen);
  int found = 0;
  while (found < tracks) {
    if (size - pos < 8) return false;
    uint32_t len = Be32(p + pos + 4);
    if (len > size - pos - 8) return false;
    if (std::memcmp(p + pos, "MTrk", 4) == 0) {
      if (!TrackIsSound(p, pos + 8, pos + 8 + len)) return false;
      ++found;
    }
    pos += 8 + size_t(len);
  }
  return true;
}

std::string FindSoundfont() {
  std::error_code ec;
  // A variable that is set but names no regular file is passed over, and the standard folders are
  // tried.
  if (const char* env = std::getenv("TP_SOUNDFONT"); env && *env) {
    if (std::filesystem::is_regular_file(env, ec)) return env;
  }
  for (const char* path : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
                           "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/soundfonts/default.sf2"}) {
    if (std::filesystem::is_regular_file(path, ec)) return path;
  }
  return {};
}

struct AudioContext::Impl {
  std::mutex mutex;  // the synthesizers and the scene state below
  Synth music;       // MIDI sounds of the sound manager
  Synth scene;       // the scene-music sequencer
  // The clip on the music synthesizer, or null. StopClip compares against it so that freeing one
  // clip does not stop another's piece.
  SoundClip* musicClip = nullptr;
  // Points into the clip rather than copying it, so it must be cleared before the clip goes;
  // ~SoundClip does this through StopClip.
  const std::vector<uint8_t>* musicData = nullptr;  // the clip's bytes, for looping
  bool musicLoop = false;
  int musicSlot = 0;
  int sceneDevice = 0;      // device whose piece the scene synthesizer holds
  bool scenePlaying = false;
  std::atomic<float> master{1.0f};
  // Gain by slot, written by the game thread and read during mixing. Slot 0 stays at 1.0 and
  // belongs to no AudioPath.
  std::atomic<float> pathGain[kMaxPaths];
  bool pathUsed[kMaxPaths] = {};
  // The path slot each channel plays on; GainEffect uses it to look up the gain for every buffer,
  // so a volume change reaches sounds already playing.
  std::atomic<int> channelSlot[kChannels];
  std::vector<float> musicBuf, sceneBuf;
};

namespace {

// Called by SDL_mixer on one channel's samples before they are summed. Only gains below 1 get past
// the early return, so the scaled samples always fit in 16 bits.
void GainEffect(int channel, void* stream, int len, void*) {
  AudioContext* ctx = g_current;
  if (!ctx || channel < 0 || channel >= kChannels) return;
  AudioContext::Impl* im = ctx->impl();
  int slot = im->channelSlot[channel].load(std::memory_order_relaxed);
  float gain = im->pathGain[slot].load(std::memory_order_relaxed);
  if (gain >= 0.99999f) return;
  int16_t* s = static_cast<int16_t*>(stream);
  for (int i = 0, n = len / 2; i < n; ++i) s[i] = int16_t(std::lrintf(float(s[i]) * gain));
}

// Runs on the audio thread after SDL2_mixer has mixed the channels: adds the synthesizers,
// applies the master gain with clipping.
void PostMix(void* udata, Uint8* stream, int len) {
  auto* im = static_cast<AudioContext::Impl*>(udata);
  int16_t* s = reinterpret_cast<int16_t*>(stream);
  const int samples = len / 2;
  const int frames = samples / 2;
  const float master = im->master.load(std::memory_order_relaxed);
  // Remembers the finished device so that the message is posted after the mutex is released.
  int finished = 0;
  {
    std::lock_guard<std::mutex> lock(im->mutex);
    // A looping piece starts again as soon as it ends, without the player's ring-out wait.
    if (im->music.player && im->musicLoop && im->musicData && PieceEnded(im->music.player))
      im->music.Start(*im->musicData);
    bool music = im->music.player != nullptr;
    bool scene = im->scene.player != nullptr;
    if (music) {
      im->musicBuf.resize(size_t(samples));
      // Writes both sides into one interleaved buffer: left starts at offset 0, right at 1, each
      // stepping by 2.
      fluid_synth_write_float(im->music.synth, frames, im->musicBuf.data(), 0, 2, im->musicBuf.data(), 1, 2);
    }
    if (scene) {
      im->sceneBuf.resize(size_t(samples));
      fluid_synth_write_float(im->scene.synth, frames, im->sceneBuf.data(), 0, 2, im->sceneBuf.data(), 1, 2);
      // Clearing scenePlaying makes the end be reported once. The player is kept, so the last
      // notes go on ringing in later buffers.
      if (im->scenePlaying && PieceEnded(im->scene.player)) {
        im->scenePlaying = false;
        finished = im->sceneDevice;
      }
    }
    const float musicGain = im->pathGain[im->musicSlot].load(std::memory_order_relaxed);
    for (int i = 0; i < samples; ++i) {
      float v = float(s[i]) * (1.0f / 32768.0f);
      if (music) v += im->musicBuf[size_t(i)] * musicGain;
      // The order sets what the master volume governs: channels and music were added before it,
      // the scene piece comes after.
      v *= master;
      if (scene) v += im->sceneBuf[size_t(i)];
      // Clamping to [-1, 1] before scaling by 32767 keeps the sum of loud sources from wrapping
      // around in 16 bits.
      s[i] = int16_t(std::lrintf(Clamp1(v) * 32767.0f));
    }
  }
  if (finished) Window::PostMidiDone(finished);
}

}  // namespace

std::unique_ptr<AudioContext> AudioContext::Open(std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<AudioContext> {
    if (error) *error = why;
    return nullptr;
  };
  if (g_current) return fail("audio already open");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) return fail(std::string("SDL audio: ") + SDL_GetError());
  // Allowing no changes (the last 0) makes SDL convert for the hardware itself, so the callbacks
  // can count on 16-bit stereo at kRate.
  if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) < 0) {
    std::string why = std::string("audio output: ") + Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return fail(why);
  }
  std::unique_ptr<AudioContext> ctx(new AudioContext());
  ctx->impl_ = new Impl();
  Impl* im = ctx->impl_;
  for (auto& g : im->pathGain) g.store(1.0f);
  for (auto& c : im->channelSlot) c.store(0);
  im->pathUsed[0] = true;  // slot 0: unity gain for voices without a path
  // A buffer of 1024 stereo frames needs 2048 floats, so with this reserve the resize in PostMix
  // normally does not allocate on the audio thread.
  im->musicBuf.reserve(8192);
  im->sceneBuf.reserve(8192);
  Mix_AllocateChannels(kChannels);
  Mix_ReserveChannels(1);

  // Silences FluidSynth at every level before the first synthesizer is created.
  for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level)
    fluid_set_log_function(level, QuietLog, nullptr);
  std::string soundfont = FindSoundfont();
  if (!soundfont.empty()) {
    // Both synthesizers or neither: if one fails, both are destroyed and the context still opens
    // for sampled sounds, with MIDI plays refused.
    ctx->synthReady_ = im->music.Create(soundfont) && im->scene.Create(soundfont);
    if (!ctx->synthReady_) {
      im->music.Destroy();
      im->scene.Destroy();
    }
  }
  // Set before any sound can play, since GainEffect finds the context through it.
  g_current = ctx.get();
  Mix_SetPostMix(PostMix, im);
  return ctx;
}

AudioContext::~AudioContext() {
  // Detaching the callback comes first: once this returns, PostMix no longer runs, and the
  // synthesizers and impl_ it uses can be destroyed.
  Mix_SetPostMix(nullptr, nullptr);
  Mix_HaltChannel(-1);
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->music.Destroy();
    impl_->scene.Destroy();
    impl_->scenePlaying = false;
  }
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  g_current = nullptr;
  delete impl_;
}

AudioContext* AudioContext::Current() { return g_current; }

void AudioContext::RenderPostMix(int16_t* samples, int count) {
  // count is in single samples, not frames: 512 stereo frames are a count of 1024, or 2048 bytes.
  PostMix(impl_, reinterpret_cast<Uint8*>(samples), count * 2);
}

void AudioContext::SetMasterVolume(int centibels) { impl_->master.store(CentibelsToGain(centibels)); }

std::unique_ptr<AudioPath> AudioContext::CreatePath() {
  // Slots 1 to 7 are handed out; null means all are taken. The gain is set back to 1.0 so that a
  // new path does not start at an earlier owner's volume.
  for (int slot = 1; slot < kMaxPaths; ++slot) {
    if (!impl_->pathUsed[slot]) {
      impl_->pathUsed[slot] = true;
      impl_->pathGain[slot].store(1.0f);
      return std::unique_ptr<AudioPath>(new AudioPath(this, slot));
    }
  }
  return nullptr;
}

void AudioContext::ReleasePath(int slot) {
  // Slot 0 is never released, so CreatePath cannot give away the unity slot.
  if (slot <= 0 || slot >= kMaxPaths) return;
  impl_->pathUsed[slot] = false;
  impl_->pathGain[slot].store(1.0f);
}

void AudioContext::SetPathGain(int slot, float gain) {
  if (slot > 0 && slot < kMaxPaths) impl_->pathGain[slot].store(gain);
}

int AudioContext::Play(SoundClip* clip, AudioPath* path, bool primary, bool loop) {
  if (!clip) return -1;
  // A missing path, or one from another context, falls back to slot 0 at full volume.
  int slot = (path && path->context_ == this) ? path->slot_ : 0;
  // Done before the mutex is taken. SDL_mixer holds its audio lock while PostMix waits for the
  // mutex, so halting a channel with the mutex held could deadlock. The same order is kept in
  // StopAll.
  if (primary) Mix_HaltChannel(kPrimaryChannel);
  if (clip->midi_) {
    if (!synthReady_) return -1;
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Cleared first, so a failed start leaves no clip recorded for a player that is gone.
    impl_->musicClip = nullptr;
    impl_->musicData = nullptr;
    if (!impl_->music.Start(clip->midiData_)) return -1;
    impl_->musicClip = clip;
    impl_->musicData = &clip->midiData_;
    impl_->musicLoop = loop;
    impl_->musicSlot = slot;
    // One past the channel numbers 0 to 31, so the music voice cannot be confused with a channel.
    return kChannels;
  }
  // A sampled primary sound also ends the MIDI music, as a primary MIDI clip halted channel 0
  // above; the two kinds of primary sound replace each other.
  if (primary) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->music.StopPlayer();
    impl_->musicClip = nullptr;
    impl_->musicData = nullptr;
  }
  int channel = -1;
  if (primary) {
    channel = kPrimaryChannel;
  } else {
    for (int c = 1; c < kChannels; ++c) {
      if (!Mix_Playing(c)) {
        channel = c;
        break;
      }
    }
    if (channel < 0) return -1;
  }
  impl_->channelSlot[channel].store(slot);
  // SDL_mixer drops a channel's effects when its sound finishes, so the gain effect is registered
  // again for each play, on a channel that is already idle.
  Mix_RegisterEffect(channel, GainEffect, nullptr, nullptr);
  if (Mix_PlayChannel(channel, static_cast<Mix_Chunk*>(clip->chunk_), loop ? -1 : 0) < 0) return -1;
  return channel;
}

void AudioContext::StopAll() {
  Mix_HaltChannel(-1);
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->music.StopPlayer();
  impl_->musicClip = nullptr;
  impl_->musicData = nullptr;
}

void AudioContext::StopClip(SoundClip* clip) {
  if (!clip) return;
  if (clip->midi_) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (impl_->musicClip == clip) {
      impl_->music.StopPlayer();
      impl_->musicClip = nullptr;
      impl_->musicData = nullptr;
    }
    return;
  }
  // Starts at 0 because the clip may be on the primary channel, and goes on after a match because
  // one clip can play on several channels at once.
  for (int c = 0; c < kChannels; ++c)
    if (Mix_Playing(c) && Mix_GetChunk(c) == clip->chunk_) Mix_HaltChannel(c);
}

int AudioContext::ActiveVoices() {
  int n = Mix_Playing(-1);
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // Music that has passed its last tick no longer counts, even while its notes ring out.
  if (impl_->music.player && !PieceEnded(impl_->music.player)) ++n;
  return n;
}

AudioPath::~AudioPath() {
  // A path may outlive its context; the pointer is compared with the open context before it is
  // followed.
  if (context_ && AudioContext::Current() == context_) context_->ReleasePath(slot_);
}

bool AudioPath::SetVolume(int centibels) {
  if (!context_ || AudioContext::Current() != context_) return false;
  context_->SetPathGain(slot_, CentibelsToGain(centibels));
  return true;
}

SoundClip::~SoundClip() {
  if (chunk_) {
    // Freeing a chunk halts the channels that play it.
    if (AudioContext::Current()) Mix_FreeChunk(static_cast<Mix_Chunk*>(chunk_));
    chunk_ = nullptr;
  }
  // Must run while midiData_ still exists, since PostMix may restart a looping piece from those
  // bytes.
  if (midi_ && AudioContext::Current()) AudioContext::Current()->StopClip(this);
}

std::unique_ptr<SoundClip> SoundClip::LoadFile(const std::string& fsPath, bool midi, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!ReadFile(fsPath, &bytes)) {
    if (error) *error = "cannot read " + fsPath;
    return nullptr;
  }
  return LoadMemory(bytes.data(), bytes.size(), midi, error);
}

std::unique_ptr<SoundClip> SoundClip::LoadMemory(const void* data, size_t size, bool midi, std::string* error) {
  if (!AudioContext::Current()) {
    if (error) *error = "no audio output";
    return nullptr;
  }
  std::unique_ptr<SoundClip> clip(new SoundClip());
  clip->midi_ = midi;
  // A MIDI clip keeps its bytes for the synthesizer. With midi false, the same kind of file goes
  // on to SDL_mixer below and becomes an ordinary sampled sound.
  if (midi) {
    if (!IsStandardMidiFile(data, size)) {
      if (error) *error = "not a standard MIDI file";
      return nullptr;
    }
    const uint8_t* p = static_cast<const uint8_t*>(data);
    clip->midiData_.assign(p, p + size);
    return clip;
  }
  // The upper bound is there because SDL_RWFromConstMem takes the size as an int.
  if (!data || size == 0 || size > size_t(INT32_MAX)) {
    if (error) *error = "empty sound file";
    return nullptr;
  }
  // Sounds are WAV files, and MIDI files (SDL_mixer renders them whole). The other formats of
  // SDL_mixer's loader are no sounds of the game, and a damaged one can crash it.
  if (!IsRiffWave(static_cast<const uint8_t*>(data), size) && !IsStandardMidiFile(data, size)) {
    if (error) *error = "not a WAV file";
    return nullptr;
  }
  std::vector<uint8_t> fixed;
  if (!CheckWav(static_cast<const uint8_t*>(data), size, &fixed, error)) return nullptr;
  // The corrected copy has the same length, so size still holds. It must live until the load below
  // has finished reading.
  if (!fixed.empty()) data = fixed.data();
  SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
  Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
  if (!chunk) {
    if (error) *error = std::string("cannot decode sound: ") + Mix_GetError();
    return nullptr;
  }
  clip->chunk_ = chunk;
  return clip;
}

int64_t SoundClip::LengthMs() const {
  if (!chunk_) return 0;
  // The decoded sound has 4 bytes per frame, so 176400 bytes are 1000 ms. Widening before the
  // multiplication avoids overflow for long sounds.
  return int64_t(static_cast<Mix_Chunk*>(chunk_)->alen) * 1000 / (4 * kRate);
}

// ---- scene-music sequencer ----

int MidiOpen(const std::string& fsPath) {
  MidiDevice device;
  // The whole file is read and checked here, so MidiPlay needs no disk access. A refused file uses
  // up no id.
  if (!ReadFile(fsPath, &device.data) || !IsStandardMidiFile(device.data.data(), device.data.size())) return 0;
  Sequencer& seq = Seq();
  int id = seq.nextId++;
  if (seq.nextId > 0xFFFF) seq.nextId = 1;
  seq.devices[id] = std::move(device);
  return id;
}

bool MidiStatusPort(int deviceId, int* port) {
  if (!Seq().devices.count(deviceId)) return false;
  AudioContext* ctx = AudioContext::Current();
  *port = (ctx && ctx->HasSynth()) ? kMidiMapperPort : 0;
  return true;
}

// Replaces whatever scene piece is sounding; the replaced piece posts no completion message.
bool MidiPlay(int deviceId) {
  auto it = Seq().devices.find(deviceId);
  AudioContext* ctx = AudioContext::Current();
  if (it == Seq().devices.end() || !ctx || !ctx->HasSynth()) return false;
  AudioContext::Impl* im = ctx->impl();
  std::lock_guard<std::mutex> lock(im->mutex);
  // Cleared before the start, so a failed start leaves nothing for PostMix to report as finished.
  im->scenePlaying = false;
  if (!im->scene.Start(it->second.data)) return false;
  im->sceneDevice = deviceId;
  im->scenePlaying = true;
  return true;
}

bool MidiSeekToStart(int deviceId) {
  // A play always starts a new player at the top of the piece, so there is nothing to move.
  return Seq().devices.count(deviceId) != 0;
}

bool MidiStop(int deviceId) {
  if (!Seq().devices.count(deviceId)) return false;
  if (AudioContext* ctx = AudioContext::Current()) {
    AudioContext::Impl* im = ctx->impl();
    std::lock_guard<std::mutex> lock(im->mutex);
    // Only the device whose piece is on the synthesizer may silence it; stopping any other open
    // device succeeds without effect. A stopped piece posts no completion message.
    if (im->sceneDevice == deviceId) {
      im->scene.StopPlayer();
      im->scenePlaying = false;
      im->sceneDevice = 0;
    }
  }
  return true;
}

bool MidiClose(int deviceId) {
  if (!Seq().devices.count(deviceId)) return false;
  // Stops the piece before its entry is erased, so a closed device neither sounds on nor reports
  // an end later.
  MidiStop(deviceId);
  Seq().devices.erase(deviceId);
  return true;
}

int MidiOpenCount() { return int(Seq().devices.size()); }

}  // namespace plat
