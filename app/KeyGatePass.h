// One pass of a scene's key gate over the game object's action states. The pass is open when
// the gate's timer shows at least kKeyGateSeconds since its last restart; only then does the
// scene read its keys, in its own order:
//   Take: an entry that is set is cleared as it is read, so a held key acts once per press;
//   Held: the entry is read and stays set, so a held key acts again at every pass.
// Close restarts the gate. A pass that ends without it (a scene that leaves the step at once)
// leaves the gate open, and the next update passes again.
//
//   CKeyGatePass keys(sceneTimers[SceneTimer::KeyGate], actionState);
//   if (!keys.IsOpen()) break;
//   if (keys.Take(ActionIndex::Forward)) CursorUp();
//   keys.Close();
#pragma once

class CTimer;

class CKeyGatePass {
 public:
  CKeyGatePass(CTimer& gate, int* actionState);
  CKeyGatePass(const CKeyGatePass&) = delete;
  CKeyGatePass& operator=(const CKeyGatePass&) = delete;

  bool IsOpen() const { return open_; }
  // Whether the entry is set, clearing it; false and nothing cleared while the gate is closed.
  bool Take(int entry);
  // Whether the entry is set, leaving it; false while the gate is closed.
  bool Held(int entry) const;
  // Restarts the gate's timer when the pass was open.
  void Close();

 private:
  CTimer& gate_;
  int* actionState_;
  bool open_;
};
