// Scene music: one looping standard MIDI file at a time from the MIDI folder.
#pragma once
#include <string>

namespace plat {
class Window;
}

class CMidiPlayer {
 public:
  CMidiPlayer();
  ~CMidiPlayer();
  CMidiPlayer(const CMidiPlayer&) = delete;
  CMidiPlayer& operator=(const CMidiPlayer&) = delete;

  int Init(plat::Window* window, std::string folder);
  // 1 when the piece plays, 0 otherwise (no device stays open then).
  int Play(std::string file);
  // Plays the open piece again from the start; closes it when that is refused.
  int Replay();
  int Stop();
  int IsDevice(int id) const;
  int Release();

  std::string folder;
  plat::Window* notifyWindow = nullptr;
  int deviceId = 0;
};
