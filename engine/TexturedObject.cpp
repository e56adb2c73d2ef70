/*
 * Holds the common part of the textured drawables, a borrowed cache texture and a packed colour,
 * along with the screen quad and its animated form. Constructors and the destructor keep each
 * object on one global linked list, which the Forget functions walk to clear pointers to textures
 * that are going away. Colour setters keep the separate channels and the packed argb together, and
 * Render hands argb to the quad drawing. An animated sprite only changes the texture rectangle, so
 * its Animate has to run before Render for a new frame to show.
 */
#include "engine/TexturedObject.h"

#include <algorithm>

#include "engine/QuadDraw.h"
#include "engine/TextureCache.h"

namespace {

// Every drawable alive, so that a released texture can be taken from those that show it.
CTexturedObject* g_firstLive = nullptr;

int Clamp255(int v) { return std::clamp(v, 0, 255); }

// Nothing is masked here, so each channel must already be 0..255 or it would spill into its
// neighbour. Alpha 255 with 16, 32, 48 gives 0xFF102030.
uint32_t Pack(int a, int r, int g, int b) {
  return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) |
         (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

}  // namespace

// ---- CTexturedObject -------------------------------------------------------------------

CTexturedObject::CTexturedObject() { Link(); }

// The list links are left out of the copy: the new object starts with null links and enters the
// list by itself.
CTexturedObject::CTexturedObject(const CTexturedObject& other)
    : texture(other.texture), textureName(other.textureName), red(other.red), green(other.green),
      blue(other.blue), alpha(other.alpha), argb(other.argb) {
  Link();
}

// Both objects are already on the list, so the links must stay as they are; copying them would
// break the chain.
CTexturedObject& CTexturedObject::operator=(const CTexturedObject& other) {
  texture = other.texture;
  textureName = other.textureName;
  red = other.red;
  green = other.green;
  blue = other.blue;
  alpha = other.alpha;
  argb = other.argb;
  return *this;
}

CTexturedObject::~CTexturedObject() { Unlink(); }

// New objects go in at the head, so prevLive_ stays null, which is how Unlink recognises the first
// one.
void CTexturedObject::Link() {
  nextLive_ = g_firstLive;
  if (g_firstLive) g_firstLive->prevLive_ = this;
  g_firstLive = this;
}

void CTexturedObject::Unlink() {
  if (prevLive_) prevLive_->nextLive_ = nextLive_;
  else g_firstLive = nextLive_;
  if (nextLive_) nextLive_->prevLive_ = prevLive_;
  prevLive_ = nextLive_ = nullptr;
}

// Only the pointer is cleared. textureName stays, so the object still knows which texture it was
// given.
void CTexturedObject::ForgetTexture(const plat::Texture* released) {
  for (CTexturedObject* o = g_firstLive; o; o = o->nextLive_)
    if (o->texture == released) o->texture = nullptr;
}

int CTexturedObject::LiveCount() {
  int n = 0;
  for (const CTexturedObject* o = g_firstLive; o; o = o->nextLive_) ++n;
  return n;
}

void CTexturedObject::ForgetAllTextures() {
  for (CTexturedObject* o = g_firstLive; o; o = o->nextLive_) o->texture = nullptr;
}

// These empty defaults let a caller use any drawable through the base class; CNumberDisplay, for
// example, has no Move of its own.
int CTexturedObject::Place(float, float, float, float, float, float, int, int) { return 0; }
void CTexturedObject::SetPosition(float, float, float) {}
void CTexturedObject::Move(float, float, float) {}
void CTexturedObject::SetSize(float, float, float) {}
void CTexturedObject::SetUV(float, float, float, float) {}
void CTexturedObject::SetTextureRect(float, float, float, float) {}

int CTexturedObject::SetTexture(const std::string& name) {
  if (name != "Nothing") {
    ::GetTexture(&texture, name);
  } else {
    texture = nullptr;
  }
  textureName = name;
  return 0;
}

void CTexturedObject::SetColor(int a, int r, int g, int b) {
  alpha = Clamp255(a);
  red = Clamp255(r);
  green = Clamp255(g);
  blue = Clamp255(b);
  argb = Pack(alpha, red, green, blue);
}

// Repacks from the stored channels, so the colour survives a fade. AddAlpha and SubAlpha come
// through here and stop at the ends: 250 plus 10 gives 255.
void CTexturedObject::SetAlpha(int a) {
  alpha = Clamp255(a);
  argb = Pack(alpha, red, green, blue);
}

// ---- CScreenQuad -----------------------------------------------------------------------

CScreenQuad::CScreenQuad() { SetColor(255, 255, 255, 255); }

int CScreenQuad::LoadTexture(std::string name) {
  SetTexture(name);
  return 0;
}

int CScreenQuad::Place(float x, float y, float z, float width, float height, float depth, int a,
                       int depthTestFlag) {
  linearFilter = 1;
  position = {x, y, z};
  size = {width, height, depth};
  alpha = a;
  // The drawn colour becomes white with this alpha, while red, green and blue keep their values
  // and are packed again by the next SetAlpha.
  argb = (static_cast<uint32_t>(a) << 24) | 0xFFFFFFu;
  depthTest = depthTestFlag;
  return 0;
}

void CScreenQuad::SetUV(float left, float top, float right, float bottom) {
  textureRect = {left, top, right, bottom};
}

void CScreenQuad::SetTextureRect(float left, float top, float right, float bottom) {
  textureRect = {left, top, right, bottom};
}

int CScreenQuad::Render() {
  CQuadDraw draw(plat::kFvfScreenQuad, depthTest != 0, linearFilter != 0);
  draw.DrawRect(position, size.x, size.y, argb, textureRect, texture);
  return 0;
}

// ---- CAnimatedSprite -------------------------------------------------------------------

int CAnimatedSprite::SetFrames(std::vector<FrameRect> frameList, float frameInterval, float x, float y,
                               float z, float width, float height, float depth, int a, int depthTestFlag) {
  frames = std::move(frameList);
  // currentFrame is the frame to show next, so textureRect keeps its earlier value until the first
  // step in Animate.
  currentFrame = 0;
  interval = frameInterval;
  CScreenQuad::Place(x, y, z, width, height, depth, a, depthTestFlag);
  frameTimer.Start();
  return 0;
}

int CAnimatedSprite::Animate() {
  // At most one frame is taken per call, however much time has passed, and an empty list leaves
  // the rectangle alone.
  if (!frames.empty() && frameTimer.GetElapsed() > interval) {
    // frames is public and may have been replaced by a shorter list since the last step, so the
    // index is checked before use.
    if (currentFrame >= frames.size()) currentFrame = 0;
    const FrameRect& f = frames[currentFrame];
    textureRect = f;
    // The index wraps after the last frame: three frames show as 0, 1, 2, 0.
    if (++currentFrame >= frames.size()) currentFrame = 0;
    frameTimer.Reset();
  }
  CScreenQuad::Animate();
  return 0;
}
