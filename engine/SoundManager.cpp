/*
 * Keeps a registry of loaded clips and plays them by key on one of two audio paths, music or
 * effects, each with its own volume. Load enters the same SoundEntry in byKey and byFile, and only
 * byKey owns it, so both maps must be changed together. Init supplies the audio context and
 * creates the paths, so it comes before the other calls. Without a context Load fails, but the
 * volume setters still remember their values.
 */
#include "engine/SoundManager.h"

#include <algorithm>

#include "platform/AudioMixer.h"
#include "platform/Encoding.h"
#include "platform/Result.h"

namespace {
constexpr int kMasterMin = -10000, kMasterMax = 1000;
constexpr int kVolumeMin = -9600, kVolumeMax = 0;
}  // namespace

CSoundManager::CSoundManager() = default;

CSoundManager::~CSoundManager() {
  // Normally empty: the last scene change unloaded everything.
  for (auto& [key, entry] : byKey) FreeEntry(entry);
  byKey.clear();
  byFile.clear();
  performance = nullptr;
}

void CSoundManager::FreeEntry(SoundEntry* entry) {
  if (!entry) return;
  delete entry->segment;  // stops the voices that play it
  delete entry;
}

int CSoundManager::Init(plat::AudioContext* audio) {
  performance = audio;
  folder = "GameData\\Music\\";
  masterVolume = musicVolume = effectVolume = 0;
  if (performance) {
    musicPath = performance->CreatePath();
    // The path must exist first, since the setter applies the volume to it and otherwise only
    // stores the number.
    SetMusicVolume(musicVolume);
    effectPath = performance->CreatePath();
    SetEffectVolume(effectVolume);
  }
  return S_OK;
}

int CSoundManager::Load(std::string file, std::string key, int secondary, int midi, int loop, int) {
  // Both names are checked before the file is read, so a refused call leaves the existing entry as
  // it was.
  if (byFile.count(file)) return E_FAIL;  // one file under one key only
  if (byKey.count(key)) return E_FAIL;    // the key already names another sound
  if (!performance) return E_FAIL;
  std::string error;
  std::unique_ptr<plat::SoundClip> clip =
      plat::SoundClip::LoadFile(plat::GamePathToFs(folder + file), midi != 0, &error);
  if (!clip) return E_FAIL;
  auto* entry = new SoundEntry();
  entry->key = key;
  entry->file = file;
  entry->secondary = secondary;
  entry->midi = midi;
  entry->loop = loop;
  entry->length = clip->LengthMs();
  // Ownership passes from the unique_ptr to the entry here, and FreeEntry ends it. The length is
  // read beforehand because clip is null after release.
  entry->segment = clip.release();
  byKey[key] = entry;
  byFile[file] = entry;
  return S_OK;
}

int CSoundManager::Play(const std::string& key) {
  auto it = byKey.find(key);
  if (it == byKey.end()) return E_FAIL;
  SoundEntry* entry = it->second;
  ++entry->plays;
  if (!performance) return S_OK;
  // A nonzero secondary sends the sound through the effect path, zero through the music path,
  // which decides the volume that applies.
  int voice = entry->secondary
                  ? performance->Play(entry->segment, effectPath.get(), false, entry->loop != 0)
                  : performance->Play(entry->segment, musicPath.get(), true, entry->loop != 0);
  // A negative result leaves the voice number of an earlier play in place.
  if (voice >= 0) entry->segmentState = voice;
  return S_OK;
}

int CSoundManager::Unload(const std::string& key) {
  auto it = byKey.find(key);
  if (it == byKey.end()) return E_FAIL;
  SoundEntry* entry = it->second;
  // The file name is read from the entry, so the entry is freed only after both maps have let go
  // of it.
  byFile.erase(entry->file);
  byKey.erase(it);
  FreeEntry(entry);
  return S_OK;
}

int CSoundManager::UnloadAll() {
  if (!performance) return E_FAIL;
  // Playback stops before the clips behind it are deleted.
  performance->StopAll();
  for (auto& [key, entry] : byKey) FreeEntry(entry);
  byKey.clear();
  byFile.clear();
  return S_OK;
}

int CSoundManager::ReleaseAudioPaths() {
  musicPath.reset();
  effectPath.reset();
  return S_OK;
}

int CSoundManager::SetMasterVolume(int v) {
  masterVolume = std::clamp(v, kMasterMin, kMasterMax);
  if (!performance) return E_FAIL;
  performance->SetMasterVolume(masterVolume);
  return S_OK;
}

int CSoundManager::SetMusicVolume(int v) {
  // Clamped and stored even when there is no path to apply it to: 500 becomes 0 and -12000 becomes
  // -9600.
  musicVolume = std::clamp(v, kVolumeMin, kVolumeMax);
  return (musicPath && musicPath->SetVolume(musicVolume)) ? S_OK : E_FAIL;
}

int CSoundManager::SetEffectVolume(int v) {
  effectVolume = std::clamp(v, kVolumeMin, kVolumeMax);
  return (effectPath && effectPath->SetVolume(effectVolume)) ? S_OK : E_FAIL;
}

int CSoundManager::AddMusicVolume(int step) {
  // The setter clamps the sum, so a step of -300 from -9500 ends at -9600; its result is dropped,
  // and S_OK comes back even without a path.
  SetMusicVolume(musicVolume + step);
  return S_OK;
}

int CSoundManager::AddEffectVolume(int step) {
  SetEffectVolume(effectVolume + step);
  return S_OK;
}

int CSoundManager::SetVolume(int v) {
  int result = SetMusicVolume(v);
  if (SUCCEEDED(result)) result = SetEffectVolume(v);
  return result;
}

int CSoundManager::AddVolume(int step) {
  AddMusicVolume(step);
  AddEffectVolume(step);
  return S_OK;
}
