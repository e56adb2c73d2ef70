// The graphics device over OpenGL 3.3 core: an 800x600 offscreen frame (RGBA8 colour, 24-bit
// depth), shader programs for the fixed-function subset (one for each combination of states
// a draw meets, or the general one), and Present that stretches the frame into the window.
//
// The frame is kept top row first (upside down for GL): the rasteriser's tie rule for edges
// that pass exactly through pixel centres then includes top and left edges and excludes
// bottom and right ones, counted down the screen, as the game's screen quads expect.
#include "platform/GfxDevice.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/Window.h"
#include "platform/gl/FixedFunctionShader.h"

namespace plat {

// Zero doubles as the answer for a format the device cannot draw: PrepareDraw and DrawPrimitiveUP
// both give up on it. A new format needs a case here, and its struct must hold its fields in the
// order in which SpecifyLayout steps through them.
uint32_t VertexStride(uint32_t fvf) {
  switch (fvf) {
    case kFvfModel: return sizeof(VertexModel);
    case kFvfWorldQuad: return sizeof(VertexWorldQuad);
    case kFvfScreenQuad: return sizeof(VertexScreenQuad);
    case kFvfModelColored: return sizeof(VertexModelColored);
    default: return 0;
  }
}

// The table is indexed by the enum's numeric value, so its entries must stand in the order of
// RenderState. The assertion catches a missing or extra entry but not two that are swapped. An
// out-of-range state gives 0, as GetRenderState does.
uint32_t InitialRenderState(RenderState state) {
  const uint32_t values[] = {1, 1, kCullCCW, 1, kShadeGouraud, 0, kBlendOne, kBlendZero, kFillSolid, 0, 0};
  static_assert(std::size(values) == static_cast<size_t>(RenderState::Count));
  const size_t i = static_cast<size_t>(state);
  return i < std::size(values) ? values[i] : 0;
}

// The first two rows of three are the colour and the alpha combiner (operation, first argument,
// second argument), the last row the filters. Stage 0 starts as texture times current colour with
// the texture's alpha, while the other stages start disabled. The order must follow StageState, of
// which the assertion checks the count alone.
uint32_t InitialStageState(uint32_t stage, StageState state) {
  const uint32_t values[] = {stage == 0 ? kOpModulate : kOpDisable, kArgTexture, kArgCurrent,
                             stage == 0 ? kOpSelectArg1 : kOpDisable, kArgTexture, kArgCurrent,
                             kFilterPoint, kFilterPoint, kFilterNone};
  static_assert(std::size(values) == static_cast<size_t>(StageState::Count));
  const size_t i = static_cast<size_t>(state);
  return i < std::size(values) ? values[i] : 0;
}

namespace {

constexpr int kFrameWidth = 800;
constexpr int kFrameHeight = 600;
constexpr uint32_t kStages = kTextureStages;

// Small row-vector matrix helpers of our own.
Matrix Multiply(const Matrix& a, const Matrix& b) {
  // With row vectors v * (a * b) equals (v * a) * b, so the left operand is the transform applied
  // first. ComputeTransform relies on this when it chains world, view and projection from left to
  // right.
  Matrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
      r.m[i][j] = s;
    }
  return r;
}

// The upper 3x3 of `m` inverted; false when singular.
bool Inverse3(const Matrix& m, float out[3][3]) {
  // Divides the transposed cofactors by the determinant. A, B and C are the cofactors of the first
  // row with their signs already in them, so they serve both for the determinant and for the first
  // column of the result. For a diagonal of 2, 4, 5: A = 20, det = 40, and the inverse's diagonal
  // is 0.5, 0.25, 0.2. When singular, `out` is left as it was, and ComputeTransform counts on
  // that.
  const float a = m.m[0][0], b = m.m[0][1], c = m.m[0][2];
  const float d = m.m[1][0], e = m.m[1][1], f = m.m[1][2];
  const float g = m.m[2][0], h = m.m[2][1], i = m.m[2][2];
  const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  const float det = a * A + b * B + c * C;
  if (det == 0.0f) return false;
  const float inv = 1.0f / det;
  out[0][0] = A * inv;
  out[0][1] = -(b * i - c * h) * inv;
  out[0][2] = (b * f - c * e) * inv;
  out[1][0] = B * inv;
  out[1][1] = (a * i - c * g) * inv;
  out[1][2] = -(a * f - c * d) * inv;
  out[2][0] = C * inv;
  out[2][1] = -(a * h - b * g) * inv;
  out[2][2] = (a * e - b * d) * inv;
  return true;
}

// The packed order is alpha in the top byte, then red, green, blue; the output order is r, g, b,
// a. For example 0x80FF4000 gives about 1.0, 0.251, 0.0, 0.502.
void ArgbToFloats(uint32_t argb, float out[4]) {
  out[0] = ((argb >> 16) & 0xFF) / 255.0f;
  out[1] = ((argb >> 8) & 0xFF) / 255.0f;
  out[2] = (argb & 0xFF) / 255.0f;
  out[3] = ((argb >> 24) & 0xFF) / 255.0f;
}

// A value outside the list blends as GL_ONE, so a bad state still yields a valid GL call.
GLenum BlendFactor(uint32_t b) {
  switch (b) {
    case kBlendZero: return GL_ZERO;
    case kBlendOne: return GL_ONE;
    case kBlendSrcColor: return GL_SRC_COLOR;
    case kBlendInvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case kBlendSrcAlpha: return GL_SRC_ALPHA;
    case kBlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case kBlendDestAlpha: return GL_DST_ALPHA;
    case kBlendInvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case kBlendDestColor: return GL_DST_COLOR;
    case kBlendInvDestColor: return GL_ONE_MINUS_DST_COLOR;
    default: return GL_ONE;
  }
}

class GlDevice;

// A texture's or buffer's GL name. It lives in the context of the device that made it: the
// device makes that context current for every call on it (another device's may be current),
// forgets it where it is set when it goes, and deletes the names of those still living when
// the device itself goes (they are left empty: uploads do nothing, draws skip them).
class GlObject {
 public:
  GLuint Id() const { return id_; }
  // Compares addresses without dereferencing, so it also works for an object whose device has
  // gone: device_ is null then and matches no living device.
  bool BelongsTo(const GlDevice* device) const { return device_ == device; }

 protected:
  enum class Kind { Texture, Buffer };
  // Registers with the device and receives the GL name before the derived constructor's body runs,
  // so that body can use Id() at once with the right context current.
  GlObject(GlDevice& device, Kind kind);
  ~GlObject();
  GlObject(const GlObject&) = delete;
  GlObject& operator=(const GlObject&) = delete;
  // Makes the device's context current; false once the device is gone.
  bool Enter() const;

