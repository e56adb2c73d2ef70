// The family of textured drawables: a texture from the texture cache by file name, a colour
// with alpha, and a table of virtual operations that each member fills in as it needs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Timer.h"
#include "platform/GfxDevice.h"
#include "platform/Math.h"

// A rectangle of texture coordinates.
struct FrameRect {
  float left = 0, top = 0, right = 1, bottom = 1;
};

class CTexturedObject {
 public:
  CTexturedObject();
  CTexturedObject(const CTexturedObject& other);
  CTexturedObject& operator=(const CTexturedObject& other);
  virtual ~CTexturedObject();

  virtual int Init() { return 0; }
  virtual int LoadTexture(std::string name) { (void)name; return 0; }
  virtual int Place(float x, float y, float z, float width, float height, float depth, int alpha, int flag);
  virtual int SetParameters(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                            uint32_t, uint32_t) { return 0; }
  virtual int UpdateFrame(plat::Matrix matrix) { (void)matrix; return 0; }
  virtual int SetValue(int value) { (void)value; return 0; }
  virtual int Render() { return 0; }
  virtual int InvalidateDeviceObjects() { return 0; }
  virtual int DeleteDeviceObjects() { return 0; }
  virtual void SetPosition(float x, float y, float z);
  virtual plat::Vec3 GetPosition() { return {0, 0, 0}; }
  virtual void Move(float dx, float dy, float dz);
  virtual void SetSize(float width, float height, float depth);
  virtual plat::Vec3 GetSize() { return {0, 0, 0}; }
  virtual void SetUV(float left, float top, float right, float bottom);
  virtual void SetTextureRect(float left, float top, float right, float bottom);
  virtual void SetOption(uint32_t value) { (void)value; }
  virtual void SetOption2(uint32_t value) { (void)value; }

  // The cached texture of the name ("Nothing": none); the name is kept either way.
  int SetTexture(const std::string& name);
  int IsEmpty() const { return texture == nullptr ? 1 : 0; }
  // Each value clamped to 0..255; the packed colour rebuilt.
  void SetColor(int a, int r, int g, int b);
  void SetAlpha(int a);
  int GetAlpha() const { return alpha; }
  void AddAlpha(int step) { SetAlpha(alpha + step); }
  void SubAlpha(int step) { SetAlpha(alpha - step); }

  // Called by the texture cache when it releases a texture: every drawable that shows it
  // is left without texture.
  static void ForgetTexture(const plat::Texture* released);
  static void ForgetAllTextures();
  // Drawables alive in the process (the tests' leak checks read it).
  static int LiveCount();

  plat::Texture* texture = nullptr;  // the cache's, not owned
  std::string textureName;
  int red = 0, green = 0, blue = 0, alpha = 0;
  uint32_t argb = 0;

 private:
  void Link();
  void Unlink();
  CTexturedObject* prevLive_ = nullptr;
  CTexturedObject* nextLive_ = nullptr;
};

// A textured rectangle in window pixels, drawn with pre-transformed vertices.
class CScreenQuad : public CTexturedObject {
 public:
  CScreenQuad();

  int LoadTexture(std::string name) override;
  int Place(float x, float y, float z, float width, float height, float depth, int alpha,
            int depthTestFlag) override;
  int Render() override;
  void SetPosition(float x, float y, float z) override { position = {x, y, z}; }
  plat::Vec3 GetPosition() override { return position; }
  void Move(float dx, float dy, float dz) override { position += plat::Vec3(dx, dy, dz); }
  void SetSize(float width, float height, float depth) override { size = {width, height, depth}; }
  plat::Vec3 GetSize() override { return size; }
  void SetUV(float left, float top, float right, float bottom) override;
  void SetTextureRect(float left, float top, float right, float bottom) override;
  virtual int Animate() { return 0; }

  plat::Vec3 position{0, 0, 0.9f};  // top-left corner in pixels, z the depth written
  plat::Vec3 size{100, 100, 0};     // width, height in pixels; the third is not drawn
  FrameRect textureRect;
  int depthTest = 1;
  int linearFilter = 1;
};

// A screen quad that steps its texture rectangle through a list of frames.
class CAnimatedSprite : public CScreenQuad {
 public:
  int SetFrames(std::vector<FrameRect> frameList, float frameInterval, float x, float y, float z,
                float width, float height, float depth, int alpha, int depthTestFlag);
  int Animate() override;

  std::vector<FrameRect> frames;
  size_t currentFrame = 0;
  float interval = 0;
  CTimer frameTimer;
};
