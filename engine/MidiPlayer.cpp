/*
 * Plays one MIDI file at a time through a platform handle kept in deviceId, where 0 means that no
 * piece is open. Play stops the former piece before it opens the next.
 */
#include "engine/MidiPlayer.h"

#include "platform/AudioMixer.h"
#include "platform/Encoding.h"

CMidiPlayer::CMidiPlayer() = default;

CMidiPlayer::~CMidiPlayer() { Release(); }

int CMidiPlayer::Init(plat::Window* window, std::string musicFolder) {
  notifyWindow = window;
  folder = std::move(musicFolder);
  return 1;
}

int CMidiPlayer::Play(std::string file) {
  Stop();
  const std::string path = folder + file;
  int id = plat::MidiOpen(plat::GamePathToFs(path));
  if (id == 0) return 0;
  deviceId = id;
  int port = 0;
  // Playing is tried only when the low 16 bits of the port match the mapper's; any failure closes
  // the handle again.
  if (!plat::MidiStatusPort(deviceId, &port) || (port & 0xFFFF) != plat::kMidiMapperPort ||
      !plat::MidiPlay(deviceId)) {
    plat::MidiClose(deviceId);
    deviceId = 0;
    return 0;
  }
  return 1;
}

int CMidiPlayer::Replay() {
  if (!plat::MidiSeekToStart(deviceId) || !plat::MidiPlay(deviceId)) {
    plat::MidiClose(deviceId);
    deviceId = 0;
  }
  return 1;
}

int CMidiPlayer::Stop() {
  if (deviceId == 0) return 0;
  const int id = deviceId;
  // Cleared first, so IsDevice stops matching this id whatever the calls below return.
  deviceId = 0;
  if (!plat::MidiStop(id)) return 0;
  return plat::MidiClose(id) ? 1 : 0;
}

int CMidiPlayer::IsDevice(int id) const { return (deviceId != 0 && id == deviceId) ? 1 : 0; }

int CMidiPlayer::Release() { return 1; }
