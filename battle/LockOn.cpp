/*
 * Keeps a list of locked targets as pointers to their live data, projects them to the screen and
 * draws marks and gauges there. AddLock stores the pointers, UpdateLocks reads them to refresh
 * position and frame, and the draw methods use what the last update left, so an update belongs
 * between locking and drawing. Images, lock area and gauge are one static set behind Shared(),
 * made by LoadResources; drawing without them does nothing. The pointed-to data must outlive its
 * lock, so RemoveLock has to come before a target's data goes away.
 */
#include "battle/LockOn.h"

#include <algorithm>
#include <memory>

#include "battle/Gauge2.h"

namespace {

// Room set aside to avoid early reallocation, not a limit: a seventeenth lock still fits.
constexpr size_t kReservedLocks = 16;

struct LockOnResources {
  LockArea area;
  std::unique_ptr<CScreenQuad> areaImage, markImage;
  // Four columns and two rows of the mark sheet, row by row.
  FrameRect markFrames[CLockOn::kMarkFrameCount] = {
      {0, 0, 0.25f, 0.5f},    {0.25f, 0, 0.5f, 0.5f},    {0.5f, 0, 0.75f, 0.5f},    {0.75f, 0, 1.0f, 0.5f},
      {0, 0.5f, 0.25f, 1.0f}, {0.25f, 0.5f, 0.5f, 1.0f}, {0.5f, 0.5f, 0.75f, 1.0f}, {0.75f, 0.5f, 1.0f, 1.0f}};
  std::unique_ptr<CGauge2> gauge;
};

LockOnResources& Shared() {
  static LockOnResources resources;
  return resources;
}

// Drawn on top of everything: no depth test.
std::unique_ptr<CScreenQuad> MakeImage(const char* file, float x, float y, float width, float height) {
  auto image = std::make_unique<CScreenQuad>();
  image->Init();
  image->LoadTexture(file);
  image->Place(x, y, 1.0f, width, height, 0, 255, 0);
  return image;
}

// The centre is taken in the model's local space; the world matrix given to the projection moves
// it into the scene.
plat::Vec3 BoxCentre(const plat::Vec3& boxMin, const plat::Vec3& boxMax) {
  return boxMin + (boxMax - boxMin) * 0.5f;
}

}  // namespace

int CLockOn::LoadResources() {
  ReleaseResources();
  LockOnResources& shared = Shared();
  shared.area = LockArea{};
  const LockArea& area = shared.area;
  shared.areaImage = MakeImage("Lockon\\LockArea.tga", area.left, area.top, area.width, area.height);
  // Position and size here are placeholders, since DrawLockMarks sets both, and the sheet section,
  // before each mark is rendered.
  shared.markImage = MakeImage("Lockon\\LockMark2.tga", 0, 0, 32, 32);
  shared.gauge = std::make_unique<CGauge2>();
  CGauge2::LoadImages();
  return 0;
}

int CLockOn::ReleaseResources() {
  LockOnResources& shared = Shared();
  for (std::unique_ptr<CScreenQuad>* image : {&shared.areaImage, &shared.markImage}) {
    if (!*image) continue;
    (*image)->InvalidateDeviceObjects();
    image->reset();
  }
  // The gauge images are static in CGauge2, so destroying the gauge object alone would not free
  // them.
  CGauge2::ReleaseImages();
  shared.gauge.reset();
  return 0;
}

void CLockOn::SetAreaAlpha(int a) {
  if (CScreenQuad* image = AreaImage()) image->SetAlpha(a);
}

void CLockOn::AddAreaAlpha(int d) {
  if (CScreenQuad* image = AreaImage()) image->AddAlpha(d);
}

const LockArea& CLockOn::Area() { return Shared().area; }
// The remainder keeps any index inside the table: 9 gives frame 1.
const FrameRect& CLockOn::MarkFrame(size_t i) { return Shared().markFrames[i % kMarkFrameCount]; }
CScreenQuad* CLockOn::AreaImage() { return Shared().areaImage.get(); }
CScreenQuad* CLockOn::MarkImage() { return Shared().markImage.get(); }
CGauge2* CLockOn::Gauge() { return Shared().gauge.get(); }

CLockOn::CLockOn() {
  entries.reserve(kReservedLocks);
  keys.reserve(kReservedLocks);
}

