// The graphics device of the game: the fixed-function subset the game draws with, over
// OpenGL 3.3 core. Everything draws into an 800x600 frame; Present shows it in the window
// (stretched when the window was resized) and a test can read the frame back.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace plat {

class Window;

// Render states and their values.
enum class RenderState {
  ZEnable,           // 0/1
  ZWriteEnable,      // 0/1
  CullMode,          // CullMode
  Lighting,          // 0/1
  ShadeMode,         // ShadeMode
  AlphaBlendEnable,  // 0/1
  SrcBlend,          // Blend
  DestBlend,         // Blend
  FillMode,          // FillMode
  AlphaTestEnable,   // 0/1
  Ambient,           // packed ARGB of the global ambient light, 0 by default
  Count
};
enum CullMode : uint32_t { kCullNone = 1, kCullCW = 2, kCullCCW = 3 };
enum ShadeMode : uint32_t { kShadeFlat = 1, kShadeGouraud = 2 };
enum FillMode : uint32_t { kFillPoint = 1, kFillWireframe = 2, kFillSolid = 3 };
enum Blend : uint32_t {
  kBlendZero = 1, kBlendOne = 2, kBlendSrcColor = 3, kBlendInvSrcColor = 4,
  kBlendSrcAlpha = 5, kBlendInvSrcAlpha = 6, kBlendDestAlpha = 7, kBlendInvDestAlpha = 8,
  kBlendDestColor = 9, kBlendInvDestColor = 10
};

// Texture-stage states (stage 0 is the one the game uses).
enum class StageState { ColorOp, ColorArg1, ColorArg2, AlphaOp, AlphaArg1, AlphaArg2,
                        MinFilter, MagFilter, MipFilter, Count };
enum TextureOp : uint32_t { kOpDisable = 1, kOpSelectArg1 = 2, kOpSelectArg2 = 3, kOpModulate = 4 };
enum TextureArg : uint32_t { kArgDiffuse = 0, kArgCurrent = 1, kArgTexture = 2 };
enum TextureFilter : uint32_t { kFilterNone = 0, kFilterPoint = 1, kFilterLinear = 2 };

enum class TransformKind { World, View, Projection };

// Texture stages a device keeps states for, and the states a device starts with (stage 0
// modulates the texture colour and selects its alpha; the stages above it are off).
constexpr uint32_t kTextureStages = 8;
uint32_t InitialRenderState(RenderState state);
uint32_t InitialStageState(uint32_t stage, StageState state);

// Vertex formats: bit flags combined as the game's three formats use them.
enum VertexFormat : uint32_t {
  kFvfXyz = 0x002, kFvfXyzRhw = 0x004, kFvfNormal = 0x010, kFvfDiffuse = 0x040, kFvfTex1 = 0x100,
  // Our own: the lit colours of a material (diffuse, which is also the ambient one, and
  // emissive) carried per vertex after the texture coordinates, in place of the material's.
  kFvfMaterialColors = 0x10000
};
constexpr uint32_t kFvfModel = kFvfXyz | kFvfNormal | kFvfTex1;        // 0x112
constexpr uint32_t kFvfWorldQuad = kFvfXyz | kFvfDiffuse | kFvfTex1;   // 0x142
constexpr uint32_t kFvfScreenQuad = kFvfXyzRhw | kFvfDiffuse | kFvfTex1;  // 0x144
// A model whose subsets differ only in their materials' colours, drawn in one call.
constexpr uint32_t kFvfModelColored = kFvfModel | kFvfMaterialColors;
// Bytes of one vertex of a format (0 for a format the device does not draw).
uint32_t VertexStride(uint32_t fvf);

struct VertexModel { float x, y, z, nx, ny, nz, u, v; };
struct VertexWorldQuad { float x, y, z; uint32_t diffuse; float u, v; };
struct VertexScreenQuad { float x, y, z, rhw; uint32_t diffuse; float u, v; };
// Lit with these colours and the material's alpha; the material's own colours are not used.
struct VertexModelColored {
  float x, y, z, nx, ny, nz, u, v;
  float diffuseR, diffuseG, diffuseB, emissiveR, emissiveG, emissiveB;
};

struct ColorValue { float r = 0, g = 0, b = 0, a = 0; };

// One directional light.
struct Light {
  ColorValue diffuse, specular, ambient;
  Vec3 direction{0, 0, 1};
};

struct Material {
  ColorValue diffuse, ambient, specular, emissive;
  float power = 0;
};

// A 2-D texture of RGBA8 texels with its mip chain.
class Texture {
 public:
  virtual ~Texture() = default;
  virtual uint32_t Width() const = 0;
  virtual uint32_t Height() const = 0;
  virtual uint32_t Levels() const = 0;
  // Replaces one mip level from tightly packed rows of R, G, B, A bytes, top row first.
  virtual bool Upload(uint32_t level, const uint8_t* rgba) = 0;
};

class VertexBuffer {
 public:
  virtual ~VertexBuffer() = default;
  virtual uint32_t Size() const = 0;    // bytes
  virtual uint32_t Format() const = 0;  // FVF
  virtual void* Lock() = 0;             // the whole buffer, to fill
  virtual void Unlock() = 0;
};