 private:
  friend class GlDevice;
  // Not owned. The device's destructor sets it to null, which is how an object that outlives its
  // device knows to leave GL alone.
  GlDevice* device_;
  Kind kind_;
  // Filled by GlDevice::Adopt, and set back to 0 when the device goes before the object.
  GLuint id_ = 0;
};

// Holds no copy of the pixels: they live in GL alone, so a level's content is undefined until it
// is uploaded.
class GlTexture final : public Texture, public GlObject {
 public:
  GlTexture(GlDevice& device, uint32_t w, uint32_t h, uint32_t levels);
  uint32_t Width() const override { return width_; }
  uint32_t Height() const override { return height_; }
  uint32_t Levels() const override { return levels_; }
  // `rgba` must hold the whole level, tightly packed: level width x level height x 4 bytes.
  // Nothing is changed when the level does not exist, the pointer is null or the device is gone.
  bool Upload(uint32_t level, const uint8_t* rgba) override {
    if (level >= levels_ || !rgba || !Enter()) return false;
    GLint previous = 0;
    // The earlier binding is put back afterwards because the device remembers in texture_ what is
    // bound and skips the bind when it sees no change. A binding left altered here would make the
    // next draw sample the wrong texture.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, Id());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows go in top row first, so v = 0 is the image's top as texture coordinates expect.
    glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, LevelWidth(level), LevelHeight(level), GL_RGBA,
                    GL_UNSIGNED_BYTE, rgba);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return true;
  }

 private:
  // Each level halves the size, rounding down, and stops at one texel. A 256x4 texture has a level
  // 3 of 32x1: 4 >> 3 is 0, which GL would not take as a mip level's height.
  GLsizei LevelWidth(uint32_t l) const { return std::max<GLsizei>(1, width_ >> l); }
  GLsizei LevelHeight(uint32_t l) const { return std::max<GLsizei>(1, height_ >> l); }
  uint32_t width_, height_, levels_;
};

// Keeps a full copy in main memory. Lock hands out that copy and Unlock sends all of it to GL, so
// vertices written earlier survive a partial rewrite and can be read back without asking GL.
class GlVertexBuffer final : public VertexBuffer, public GlObject {
 public:
  // The GL store is given its size but no content, while the copy starts as zeros; the first
  // Unlock brings the two together.
  GlVertexBuffer(GlDevice& device, uint32_t bytes, uint32_t fvf)
      : GlObject(device, Kind::Buffer), data_(bytes), fvf_(fvf) {
    glBindBuffer(GL_ARRAY_BUFFER, Id());
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
  }
  uint32_t Size() const override { return static_cast<uint32_t>(data_.size()); }
  uint32_t Format() const override { return fvf_; }
  // The pointer stays valid for the buffer's life, as the vector is never resized. What is written
  // through it reaches a draw only after Unlock.
  void* Lock() override { return data_.data(); }
  void Unlock() override {
    if (!Enter()) return;
    glBindBuffer(GL_ARRAY_BUFFER, Id());
    // A fresh store each time: a buffer rewritten for every quad never waits on a draw.
    glBufferData(GL_ARRAY_BUFFER, data_.size(), data_.data(), GL_DYNAMIC_DRAW);
  }

 private:
  std::vector<uint8_t> data_;
  uint32_t fvf_;
};

// The same scheme as the vertex buffer, but sized in 16-bit indices rather than bytes.
class GlIndexBuffer final : public IndexBuffer, public GlObject {
 public:
  GlIndexBuffer(GlDevice& device, uint32_t count) : GlObject(device, Kind::Buffer), data_(count) {
    // Uploads the zeroed copy at once, so the GL store exists with defined content before the
    // first Lock.
    Unlock();
  }
  uint32_t Count() const override { return static_cast<uint32_t>(data_.size()); }
  uint16_t* Lock() override { return data_.data(); }
  void Unlock() override {
    if (!Enter()) return;
    // Element buffers belong to a vertex array: upload through the array-buffer target.
    glBindBuffer(GL_ARRAY_BUFFER, Id());
    glBufferData(GL_ARRAY_BUFFER, data_.size() * sizeof(uint16_t), data_.data(), GL_DYNAMIC_DRAW);
  }

 private:
  std::vector<uint16_t> data_;
};

// One recorded call of SetRenderState or SetStageState. `state` is the enum's number, checked
// against the range before recording, so replaying needs no check. `stage` is unused, and 0, for
// render states.
struct StateEntry {
  bool render;  // render state, else a stage state
  uint32_t stage;
  uint32_t state;
  uint32_t value;
};

// Setters mostly store values and bump a version counter, and the draw calls settle the
// difference: PrepareDraw compares versions and bindings with what GL was last given and sends
// what changed. A new piece of state that a program reads must therefore either bump a version or
// be compared at each draw, or programs keep using the old value.
class GlDevice final : public GfxDevice {
 public:
  // Makes no GL call; Init must succeed before anything else is used. Window and context are
  // borrowed and must outlive the device, whose destructor still needs them to delete its names.
  GlDevice(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}
  ~GlDevice() override;

  bool Init(std::string* error);

  void SetRenderState(RenderState state, uint32_t value) override;
  // Reports the value in force. A value set while a state block is being recorded does not show
  // here until the block is applied.
  uint32_t GetRenderState(RenderState state) const override {
    size_t i = static_cast<size_t>(state);
    return i < render_.size() ? render_[i] : 0;
  }
  void SetStageState(uint32_t stage, StageState state, uint32_t value) override;
  uint32_t GetStageState(uint32_t stage, StageState state) const override {
    size_t i = static_cast<size_t>(state);
    return stage < kStages && i < stages_[stage].size() ? stages_[stage][i] : 0;
  }

  // From here until EndStateBlock, render and stage states are written down instead of taking
  // effect; other setters work as usual. Beginning again drops what was recorded so far.
  void BeginStateBlock() override {
    recording_ = true;
    recorded_.clear();
  }
  uint32_t EndStateBlock() override;
  void ApplyStateBlock(uint32_t token) override;
  void DeleteStateBlock(uint32_t token) override { blocks_.erase(token); }

  // ComputeTransform reads slot 0 as world, 1 as view and 2 as projection, so the enum's values
  // must keep that order.
  void SetTransform(TransformKind kind, const Matrix& m) override {
    transforms_[static_cast<int>(kind)] = m;
    ++transformVersion_;
    // The light's camera-space direction follows the view alone.
    if (kind == TransformKind::View) ++lightVersion_;
  }
  Matrix GetTransform(TransformKind kind) const override { return transforms_[static_cast<int>(kind)]; }
  // One light is supported: settings for other indices are ignored.
  void SetLight(uint32_t index, const Light& light) override {
    if (index == 0) {
      light_ = light;
      ++lightVersion_;
    }
  }
  void EnableLight(uint32_t index, bool enable) override {
    if (index == 0) {
      lightOn_ = enable;
      ++lightVersion_;
    }
  }
  void SetMaterial(const Material& material) override {
    material_ = material;
    ++materialVersion_;
  }

  std::unique_ptr<Texture> CreateTexture(uint32_t width, uint32_t height, uint32_t levels) override;
  // Another device's object is not drawn here: its name belongs to another context.
  void SetTexture(uint32_t stage, Texture* texture) override {
    if (stage < kStages) textures_[stage] = Own<GlTexture>(texture);
  }
  Texture* GetTexture(uint32_t stage) const override { return stage < kStages ? textures_[stage] : nullptr; }