int CLockOn::IsInLockArea(const plat::Viewport* viewport, const plat::Matrix* projection,
                          const plat::Matrix* view, const plat::Matrix* world, const plat::Vec3* boxMin,
                          const plat::Vec3* boxMax) const {
  // Only the centre point is tested, not the extent of the box. With the default area a centre at
  // x 575, y 380 is still inside (225 + 350, 80 + 300), while x 576 is outside.
  const plat::Vec3 p = plat::Vec3Project(BoxCentre(*boxMin, *boxMax), *viewport, *projection, *view, *world);
  const LockArea& area = Area();
  // A point behind the camera projects mirrored into the picture: its depth lies outside 0..1.
  return p.x >= area.left && p.x <= area.left + area.width && p.y >= area.top &&
                 p.y <= area.top + area.height && p.z >= 0.0f && p.z <= 1.0f
             ? 1
             : 0;
}

void CLockOn::AddLock(const plat::Vec3* key, const plat::Viewport* viewport, const plat::Matrix* projection,
                      const plat::Matrix* view, const plat::Matrix* world, const plat::Vec3* boxMin,
                      const plat::Vec3* boxMax, const int* maxHp, const int* hp, int, int) {
  // Keys are compared as addresses, so two targets at equal coordinates are still separate locks,
  // and locking the same target again leaves its entry and animation untouched.
  if (std::find(keys.begin(), keys.end(), key) != keys.end()) return;
  LockEntry entry;
  entry.key = key;
  entry.viewport = viewport;
  entry.projection = projection;
  entry.view = view;
  entry.world = world;
  entry.boxMin = boxMin;
  entry.boxMax = boxMax;
  entry.maxHp = maxHp;
  entry.hp = hp;
  entry.frameTimer.Start();
  entry.frame = 0;
  // Both lists grow together here and shrink together in RemoveLock, because an index into one
  // must name the same lock in the other.
  entries.push_back(entry);
  keys.push_back(key);
}

void CLockOn::RemoveLock(const plat::Vec3* key) {
  auto it = std::find(keys.begin(), keys.end(), key);
  if (it == keys.end()) return;
  // The position found in keys is used as the index into entries, so this must happen before the
  // key itself is erased. An unknown key changes nothing.
  entries.erase(entries.begin() + (it - keys.begin()));
  keys.erase(it);
}

int CLockOn::UpdateLocks() {
  for (LockEntry& entry : entries) {
    // At most one frame is stepped per call, however long the gap, so the eight frames take 0.8
    // seconds or more to go round.
    if (entry.frameTimer.GetElapsed() >= 0.1f) {
      entry.frame = (entry.frame + 1) % kMarkFrameCount;
      entry.frameTimer.Reset();
    }
    entry.screenPosition = plat::Vec3Project(BoxCentre(*entry.boxMin, *entry.boxMax), *entry.viewport,
                                             *entry.projection, *entry.view, *entry.world);
  }
  return 0;
}

int CLockOn::DrawLockArea() const {
  if (CScreenQuad* image = AreaImage()) image->Render();
  return 0;
}

int CLockOn::DrawLockMarks() const {
  CScreenQuad* image = MarkImage();
  if (!image) return 0;
  for (const LockEntry& entry : entries) {
    // The image is placed by its corner, so half the size is subtracted to centre it on the
    // target: with the default 64, a centre at x 400 gives a 128 pixel mark from 336 to 464.
    image->SetPosition(entry.screenPosition.x - entry.markHalfSize[0],
                       entry.screenPosition.y - entry.markHalfSize[1], 1.0f);
    image->SetSize(entry.markHalfSize[0] * 2, entry.markHalfSize[1] * 2, 1.0f);
    const FrameRect& frame = MarkFrame(entry.frame);
    image->SetUV(frame.left, frame.top, frame.right, frame.bottom);
    image->Render();
  }
  return 0;
}

int CLockOn::DrawLockGauges() const {
  CGauge2* gauge = Gauge();
  if (!gauge) return 0;
  for (const LockEntry& entry : entries) {
    gauge->SetPosition(entry.screenPosition.x, entry.screenPosition.y - 60, entry.screenPosition.z);
    // The maximum has to be set before the value, because SetValue derives the bar's width from
    // both. The one shared gauge is refilled and rendered for each lock in turn.
    gauge->SetMax(*entry.maxHp);
    gauge->SetValue(*entry.hp);
    gauge->SetAlpha(255);
    gauge->Render();
  }
  return 0;
}
