// Sound effects and script music, loaded from the music folder and played by key word.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace plat {
class AudioContext;
class AudioPath;
class SoundClip;
}  // namespace plat

// One registered sound.
struct SoundEntry {
  std::string key;
  std::string file;                 // relative to the music folder, e.g. "SE\Hit1.wav"
  plat::SoundClip* segment = nullptr;  // owned
  int segmentState = -1;            // voice of the latest play, -1 before the first
  int secondary = 0;
  int64_t length = 0;               // milliseconds
  int loop = 0;
  int midi = 0;
  int plays = 0;                    // Play calls since the registration
};

class CSoundManager {
 public:
  CSoundManager();
  ~CSoundManager();
  CSoundManager(const CSoundManager&) = delete;
  CSoundManager& operator=(const CSoundManager&) = delete;

  // `audio` is the framework's audio context (null when there is no audio output).
  int Init(plat::AudioContext* audio);
  int Load(std::string file, std::string key, int secondary, int midi, int loop, int unused);
  int Play(const std::string& key);
  int Unload(const std::string& key);
  int UnloadAll();
  int ReleaseAudioPaths();

  int SetMasterVolume(int v);
  int SetMusicVolume(int v);
  int SetEffectVolume(int v);
  int AddMusicVolume(int step);
  int AddEffectVolume(int step);
  int SetVolume(int v);
  int AddVolume(int step);
  int GetMusicVolume() const { return musicVolume; }
  int GetVolume() const { return musicVolume; }
  int GetMasterVolume() const { return masterVolume; }
  int GetEffectVolume() const { return effectVolume; }

  bool IsRegistered(const std::string& key) const { return byKey.count(key) != 0; }
  size_t Count() const { return byKey.size(); }

  std::string folder;
  plat::AudioContext* performance = nullptr;  // not owned
  int masterVolume = 0;
  std::unique_ptr<plat::AudioPath> musicPath;
  int musicVolume = 0;
  std::unique_ptr<plat::AudioPath> effectPath;
  int effectVolume = 0;
  std::map<std::string, SoundEntry*> byKey;   // owns the entries
  std::map<std::string, SoundEntry*> byFile;

 private:
  static void FreeEntry(SoundEntry* entry);
};