  // A size of zero gives null rather than an empty buffer, and the other buffer kind follows the
  // same rule.
  std::unique_ptr<VertexBuffer> CreateVertexBuffer(uint32_t bytes, uint32_t fvf) override {
    if (bytes == 0) return nullptr;
    return std::make_unique<GlVertexBuffer>(*this, bytes, fvf);
  }
  std::unique_ptr<IndexBuffer> CreateIndexBuffer(uint32_t count) override {
    if (count == 0) return nullptr;
    return std::make_unique<GlIndexBuffer>(*this, count);
  }
  void SetVertexFormat(uint32_t fvf) override { fvf_ = fvf; }
  // The buffer is not owned, and Release clears the pointer if it is deleted while set. A stride
  // of 0 stands for the natural size of the vertex format in force at the draw.
  void SetStreamSource(VertexBuffer* buffer, uint32_t stride) override {
    stream_ = Own<GlVertexBuffer>(buffer);
    streamStride_ = stride;
  }
  // `baseVertex` is added to every index at the draw, which lets 16-bit indices reach vertices
  // beyond 65535.
  void SetIndices(IndexBuffer* buffer, uint32_t baseVertex) override {
    indices_ = Own<GlIndexBuffer>(buffer);
    baseVertex_ = baseVertex;
  }
  void DrawPrimitive(uint32_t startVertex, uint32_t triangleCount) override;
  void DrawIndexedPrimitive(uint32_t minIndex, uint32_t vertexCount, uint32_t startIndex,
                            uint32_t triangleCount) override;
  void DrawPrimitiveUP(uint32_t triangleCount, const void* vertices, uint32_t stride) override;

  void Clear(uint32_t argb, float depth) override;
  // The counts restart here and not in Present, so FrameDrawCounts still describes the last frame
  // after it has been shown.
  void BeginScene() override {
    MakeCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    counts_ = {};
  }
  void EndScene() override {}
  void Present() override;

  // Takes effect at the next draw. Tuning may change at any time: with skipping switched off
  // PrepareDraw discards what it remembers, so switching it on again starts from known state.
  void SetDrawTuning(const DrawTuning& tuning) override { tuning_ = tuning; }
  DrawTuning GetDrawTuning() const override { return tuning_; }
  DrawCounts FrameDrawCounts() const override { return counts_; }
  uint32_t ProgramCount() const override { return static_cast<uint32_t>(programs_.size()); }
  std::vector<uint8_t> ReadFrame() override;
  uint32_t FrameWidth() const override { return kFrameWidth; }
  uint32_t FrameHeight() const override { return kFrameHeight; }

 private:
  friend class GlObject;
  // The object's name made in this device's context, and the object known to the device.
  void Adopt(GlObject* object);
  // The object's name deleted in this device's context, the object no longer set anywhere.
  void Release(GlObject* object);
  template <class T, class Base>
  T* Own(Base* object) const {
    // The cast is unchecked: it holds because the objects passed in were made by a device of this
    // class. Null passes through as null, which unsets the slot.
    auto* own = static_cast<T*>(object);
    return own && own->BelongsTo(this) ? own : nullptr;
  }

  void ApplyRenderState(size_t i, uint32_t value);
  void ApplyStageState(uint32_t stage, size_t i, uint32_t value);
  // Binds the vertex layout of the current format at `offset` of the bound array buffer and
  // brings the program's uniforms up to date; false when the format cannot be drawn.
  bool PrepareDraw(GLuint buffer, uint32_t stride, uintptr_t offset);
  struct Layout;
  // Points the vertex attributes at the layout's buffer in its format.
  void SpecifyLayout(const Layout& layout);
  // A process with two devices (the benchmarks) draws each on its own context: every call
  // that reaches GL first makes the device's current when another one is.
  void MakeCurrent() const {
    if (SDL_GL_GetCurrentContext() != context_) SDL_GL_MakeCurrent(window_, context_);
  }
  // Called after a draw has been issued. With flushEveryDraws at 64, the 64th draw flushes and the
  // counting restarts; 0 turns this off. The flush counter is not reset by BeginScene, so the
  // rhythm runs on across frames.
  void Count(uint32_t triangles) {
    ++counts_.draws;
    counts_.triangles += triangles;
    if (tuning_.flushEveryDraws != 0 && ++sinceFlush_ >= tuning_.flushEveryDraws) {
      glFlush();
      sinceFlush_ = 0;
    }
  }
  struct Program;
  // The program of the combination, made at its first use (null when it cannot be made:
  // the general program draws it then).
  Program* Specialized(const gl::ProgramKey& key);
  // A linked program with its uniforms' locations and the frame size and texture unit set;
  // null on failure (the reason in *error).
  std::unique_ptr<Program> MakeProgram(const char* vs, const char* fs, bool general, std::string* error);
  // current_ must match GL's program at all times, since glUniform calls write to the program in
  // use. Code that changes programs has to go through here.
  void UseProgram(Program* program) {
    if (program != current_) glUseProgram((current_ = program)->id);
  }
  // The world x view x projection matrix and the normal matrix of the current transforms,
  // and the light's uniforms, computed once per change.
  void ComputeTransform();
  void ComputeLight();

  SDL_Window* window_;
  SDL_GLContext context_;
  GLuint fbo_ = 0, colorRb_ = 0, depthRb_ = 0;
  // The one vertex array stays bound for the device's life, as a core profile draws nothing
  // without one. The one sampler serves texture unit 0, and scratch_ receives the vertices of
  // DrawPrimitiveUP.
  GLuint vao_ = 0, sampler_ = 0, scratch_ = 0;

  std::array<uint32_t, static_cast<size_t>(RenderState::Count)> render_{};
  std::array<std::array<uint32_t, static_cast<size_t>(StageState::Count)>, kStages> stages_{};
  bool recording_ = false;
  std::vector<StateEntry> recorded_;
  std::map<uint32_t, std::vector<StateEntry>> blocks_;
  // Token 0 is kept free, as EndStateBlock returns it when nothing was being recorded.
  uint32_t nextToken_ = 1;

  Matrix transforms_[3];
  Light light_{};
  bool lightOn_ = false;
  Material material_{};
  GlTexture* textures_[kStages] = {};
  uint32_t fvf_ = 0;
  GlVertexBuffer* stream_ = nullptr;
  uint32_t streamStride_ = 0;
  GlIndexBuffer* indices_ = nullptr;
  uint32_t baseVertex_ = 0;