class IndexBuffer {
 public:
  virtual ~IndexBuffer() = default;
  virtual uint32_t Count() const = 0;  // 16-bit indices
  virtual uint16_t* Lock() = 0;
  virtual void Unlock() = 0;
};

class GfxDevice {
 public:
  virtual ~GfxDevice() = default;

  // Makes the device on the window's GL context: an 800x600 frame with a 24-bit depth buffer.
  // On failure returns null and puts a reason into *error. Devices on other windows may live
  // beside it; each keeps its objects and states in its own context, whichever is current.
  // Objects that outlive their device are empty (their names went with it).
  static std::unique_ptr<GfxDevice> Create(Window& window, std::string* error);

  virtual void SetRenderState(RenderState state, uint32_t value) = 0;
  virtual uint32_t GetRenderState(RenderState state) const = 0;
  virtual void SetStageState(uint32_t stage, StageState state, uint32_t value) = 0;
  virtual uint32_t GetStageState(uint32_t stage, StageState state) const = 0;

  // State blocks: between Begin and End, the render and stage states set are recorded
  // (and not applied); End returns a non-zero token.
  virtual void BeginStateBlock() = 0;
  virtual uint32_t EndStateBlock() = 0;
  virtual void ApplyStateBlock(uint32_t token) = 0;
  virtual void DeleteStateBlock(uint32_t token) = 0;

  virtual void SetTransform(TransformKind kind, const Matrix& m) = 0;
  virtual Matrix GetTransform(TransformKind kind) const = 0;
  virtual void SetLight(uint32_t index, const Light& light) = 0;
  virtual void EnableLight(uint32_t index, bool enable) = 0;
  virtual void SetMaterial(const Material& material) = 0;

  // A texture; levels 0 gives the full mip chain. Null when the size is 0 or too large.
  virtual std::unique_ptr<Texture> CreateTexture(uint32_t width, uint32_t height, uint32_t levels) = 0;
  // The texture of a stage (null for none). The device does not own it: a texture, vertex
  // buffer or index buffer deleted while set is no longer set, and one made by another
  // device is not set at all.
  virtual void SetTexture(uint32_t stage, Texture* texture) = 0;
  virtual Texture* GetTexture(uint32_t stage) const = 0;

  virtual std::unique_ptr<VertexBuffer> CreateVertexBuffer(uint32_t bytes, uint32_t fvf) = 0;
  virtual std::unique_ptr<IndexBuffer> CreateIndexBuffer(uint32_t count) = 0;
  virtual void SetVertexFormat(uint32_t fvf) = 0;
  virtual void SetStreamSource(VertexBuffer* buffer, uint32_t stride) = 0;
  virtual void SetIndices(IndexBuffer* buffer, uint32_t baseVertex) = 0;
  // Triangle lists from the stream source (and the index buffer).
  virtual void DrawPrimitive(uint32_t startVertex, uint32_t triangleCount) = 0;
  virtual void DrawIndexedPrimitive(uint32_t minIndex, uint32_t vertexCount, uint32_t startIndex,
                                    uint32_t triangleCount) = 0;
  // Triangle list from caller memory in the current vertex format.
  virtual void DrawPrimitiveUP(uint32_t triangleCount, const void* vertices, uint32_t stride) = 0;

  // Clears the whole frame to a packed ARGB colour and the depth buffer to a value.
  virtual void Clear(uint32_t argb, float depth) = 0;
  virtual void BeginScene() = 0;
  virtual void EndScene() = 0;
  // Shows the frame in the window.
  virtual void Present() = 0;

  // How the device feeds the driver. The defaults are what the game runs with; benchmarks
  // and tests compare them with the plain ways (every state sent again at every draw).
  struct DrawTuning {
    bool skipUnchangedState = true;  // bind and send at a draw only what changed since the last
    // Hands the draws submitted so far to the driver every this many draws (0: at Present
    // only), so that a threaded rasteriser starts on a frame while the rest is submitted.
    // Each flush costs the rasteriser a pass over the frame's tiles: a flush every few dozen
    // draws is slower than none; one or two a frame of the heaviest battle (about 150 draws)
    // gain a little.
    uint32_t flushEveryDraws = 128;
    // Each draw with the program made for its combination of states (made at the first draw
    // of the combination, kept for the device's life), else with the one general program.
    bool specializedPrograms = true;
  };
  virtual void SetDrawTuning(const DrawTuning& /*tuning*/) {}
  virtual DrawTuning GetDrawTuning() const { return {}; }

  // Draw calls and triangles handed to the driver since the last BeginScene (zero for a
  // device that draws nothing itself).
  struct DrawCounts {
    uint32_t draws = 0, triangles = 0;
  };
  virtual DrawCounts FrameDrawCounts() const { return {}; }
  // The specialised programs the device has made so far.
  virtual uint32_t ProgramCount() const { return 0; }

  // The frame as 800x600 rows of R, G, B, A bytes, top row first.
  virtual std::vector<uint8_t> ReadFrame() = 0;
  virtual uint32_t FrameWidth() const = 0;
  virtual uint32_t FrameHeight() const = 0;
};

}  // namespace plat
