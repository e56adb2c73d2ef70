// A tank's lock list: the targets it has locked on to, each with its projected screen
// position and an animated mark. The player's list is drawn: the lock area, a mark over each
// target and a small HP gauge above it. The images are shared by every list.
#pragma once
#include <cstddef>
#include <vector>

#include "engine/TexturedObject.h"
#include "engine/Timer.h"
#include "platform/Math.h"

class CGauge2;

// The screen rectangle in which a target's box centre counts as locked (window pixels,
// edges inside).
struct LockArea {
  float left = 225, top = 80, width = 350, height = 300;
};

// One locked target. Every pointer points into the tanks and is read anew at each update.
struct LockEntry {
  const plat::Vec3* key = nullptr;  // the target's aim point: its identity and homing target
  plat::Vec3 screenPosition;        // box centre in window pixels, z the depth
  float markHalfSize[2] = {64, 64};
  const plat::Viewport* viewport = nullptr;
  const plat::Matrix* projection = nullptr;  // of the locking tank's camera
  const plat::Matrix* view = nullptr;        // of the locking tank's camera
  const plat::Matrix* world = nullptr;       // of the target's model
  const plat::Vec3* boxMin = nullptr;        // the target model's local box
  const plat::Vec3* boxMax = nullptr;
  const int* maxHp = nullptr;
  const int* hp = nullptr;
  CTimer frameTimer;
  size_t frame = 0;  // into the mark frames
};

class CLockOn {
 public:
  static constexpr size_t kMarkFrameCount = 8;

  // Makes the shared lock area and mark images, the mark frames and the shared gauge; a
  // second call first releases what the first made.
  static int LoadResources();
  static int ReleaseResources();
  static void SetAreaAlpha(int a);
  static void AddAreaAlpha(int d);
  static const LockArea& Area();
  static const FrameRect& MarkFrame(size_t i);
  static CScreenQuad* AreaImage();
  static CScreenQuad* MarkImage();
  static CGauge2* Gauge();

  CLockOn();

  // 1 when the centre of the box projects into the lock area in front of the camera.
  int IsInLockArea(const plat::Viewport* viewport, const plat::Matrix* projection, const plat::Matrix* view,
                   const plat::Matrix* world, const plat::Vec3* boxMin, const plat::Vec3* boxMax) const;
  // Appends a lock unless the key is locked already; the last two values have no effect.
  void AddLock(const plat::Vec3* key, const plat::Viewport* viewport, const plat::Matrix* projection,
               const plat::Matrix* view, const plat::Matrix* world, const plat::Vec3* boxMin,
               const plat::Vec3* boxMax, const int* maxHp, const int* hp, int unused1, int unused2);
  // Removes the key's lock; the others keep their order.
  void RemoveLock(const plat::Vec3* key);
  // The keys of all locks in locking order, kept current by AddLock and RemoveLock.
  const std::vector<const plat::Vec3*>& GetLockTargets() const { return keys; }
  int GetLockCount() const { return static_cast<int>(entries.size()); }
  // Steps each mark's animation and projects each target anew.
  int UpdateLocks();
  int DrawLockArea() const;
  int DrawLockMarks() const;
  int DrawLockGauges() const;

  std::vector<LockEntry> entries;
  std::vector<const plat::Vec3*> keys;  // entries' keys, in the same order
};