  DrawTuning tuning_;
  DrawCounts counts_;
  uint32_t sinceFlush_ = 0;  // draws since the last flush
  // The textures and buffers made by this device and not yet deleted.
  std::unordered_set<GlObject*> objects_;
  // Bumped whenever one of them is made or deleted: making a texture changes the texture
  // binding, and deleting a bound object resets its bindings (a new object may then get the
  // same name). The device re-binds everything after a change.
  uint32_t objectChanges_ = 0;
  // What the vertex array and texture unit were last given, so that a draw from the same
  // buffer in the same format binds nothing again (valid while objectsSeen_ is current).
  struct Layout {
    // Real buffer names are not 0, so a default Layout equals that of no draw. Resetting layout_
    // to it forces the attributes to be specified again.
    GLuint buffer = 0;
    uint32_t fvf = 0, stride = 0;
    uintptr_t offset = 0;
    bool operator==(const Layout&) const = default;
  };
  Layout layout_{};
  GLuint elements_ = 0, texture_ = 0;
  bool bindingsKnown_ = false;
  uint32_t objectsSeen_ = 0;

  // Versions of what the programs' uniforms are made from, bumped at every change; each
  // program remembers those it was last given.
  uint32_t transformVersion_ = 1, lightVersion_ = 1, materialVersion_ = 1, stageVersion_ = 1;
  uint32_t samplerSeen_ = 0;  // the stage version the sampler's filters were set from

  // MakeProgram fills this by position, so the members and its list of names must be kept in the
  // same order. All are plain GLint, and the compiler would not notice two that are swapped.
  struct Locations {
    GLint preTransformed, frameSize, wvp, normalMatrix, colorSource, lightOn, lightDir, lightDiffuse,
        ambient, matDiffuse, matAmbient, matEmissive, texture, hasTexture, flat, colorOp, colorArg1,
        colorArg2, alphaOp, alphaArg1, alphaArg2, materialPerVertex;
  };
  // Uniform values belong to a GL program and persist while others are in use, so each program
  // needs its own record of what it was last given. The versions start at 0 while the device's
  // start at 1, which makes the first draw with a program send everything it needs.
  struct Program {
    GLuint id = 0;
    bool general = false;
    Locations loc{};  // -1 for the uniforms a program does not have
    uint32_t transformSeen = 0, lightSeen = 0, materialSeen = 0, stageSeen = 0;
    // The general program's choices as last given, so unchanged ones are not sent again.
    int preTransformed = -1, colorSource = -1, hasTexture = -1, flat = -1, materialPerVertex = -1;
    void Forget() {
      transformSeen = lightSeen = materialSeen = stageSeen = 0;
      preTransformed = colorSource = hasTexture = flat = materialPerVertex = -1;
    }
  };
  std::unique_ptr<Program> general_;
  std::unordered_map<uint32_t, std::unique_ptr<Program>> programs_;  // by packed key
  Program* current_ = nullptr;  // the program in use
  // Consecutive draws often share a combination, and this pair spares them the map lookup. The raw
  // program pointer stays good because entries are not removed from programs_ before the device
  // goes.
  uint32_t lastKey_ = ~0u;      // the key of the last specialised draw and its program
  Program* lastKeyProgram_ = nullptr;

  // Versions from which the matrices and light values below were computed. They are apart from the
  // programs' own versions because one computed result is sent to several programs.
  uint32_t transformComputed_ = 0, lightComputed_ = 0;
  Matrix wvp_;
  float normalMatrix_[3][3] = {};
  float lightDir_[3] = {}, ambient_[4] = {};
};

// Adopt runs in the base constructor, when the derived part does not exist yet, so it may use no
// more than this class's own members.
GlObject::GlObject(GlDevice& device, Kind kind) : device_(&device), kind_(kind) { device.Adopt(this); }

GlObject::~GlObject() {
  if (device_) device_->Release(this);
}

bool GlObject::Enter() const {
  if (!device_) return false;
  device_->MakeCurrent();
  return true;
}

GlTexture::GlTexture(GlDevice& device, uint32_t w, uint32_t h, uint32_t levels)
    : GlObject(device, Kind::Texture), width_(w), height_(h), levels_(levels) {
  // The base constructor has already made the context current and created the name. Every level
  // gets its storage here, so that Upload can replace content without allocating.
  glBindTexture(GL_TEXTURE_2D, Id());
  for (uint32_t l = 0; l < levels_; ++l) {
    glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA8, LevelWidth(l), LevelHeight(l), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  // GL expects a chain down to 1x1 unless told where it ends. Without this limit a texture with
  // fewer levels would be incomplete, and mipmapped filters would not sample it properly.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels_ - 1));
  // Leaves nothing bound, whatever was bound before. The change that Adopt counted makes the next
  // draw bind its texture again.
  glBindTexture(GL_TEXTURE_2D, 0);
}

void GlDevice::Adopt(GlObject* object) {
  MakeCurrent();
  if (object->kind_ == GlObject::Kind::Texture) glGenTextures(1, &object->id_);
  else glGenBuffers(1, &object->id_);
  objects_.insert(object);
  ++objectChanges_;
}

// Unsets the object everywhere before its name is deleted, so no later draw reaches a dead
// pointer. The comparisons convert each pointer to its GlObject base, which is needed because that
// base does not lie at the start of the derived object.
void GlDevice::Release(GlObject* object) {
  MakeCurrent();
  for (GlTexture*& t : textures_)
    if (t == object) t = nullptr;
  if (stream_ == object) stream_ = nullptr;
  if (indices_ == object) indices_ = nullptr;
  if (object->kind_ == GlObject::Kind::Texture) glDeleteTextures(1, &object->id_);
  else glDeleteBuffers(1, &object->id_);
  objects_.erase(object);
  ++objectChanges_;
}

// Returns 0 on failure, with the compiler's log in *error when the caller wants one. On success
// the caller owns the shader and must delete it.
GLuint CompileShader(GLenum type, const char* source, std::string* error) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof(log), nullptr, log);
    if (error) *error = std::string("Shader compile error: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

std::unique_ptr<GlDevice::Program> GlDevice::MakeProgram(const char* vsSource, const char* fsSource,
                                                         bool general, std::string* error) {
  GLuint vs = CompileShader(GL_VERTEX_SHADER, vsSource, error);
  if (!vs) return nullptr;
  GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fsSource, error);
  if (!fs) {
    glDeleteShader(vs);
    return nullptr;
  }
  auto program = std::make_unique<Program>();
  program->general = general;
  const GLuint id = program->id = glCreateProgram();
  glAttachShader(id, vs);
  glAttachShader(id, fs);
  glLinkProgram(id);
  // The shaders may be deleted here whether or not linking worked: GL keeps an attached shader
  // alive until its program goes, so this hands their lifetime to the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(id, sizeof(log), nullptr, log);
    if (error) *error = std::string("Shader link error: ") + log;
    glDeleteProgram(id);
    return nullptr;
  }
  auto loc = [id](const char* name) { return glGetUniformLocation(id, name); };
  // A uniform that the shader lacks, or that its compiler removed, gives -1, and GL silently
  // ignores writes to -1. That is why PrepareDraw can send the same set to every program.
  program->loc = {loc("uPreTransformed"), loc("uFrameSize"), loc("uWorldViewProj"), loc("uNormalMatrix"),
                  loc("uColorSource"), loc("uLightOn"), loc("uLightDir"), loc("uLightDiffuse"),
                  loc("uAmbient"), loc("uMatDiffuse"), loc("uMatAmbient"), loc("uMatEmissive"),
                  loc("uTexture"), loc("uHasTexture"), loc("uFlat"), loc("uColorOp"), loc("uColorArg1"),
                  loc("uColorArg2"), loc("uAlphaOp"), loc("uAlphaArg1"), loc("uAlphaArg2"),
                  loc("uMaterialPerVertex")};
  // The program must be in use for the two uniforms below. They are constant for the device's
  // life, so they are set once here, and Forget does not cover them.
  UseProgram(program.get());
  glUniform2f(program->loc.frameSize, kFrameWidth, kFrameHeight);
  glUniform1i(program->loc.texture, 0);
  return program;
}

