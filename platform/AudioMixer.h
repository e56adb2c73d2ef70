// The game's audio output: sound effects and music through SDL2_mixer, MIDI music through
// FluidSynth synthesizers rendered into the same mix.
//
// Volumes are hundredths of a decibel, applied as gains of 10^(v/2000). Voices play on audio
// paths (each path has one gain); the master gain is applied after the manager's sounds are
// mixed, with clipping. The scene-music sequencer (the MIDI* functions below) is mixed in after
// the master gain: its level is its own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

float CentibelsToGain(int centibels);

class AudioContext;

// A group of voices sharing one volume.
class AudioPath {
 public:
  ~AudioPath();
  AudioPath(const AudioPath&) = delete;
  AudioPath& operator=(const AudioPath&) = delete;
  // Sets the path's volume (hundredths of a decibel). False when the context is gone.
  bool SetVolume(int centibels);
  int Slot() const { return slot_; }

 private:
  friend class AudioContext;
  AudioPath(AudioContext* context, int slot) : context_(context), slot_(slot) {}
  AudioContext* context_;
  int slot_;
};

// One loaded sound: a WAV file (or a standard MIDI file, rendered whole) converted to the
// output format, or a standard MIDI file kept as its bytes.
class SoundClip {
 public:
  ~SoundClip();
  SoundClip(const SoundClip&) = delete;
  SoundClip& operator=(const SoundClip&) = delete;
  // Loads a file; null with a reason in *error when it cannot be read or decoded, when a WAV
  // file's samples would fill more than 256 MiB of the mix, or when no audio output is open.
  static std::unique_ptr<SoundClip> LoadFile(const std::string& fsPath, bool midi, std::string* error);
  static std::unique_ptr<SoundClip> LoadMemory(const void* data, size_t size, bool midi, std::string* error);
  bool IsMidi() const { return midi_; }
  // Length in milliseconds (0 for a MIDI file).
  int64_t LengthMs() const;

 private:
  friend class AudioContext;
  SoundClip() = default;
  bool midi_ = false;
  void* chunk_ = nullptr;          // Mix_Chunk*
  std::vector<uint8_t> midiData_;
};

// True when the bytes are a structurally sound standard MIDI file (header and chunk framing).
bool IsStandardMidiFile(const void* data, size_t size);

// The open audio output. One per process.
class AudioContext {
 public:
  // Opens the output and, when a soundfont is found, the synthesizers. Null with a reason when
  // no audio output can be opened (the game then runs silently).
  static std::unique_ptr<AudioContext> Open(std::string* error);
  ~AudioContext();
  AudioContext(const AudioContext&) = delete;
  AudioContext& operator=(const AudioContext&) = delete;
  static AudioContext* Current();

  bool HasSynth() const { return synthReady_; }
  int SampleRate() const { return rate_; }

  void SetMasterVolume(int centibels);
  std::unique_ptr<AudioPath> CreatePath();

  // Plays a clip on a path. A primary play stops the primary sound playing and takes its place;
  // secondary plays take a free channel and overlap. MIDI clips play on the music synthesizer
  // (one piece at a time). Returns a voice number (>= 0) or -1 when refused.
  int Play(SoundClip* clip, AudioPath* path, bool primary, bool loop);
  // Stops every voice of the manager (effects, primary sound, the music synthesizer).
  void StopAll();
  // Stops the voices that play this clip (before it is freed).
  void StopClip(SoundClip* clip);
  // Voices of the manager still sounding (channels playing plus the music synthesizer).
  int ActiveVoices();

  // Runs the synthesizer and master-gain stage of the mix on a buffer of interleaved stereo
  // samples on the calling thread, as the output does after the channels are mixed (for the
  // fuzz targets; the output thread must be idle or stopped).
  void RenderPostMix(int16_t* samples, int count);

  // Internal to the platform layer.
  struct Impl;
  Impl* impl() { return impl_; }

 private:
  friend class AudioPath;
  AudioContext() = default;
  void ReleasePath(int slot);
  void SetPathGain(int slot, float gain);
  Impl* impl_ = nullptr;
  bool synthReady_ = false;
  int rate_ = 44100;
};

// The path of the General MIDI soundfont: $TP_SOUNDFONT first, then the standard folders.
// Empty when none is found.
std::string FindSoundfont();

// The scene-music sequencer. Each opened piece gets a new device id (> 0, never reused in the
// run). One piece sounds at a time; when a piece played with MidiPlay reaches its end, the game
// thread receives Window::PostMidiDone(id).
constexpr int kMidiMapperPort = 0xFFFF;
// Opens a standard MIDI file; the device id, or 0 when the file is missing or not a MIDI file.
int MidiOpen(const std::string& fsPath);
// The output port of an open device: kMidiMapperPort when a soundfont and an audio output are
// there, 0 otherwise. False for an unknown device.
bool MidiStatusPort(int deviceId, int* port);
bool MidiPlay(int deviceId);
bool MidiSeekToStart(int deviceId);
bool MidiStop(int deviceId);
bool MidiClose(int deviceId);
// Number of open sequencer devices.
int MidiOpenCount();

}  // namespace plat