// A combination that fails to build is stored as null, so it is compiled and reported once and not
// again at each draw. PrepareDraw takes null as the sign to use the general program.
GlDevice::Program* GlDevice::Specialized(const gl::ProgramKey& key) {
  const uint32_t packed = key.Packed();
  if (packed == lastKey_) return lastKeyProgram_;
  auto it = programs_.find(packed);
  if (it == programs_.end()) {
    std::string error;
    it = programs_
             .emplace(packed, MakeProgram(gl::SpecializedVertexShader(key).c_str(),
                                          gl::SpecializedFragmentShader(key).c_str(), false, &error))
             .first;
    if (!it->second) std::fprintf(stderr, "A specialised shader program failed: %s\n", error.c_str());
  }
  lastKey_ = packed;
  return lastKeyProgram_ = it->second.get();
}

// Must run once with the context current. On failure the caller destroys the device, and the
// destructor copes with a half-made one because GL ignores deletes of name 0. The general program
// comes first, as drawing falls back on it.
bool GlDevice::Init(std::string* error) {
  general_ = MakeProgram(gl::kFixedFunctionVs, gl::kFixedFunctionFs, true, error);
  if (!general_) return false;

  glGenFramebuffers(1, &fbo_);
  glGenRenderbuffers(1, &colorRb_);
  glGenRenderbuffers(1, &depthRb_);
  glBindRenderbuffer(GL_RENDERBUFFER, colorRb_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kFrameWidth, kFrameHeight);
  glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kFrameWidth, kFrameHeight);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    if (error) *error = "The 800x600 frame (RGBA8 with 24-bit depth) could not be made.";
    return false;
  }
  glViewport(0, 0, kFrameWidth, kFrameHeight);

  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &scratch_);
  glGenSamplers(1, &sampler_);
  glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_REPEAT);
  // A bound sampler overrides the wrap and filter settings of the texture itself, so the filters
  // of stage 0 apply to whatever texture is bound, without touching each texture.
  glBindSampler(0, sampler_);
  glActiveTexture(GL_TEXTURE0);

  // Equal depth passes, so a later draw over the same surface is seen instead of being rejected.
  glDepthFunc(GL_LEQUAL);
  glFrontFace(GL_CCW);
  glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);  // flat shading takes the first vertex's colour
  glBlendEquation(GL_FUNC_ADD);

  // Runs the defaults through the same path as later changes, so the stored values and GL's state
  // agree from the start.
  for (size_t i = 0; i < render_.size(); ++i) ApplyRenderState(i, InitialRenderState(static_cast<RenderState>(i)));
  for (uint32_t s = 0; s < kStages; ++s)
    for (size_t i = 0; i < stages_[s].size(); ++i) ApplyStageState(s, i, InitialStageState(s, static_cast<StageState>(i)));
  if (glGetError() != GL_NO_ERROR) {
    if (error) *error = "OpenGL reported an error while the device was made.";
    return false;
  }
  return true;
}

// Textures and buffers may outlive the device. Their names are deleted here while the context is
// current, and they are then cut loose, so their own destructors neither call the device nor
// delete twice. The context itself is left to its owner.
GlDevice::~GlDevice() {
  SDL_GL_MakeCurrent(window_, context_);
  for (GlObject* o : objects_) {
    if (o->kind_ == GlObject::Kind::Texture) glDeleteTextures(1, &o->id_);
    else glDeleteBuffers(1, &o->id_);
    o->device_ = nullptr;
    o->id_ = 0;
  }
  glDeleteSamplers(1, &sampler_);
  glDeleteBuffers(1, &scratch_);
  glDeleteVertexArrays(1, &vao_);
  for (auto& entry : programs_)
    if (entry.second) glDeleteProgram(entry.second->id);
  if (general_) glDeleteProgram(general_->id);
  glDeleteFramebuffers(1, &fbo_);
  glDeleteRenderbuffers(1, &colorRb_);
  glDeleteRenderbuffers(1, &depthRb_);
}

// Out-of-range states are dropped before recording. While a block is recorded the call changes
// neither the stored value nor GL.
void GlDevice::SetRenderState(RenderState state, uint32_t value) {
  size_t i = static_cast<size_t>(state);
  if (i >= render_.size()) return;
  if (recording_) {
    recorded_.push_back({true, 0, static_cast<uint32_t>(i), value});
    return;
  }
  MakeCurrent();
  ApplyRenderState(i, value);
}

void GlDevice::SetStageState(uint32_t stage, StageState state, uint32_t value) {
  size_t i = static_cast<size_t>(state);
  if (stage >= kStages || i >= stages_[stage].size()) return;
  if (recording_) {
    recorded_.push_back({false, stage, static_cast<uint32_t>(i), value});
    return;
  }
  // No context switch is needed: stage states are just stored here and reach GL in PrepareDraw.
  ApplyStageState(stage, i, value);
}

void GlDevice::ApplyRenderState(size_t i, uint32_t value) {
  render_[i] = value;
  switch (static_cast<RenderState>(i)) {
    case RenderState::ZEnable:
      if (value) glEnable(GL_DEPTH_TEST); else glDisable(GL_DEPTH_TEST);
      break;
    case RenderState::ZWriteEnable:
      glDepthMask(value ? GL_TRUE : GL_FALSE);
      break;
    case RenderState::CullMode:
      // The frame is stored top row first, upside down for GL, so a triangle clockwise on
      // screen is counter-clockwise, a front face, for GL.
      if (value == kCullCCW) {
        glEnable(GL_CULL_FACE);
        // A triangle that runs counter-clockwise on screen is clockwise for GL, hence a back face;
        // culling back faces removes exactly those.
        glCullFace(GL_BACK);
      } else if (value == kCullCW) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
      } else {
        glDisable(GL_CULL_FACE);
      }
      break;
    case RenderState::AlphaBlendEnable:
      if (value) glEnable(GL_BLEND); else glDisable(GL_BLEND);
      break;
    case RenderState::SrcBlend:
    case RenderState::DestBlend:
      // GL takes both factors in one call, so a change of either one sends the pair. render_ was
      // updated above, so the new value is already in it.
      glBlendFunc(BlendFactor(render_[static_cast<size_t>(RenderState::SrcBlend)]),
                  BlendFactor(render_[static_cast<size_t>(RenderState::DestBlend)]));
      break;
    case RenderState::FillMode:
      glPolygonMode(GL_FRONT_AND_BACK,
                    value == kFillPoint ? GL_POINT : value == kFillWireframe ? GL_LINE : GL_FILL);
      break;
    case RenderState::Lighting:
    case RenderState::Ambient:
      ++lightVersion_;
      break;
    // The shade mode needs no call or version here because PrepareDraw reads it from render_ at
    // each draw.
    case RenderState::ShadeMode:
    case RenderState::AlphaTestEnable:  // the game only ever turns it off: kept, not used
    case RenderState::Count:
      break;
  }
}

void GlDevice::ApplyStageState(uint32_t stage, size_t i, uint32_t value) {
  stages_[stage][i] = value;
  // Programs and sampler read stage 0 alone. Other stages are stored so that they can be read
  // back, and bumping the version for them would resend uniforms for nothing.
  if (stage == 0) ++stageVersion_;
}

uint32_t GlDevice::EndStateBlock() {
  if (!recording_) return 0;
  recording_ = false;
  uint32_t token = nextToken_++;
  // After token 0xFFFFFFFF the counter wraps to 0, which means no block, and so is moved on to 1.
  if (nextToken_ == 0) nextToken_ = 1;
  blocks_[token] = std::move(recorded_);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly for the next
  // recording.
  recorded_.clear();
  return token;
}

// Replays the entries in the order they were recorded, so the last of several values for one state
// wins, and states not in the block keep their values. An unknown token does nothing. The entries
// take effect directly, even while another block is being recorded.
void GlDevice::ApplyStateBlock(uint32_t token) {
  auto it = blocks_.find(token);
  if (it == blocks_.end()) return;
  MakeCurrent();
  for (const StateEntry& e : it->second) {
    if (e.render) {
      ApplyRenderState(e.state, e.value);
    } else {
      ApplyStageState(e.stage, e.state, e.value);
    }
  }
}

std::unique_ptr<Texture> GlDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels) {
  MakeCurrent();
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  if (width == 0 || height == 0 || width > static_cast<uint32_t>(maxSize) ||
      height > static_cast<uint32_t>(maxSize)) {
    return nullptr;
  }
  uint32_t full = 1;
  // Counts the levels down to 1x1 from the longer side: 256x64 halves eight times, giving 9. A
  // request for 0 levels, or for more than 9, then yields the full chain, and a smaller request is
  // kept.
  for (uint32_t s = std::max(width, height); s > 1; s >>= 1) ++full;
  if (levels == 0 || levels > full) levels = full;
  return std::make_unique<GlTexture>(*this, width, height, levels);
}

void GlDevice::SpecifyLayout(const Layout& layout) {
  const uint32_t fvf = layout.fvf, stride = layout.stride;
  const bool rhw = (fvf & kFvfXyzRhw) != 0;
  const bool hasNormal = (fvf & kFvfNormal) != 0;
  const bool hasDiffuse = (fvf & kFvfDiffuse) != 0;
  glBindBuffer(GL_ARRAY_BUFFER, layout.buffer);
  // `at` walks through one vertex in the fixed field order: position, normal, diffuse, texture
  // coordinates, material colours. With a normal and no diffuse the offsets are 0, 12 and 24, and
  // material colours, if present, follow at 32 and 44. A skipped field takes no room.
  uintptr_t at = layout.offset;

  auto ptr = [](uintptr_t p) { return reinterpret_cast<const void*>(p); };
  glEnableVertexAttribArray(gl::kAttrPosition);
  glVertexAttribPointer(gl::kAttrPosition, rhw ? 4 : 3, GL_FLOAT, GL_FALSE, stride, ptr(at));
  if (!rhw) glVertexAttrib4f(gl::kAttrPosition, 0, 0, 0, 1);
  at += (rhw ? 4 : 3) * sizeof(float);
  if (hasNormal) {
    glEnableVertexAttribArray(gl::kAttrNormal);
    glVertexAttribPointer(gl::kAttrNormal, 3, GL_FLOAT, GL_FALSE, stride, ptr(at));
    at += 3 * sizeof(float);
  } else {
    glDisableVertexAttribArray(gl::kAttrNormal);
    glVertexAttrib3f(gl::kAttrNormal, 0, 0, 0);
  }
  if (hasDiffuse) {
    // Packed ARGB lies in memory as B, G, R, A.
    glEnableVertexAttribArray(gl::kAttrDiffuse);
    // The attribute pointer captures the buffer bound at this moment, so binding another array
    // buffer later, as Unlock does, leaves the layout intact. GL_TRUE scales the bytes from 0..255
    // to 0..1.
    glVertexAttribPointer(gl::kAttrDiffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, ptr(at));
    at += 4;
  } else {
    glDisableVertexAttribArray(gl::kAttrDiffuse);
    // With the array off, the shader reads this constant instead: opaque white, which changes
    // nothing when multiplied.
    glVertexAttrib4f(gl::kAttrDiffuse, 1, 1, 1, 1);
  }
  glEnableVertexAttribArray(gl::kAttrTexCoord);
  glVertexAttribPointer(gl::kAttrTexCoord, 2, GL_FLOAT, GL_FALSE, stride, ptr(at));
  at += 2 * sizeof(float);
  for (const GLuint attr : {gl::kAttrMatDiffuse, gl::kAttrMatEmissive}) {
    if (fvf & kFvfMaterialColors) {
      glEnableVertexAttribArray(attr);
      glVertexAttribPointer(attr, 3, GL_FLOAT, GL_FALSE, stride, ptr(at));
      at += 3 * sizeof(float);
    } else {
      glDisableVertexAttribArray(attr);
    }
  }
}

void GlDevice::ComputeTransform() {
  if (transformComputed_ == transformVersion_) return;
  const Matrix wv = Multiply(transforms_[0], transforms_[1]);
  wvp_ = Multiply(wv, transforms_[2]);
  // A row normal times inverse(WV)^T is, for GLSL's column vectors, inverse(WV) times the
  // normal: the row-major inverse sent transposed.
  float inv[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // A singular matrix, such as a world scale of zero on one axis, leaves the identity set above,
  // so the normals stay finite.
  Inverse3(wv, inv);
  std::memcpy(normalMatrix_, inv, sizeof inv);
  transformComputed_ = transformVersion_;
}

void GlDevice::ComputeLight() {
  if (lightComputed_ == lightVersion_) return;
  const Matrix& v = transforms_[1];
  const Vec3 d = light_.direction;
  // Rotates the direction by the view's upper 3x3 alone. The translation row is left out because a
  // direction has no position.
  const float lx = d.x * v.m[0][0] + d.y * v.m[1][0] + d.z * v.m[2][0];
  const float ly = d.x * v.m[0][1] + d.y * v.m[1][1] + d.z * v.m[2][1];
  const float lz = d.x * v.m[0][2] + d.y * v.m[1][2] + d.z * v.m[2][2];
  const float len = std::sqrt(lx * lx + ly * ly + lz * lz);
  // Normalised here, once per change. A zero direction stays zero instead of dividing by zero.
  const float s = len > 0 ? 1.0f / len : 0.0f;
  lightDir_[0] = lx * s, lightDir_[1] = ly * s, lightDir_[2] = lz * s;
  float g[4];
  ArgbToFloats(render_[static_cast<size_t>(RenderState::Ambient)], g);
  // A disabled light adds no ambient of its own, while the global ambient state stays. A global
  // 0x00404040 with a light ambient of 0.2 gives 0.451 when the light is on and 0.251 when off.
  // The sums are not clamped here.
  const float la = lightOn_ ? 1.0f : 0.0f;
  ambient_[0] = g[0] + la * light_.ambient.r;
  ambient_[1] = g[1] + la * light_.ambient.g;
  ambient_[2] = g[2] + la * light_.ambient.b;
  ambient_[3] = 1.0f;
  lightComputed_ = lightVersion_;
}

// The context must be current, and `buffer` must already hold its data. The steps are ordered:
// stale bindings are forgotten first, then the layout is set, the program chosen and put in use,
// and its uniforms sent, since those go to the program in use.
bool GlDevice::PrepareDraw(GLuint buffer, uint32_t stride, uintptr_t offset) {
  const uint32_t fvf = fvf_;
  if (VertexStride(fvf) == 0) return false;
  if (stride == 0) stride = VertexStride(fvf);
  const bool rhw = (fvf & kFvfXyzRhw) != 0;
  const bool hasNormal = (fvf & kFvfNormal) != 0;
  const bool hasDiffuse = (fvf & kFvfDiffuse) != 0;

  // The frame's framebuffer is bound at all times but inside Present.
  const bool plain = !tuning_.skipUnchangedState;
  // In this mode nothing remembered is trusted: the framebuffer, bindings, program, uniforms and
  // filters are all given to GL again for each draw.
  if (plain) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    bindingsKnown_ = false;
  }
  if (!bindingsKnown_ || objectsSeen_ != objectChanges_) {
    bindingsKnown_ = true;
    objectsSeen_ = objectChanges_;
    layout_ = {};
    // All bits set stands for unknown. 0 would not do, because it is a real value for the texture:
    // none bound.
    elements_ = texture_ = ~GLuint{0};
  }
  const Layout layout{buffer, fvf, stride, offset};
  if (layout != layout_) {
    layout_ = layout;
    SpecifyLayout(layout);
  }

  // Where the colour comes from: pre-transformed vertices are never lit.
  const bool lit = !rhw && hasNormal && render_[static_cast<size_t>(RenderState::Lighting)] != 0;
  // 1 takes the colour from the lighting, 0 from the vertex's diffuse, 2 from neither. Lighting
  // wins when a lit vertex also has a diffuse colour.
  const int colorSource = lit ? 1 : hasDiffuse ? 0 : 2;
  const int perVertex = (fvf & kFvfMaterialColors) != 0;
  const int flat = render_[static_cast<size_t>(RenderState::ShadeMode)] == kShadeFlat;
  auto* tex = textures_[0];
  const int hasTexture = tex != nullptr;
  const auto& stage = stages_[0];
  auto st = [&](StageState k) { return stage[static_cast<size_t>(k)]; };

  Program* program = nullptr;
  if (tuning_.specializedPrograms) {
    // The key must hold every choice that the generated shaders fix in their source. A choice
    // missing from it would let two different combinations share one program.
    gl::ProgramKey key;
    key.preTransformed = rhw;
    key.colorSource = static_cast<uint8_t>(colorSource);
    key.lightOn = lightOn_;
    key.materialPerVertex = perVertex;
    key.flat = flat;
    key.textured = hasTexture;
    key.colorOp = static_cast<uint8_t>(st(StageState::ColorOp));
    key.colorArg1 = static_cast<uint8_t>(st(StageState::ColorArg1));
    key.colorArg2 = static_cast<uint8_t>(st(StageState::ColorArg2));
    key.alphaOp = static_cast<uint8_t>(st(StageState::AlphaOp));
    key.alphaArg1 = static_cast<uint8_t>(st(StageState::AlphaArg1));
    key.alphaArg2 = static_cast<uint8_t>(st(StageState::AlphaArg2));
    program = Specialized(key);
  }
  if (!program) program = general_.get();
  // Emptying the program's memory and current_ makes the comparisons below all fail, so the same
  // code sends everything.
  if (plain) {
    program->Forget();
    current_ = nullptr;
  }
  UseProgram(program);
  Program& p = *program;
  const Locations& loc = p.loc;

  // A specialised program has these choices built into its source, so they are sent to the general
  // one alone.
  if (p.general) {
    if (p.preTransformed != int(rhw)) glUniform1i(loc.preTransformed, p.preTransformed = rhw);
    if (p.colorSource != colorSource) glUniform1i(loc.colorSource, p.colorSource = colorSource);
    if (p.materialPerVertex != perVertex) glUniform1i(loc.materialPerVertex, p.materialPerVertex = perVertex);
    if (p.flat != flat) glUniform1i(loc.flat, p.flat = flat);
    if (p.hasTexture != hasTexture) glUniform1i(loc.hasTexture, p.hasTexture = hasTexture);
    if (p.stageSeen != stageVersion_) {
      auto op = [&](StageState k) { return static_cast<GLint>(st(k)); };
      glUniform1i(loc.colorOp, op(StageState::ColorOp));
      glUniform1i(loc.colorArg1, op(StageState::ColorArg1));
      glUniform1i(loc.colorArg2, op(StageState::ColorArg2));
      glUniform1i(loc.alphaOp, op(StageState::AlphaOp));
      glUniform1i(loc.alphaArg1, op(StageState::AlphaArg1));
      glUniform1i(loc.alphaArg2, op(StageState::AlphaArg2));
      p.stageSeen = stageVersion_;
    }
  }
  // Pre-transformed vertices use no matrices. The seen version then stays behind, and the program
  // catches up when it next draws untransformed vertices.
  if (!rhw && p.transformSeen != transformVersion_) {
    ComputeTransform();
    // The matrix is sent as it lies in memory. GL reads the rows as columns, which turns our
    // row-vector product into the matrix-times-column form that GLSL uses.
    glUniformMatrix4fv(loc.wvp, 1, GL_FALSE, &wvp_.m[0][0]);
    glUniformMatrix3fv(loc.normalMatrix, 1, GL_TRUE, &normalMatrix_[0][0]);
    p.transformSeen = transformVersion_;
  }
  // Unlit draws skip light and material in the same way: their changes wait until this program
  // next draws something lit.
  if (lit && p.lightSeen != lightVersion_) {
    ComputeLight();
    glUniform3f(loc.lightDir, lightDir_[0], lightDir_[1], lightDir_[2]);
    glUniform1i(loc.lightOn, lightOn_ ? 1 : 0);
    glUniform4f(loc.lightDiffuse, light_.diffuse.r, light_.diffuse.g, light_.diffuse.b, light_.diffuse.a);
    glUniform4f(loc.ambient, ambient_[0], ambient_[1], ambient_[2], ambient_[3]);
    p.lightSeen = lightVersion_;
  }
  if (lit && p.materialSeen != materialVersion_) {
    const Material& m = material_;
    glUniform4f(loc.matDiffuse, m.diffuse.r, m.diffuse.g, m.diffuse.b, m.diffuse.a);
    glUniform4f(loc.matAmbient, m.ambient.r, m.ambient.g, m.ambient.b, m.ambient.a);
    glUniform4f(loc.matEmissive, m.emissive.r, m.emissive.g, m.emissive.b, m.emissive.a);
    p.materialSeen = materialVersion_;
  }

  const GLuint textureId = tex ? tex->Id() : 0;
  if (texture_ != textureId) glBindTexture(GL_TEXTURE_2D, texture_ = textureId);
  if (plain || samplerSeen_ != stageVersion_) {
    const bool minLinear = st(StageState::MinFilter) == kFilterLinear;
    const uint32_t mip = st(StageState::MipFilter);
    // The minifying filter joins two states: filtering within a level and choice between levels.
    // Linear with mip point gives GL_LINEAR_MIPMAP_NEAREST; with no mip filter the base level
    // alone is sampled.
    GLint minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
    if (mip == kFilterPoint) minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    if (mip == kFilterLinear) minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, minFilter);
    glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER,
                        st(StageState::MagFilter) == kFilterLinear ? GL_LINEAR : GL_NEAREST);
    samplerSeen_ = stageVersion_;
  }
  return true;
}

void GlDevice::DrawPrimitive(uint32_t startVertex, uint32_t triangleCount) {
  // A draw without a buffer, or of nothing, is skipped silently and not counted. The buffer is
  // also missing when it was deleted or belongs to another device.
  if (!stream_ || triangleCount == 0) return;
  MakeCurrent();
  if (!PrepareDraw(stream_->Id(), streamStride_, 0)) return;
  glDrawArrays(GL_TRIANGLES, startVertex, triangleCount * 3);
  Count(triangleCount);
}

void GlDevice::DrawIndexedPrimitive(uint32_t /*minIndex*/, uint32_t /*vertexCount*/,
                                    uint32_t startIndex, uint32_t triangleCount) {
  if (!stream_ || !indices_ || triangleCount == 0) return;
  // Rejects a draw that would read past the index buffer: from index 30, four triangles need 42
  // indices. The sum is done in 64 bits so that large arguments cannot wrap round and pass.
  if (static_cast<uint64_t>(startIndex) + triangleCount * 3ull > indices_->Count()) return;
  MakeCurrent();
  if (!PrepareDraw(stream_->Id(), streamStride_, 0)) return;
  // Comes after PrepareDraw, which may have reset elements_ to unknown. The binding is kept by the
  // vertex array, so it holds from one draw to the next.
  if (elements_ != indices_->Id()) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, elements_ = indices_->Id());
  glDrawElementsBaseVertex(GL_TRIANGLES, triangleCount * 3, GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(uintptr_t{startIndex} * sizeof(uint16_t)),
                           static_cast<GLint>(baseVertex_));
  Count(triangleCount);
}

// The vertices are copied into the scratch buffer during the call, so the caller may reuse its
// memory on return. The buffer set with SetStreamSource stays set.
void GlDevice::DrawPrimitiveUP(uint32_t triangleCount, const void* vertices, uint32_t stride) {
  if (!vertices || triangleCount == 0) return;
  if (stride == 0) stride = VertexStride(fvf_);
  if (stride == 0) return;
  MakeCurrent();
  glBindBuffer(GL_ARRAY_BUFFER, scratch_);
  // The buffer keeps its name when its store is replaced, so a run of such draws in one format and
  // stride reuses the attribute layout. Two triangles at a stride of 28 upload 168 bytes.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr{stride} * triangleCount * 3, vertices, GL_STREAM_DRAW);
  if (!PrepareDraw(scratch_, stride, 0)) return;
  glDrawArrays(GL_TRIANGLES, 0, triangleCount * 3);
  Count(triangleCount);
}

void GlDevice::Clear(uint32_t argb, float depth) {
  MakeCurrent();
  float c[4];
  ArgbToFloats(argb, c);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glClearColor(c[0], c[1], c[2], c[3]);
  glClearDepth(depth);
  // The depth mask also governs glClear: with depth writes off, the depth buffer would keep its
  // old values. The mask is therefore opened for the clear and then set back to the stored state.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDepthMask(render_[static_cast<size_t>(RenderState::ZWriteEnable)] ? GL_TRUE : GL_FALSE);
}

void GlDevice::Present() {
  MakeCurrent();
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // A window without area gets no copy, but the buffers are still swapped. Otherwise the frame
  // fills the window whatever its shape: at 1600x900 it is stretched by 2 across and 1.5 down.
  if (w > 0 && h > 0) {
    // The frame's row 0 is the screen's top: turn it over on the way into the window.
    glBlitFramebuffer(0, 0, kFrameWidth, kFrameHeight, 0, h, w, 0, GL_COLOR_BUFFER_BIT,
                      w == kFrameWidth && h == kFrameHeight ? GL_NEAREST : GL_LINEAR);
  }
  SDL_GL_SwapWindow(window_);
  // Needed because draws that skip unchanged state do not bind the framebuffer themselves, and
  // would otherwise go into the window.
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
}

// Returns 800 x 600 x 4 = 1,920,000 bytes, tightly packed. Reading waits until GL has finished the
// draws issued so far, so it is costly within a frame.
std::vector<uint8_t> GlDevice::ReadFrame() {
  MakeCurrent();
  // The frame is stored top row first already.
  std::vector<uint8_t> rows(size_t{kFrameWidth} * kFrameHeight * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kFrameWidth, kFrameHeight, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  return rows;
}

}  // namespace

std::unique_ptr<GfxDevice> GfxDevice::Create(Window& window, std::string* error) {
  auto* sdlWindow = static_cast<SDL_Window*>(window.NativeHandle());
  auto context = static_cast<SDL_GLContext>(window.GlContext());
  if (!sdlWindow || !context) {
    if (error) *error = "The window has no OpenGL context.";
    return nullptr;
  }
  // Comes before the version query, which asks the current context.
  if (SDL_GL_MakeCurrent(sdlWindow, context) != 0) {
    if (error) *error = std::string("The OpenGL context could not be made current: ") + SDL_GetError();
    return nullptr;
  }
  const int version = epoxy_gl_version();
  // The version is ten times the major number plus the minor, so 3.3 is 33, and a context that
  // offers 31 is reported as 3.1. OpenGL ES is refused whatever its version.
  if (epoxy_is_desktop_gl() == 0 || version < 33) {
    if (error) {
      *error = "OpenGL 3.3 is not available (the context offers " + std::to_string(version / 10) +
               "." + std::to_string(version % 10) + ").";
    }
    return nullptr;
  }
  auto device = std::make_unique<GlDevice>(sdlWindow, context);
  // On failure the unique_ptr destroys the device, which deletes whatever Init had made by then;
  // the reason is already in *error.
  if (!device->Init(error)) return nullptr;
  return device;
}

}  // namespace plat
