// A graphics device that draws nothing: it keeps the states, the buffers and the textures,
// and records each draw with the vertices and states it was made with.
#pragma once
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/GfxDevice.h"

namespace testdev {

// Texels stay in memory: each level's bytes sit in data, empty until that level is first uploaded,
// so a test can compare them directly.
class FakeTexture : public plat::Texture {
 public:
  FakeTexture(uint32_t w, uint32_t h, uint32_t levels) : data(levels), w_(w), h_(h), levels_(levels) {}
  uint32_t Width() const override { return w_; }
  uint32_t Height() const override { return h_; }
  uint32_t Levels() const override { return levels_; }
  // Copies the level's texels, so the caller may free rgba afterwards. Each side halves per level
  // but stops at 1: for an 8 x 2 texture, level 2 is 2 x 1 texels, so 8 bytes are read. A level
  // past the last returns false and changes nothing.
  bool Upload(uint32_t level, const uint8_t* rgba) override {
    if (level >= levels_) return false;
    const size_t n = static_cast<size_t>(std::max(1u, w_ >> level)) * std::max(1u, h_ >> level) * 4;
    data[level].assign(rgba, rgba + n);
    return true;
  }
  std::vector<std::vector<uint8_t>> data;

 private:
  uint32_t w_, h_, levels_;
};

// Lock hands out the storage itself, so writes count at once and Unlock has nothing to copy. The
// pointer stays good as long as data is not resized.
class FakeVertexBuffer : public plat::VertexBuffer {
 public:
  FakeVertexBuffer(uint32_t bytes, uint32_t fvf) : data(bytes), bytes_(bytes), fvf_(fvf) {}
  uint32_t Size() const override { return bytes_; }
  uint32_t Format() const override { return fvf_; }
  void* Lock() override { return data.data(); }
  void Unlock() override {}
  std::vector<uint8_t> data;

 private:
  uint32_t bytes_, fvf_;
};

class FakeIndexBuffer : public plat::IndexBuffer {
 public:
  explicit FakeIndexBuffer(uint32_t count) : data(count) {}
  uint32_t Count() const override { return static_cast<uint32_t>(data.size()); }
  uint16_t* Lock() override { return data.data(); }
  void Unlock() override {}
  std::vector<uint16_t> data;
};

// A snapshot of one indexed draw. Vertices and indices are copies, so refilling a buffer later
// leaves earlier records intact; texture is a borrowed pointer and does not keep its texture
// alive.
struct Draw {
  uint32_t fvf = 0;
  plat::Texture* texture = nullptr;
  uint32_t zEnable = 0, lighting = 0, minFilter = 0, magFilter = 0;
  uint32_t stride = 0;
  std::vector<uint8_t> vertices;  // the stream's bytes at the draw
  std::vector<uint16_t> indices;
  uint32_t vertexCount = 0, triangles = 0;
  plat::Matrix world;
};

class FakeDevice : public plat::GfxDevice {
 public:
  // The arrays have no initial values of their own, so they are filled before two render states
  // are switched on.
  FakeDevice() {
    render_.fill(0);
    render_[static_cast<int>(plat::RenderState::ZEnable)] = 1;
    render_[static_cast<int>(plat::RenderState::Lighting)] = 1;
    stage_.fill(0);
  }
  void SetRenderState(plat::RenderState s, uint32_t v) override { render_[static_cast<int>(s)] = v; }
  uint32_t GetRenderState(plat::RenderState s) const override { return render_[static_cast<int>(s)]; }
  // The stage number is dropped: all stages share one set of values, and the last write wins.
  void SetStageState(uint32_t, plat::StageState s, uint32_t v) override { stage_[static_cast<int>(s)] = v; }
  uint32_t GetStageState(uint32_t, plat::StageState s) const override { return stage_[static_cast<int>(s)]; }
  // State blocks are not modelled. States set between begin and end take effect immediately, every
  // block gets token 1, and applying one changes nothing.
  void BeginStateBlock() override {}
  uint32_t EndStateBlock() override { return 1; }
  void ApplyStateBlock(uint32_t) override {}
  void DeleteStateBlock(uint32_t) override {}
  void SetTransform(plat::TransformKind k, const plat::Matrix& m) override { transforms_[static_cast<int>(k)] = m; }
  plat::Matrix GetTransform(plat::TransformKind k) const override { return transforms_[static_cast<int>(k)]; }
  void SetLight(uint32_t, const plat::Light&) override {}
  void EnableLight(uint32_t, bool) override {}
  void SetMaterial(const plat::Material&) override {}
  std::unique_ptr<plat::Texture> CreateTexture(uint32_t w, uint32_t h, uint32_t levels) override {
    if (w == 0 || h == 0) return nullptr;
    // Length of the full mip chain: one level plus one for each halving of the longer side. For 8
    // x 2, s goes 8, 4, 2 and full ends at 4. A request for 0 levels gets the full chain, and a
    // larger request is cut to it.
    uint32_t full = 1;
    for (uint32_t s = std::max(w, h); s > 1; s /= 2) ++full;
    ++texturesCreated;
    return std::make_unique<FakeTexture>(w, h, levels == 0 ? full : std::min(levels, full));
  }
  void SetTexture(uint32_t, plat::Texture* t) override { texture_ = t; }
  plat::Texture* GetTexture(uint32_t) const override { return texture_; }
  std::unique_ptr<plat::VertexBuffer> CreateVertexBuffer(uint32_t bytes, uint32_t fvf) override {
    return std::make_unique<FakeVertexBuffer>(bytes, fvf);
  }
  std::unique_ptr<plat::IndexBuffer> CreateIndexBuffer(uint32_t count) override {
    return std::make_unique<FakeIndexBuffer>(count);
  }
  void SetVertexFormat(uint32_t fvf) override { fvf_ = fvf; }
  void SetStreamSource(plat::VertexBuffer* b, uint32_t stride) override {
    // The cast needs a buffer made by this device. The pointer is borrowed, so the buffer must
    // outlive the draws that use it.
    stream_ = static_cast<FakeVertexBuffer*>(b);
    stride_ = stride;
  }
  void SetIndices(plat::IndexBuffer* b, uint32_t) override { indices_ = static_cast<FakeIndexBuffer*>(b); }
  // Adds nothing to draws; only DrawIndexedPrimitive does.
  void DrawPrimitive(uint32_t, uint32_t) override {}
  // Copies the whole bound buffers, not just the range drawn. The first index arguments and the
  // base vertex from SetIndices are not kept.
  void DrawIndexedPrimitive(uint32_t, uint32_t vertexCount, uint32_t, uint32_t triangles) override {
    Draw d;
    d.fvf = fvf_;
    d.texture = texture_;
    d.zEnable = GetRenderState(plat::RenderState::ZEnable);
    d.lighting = GetRenderState(plat::RenderState::Lighting);
    d.minFilter = GetStageState(0, plat::StageState::MinFilter);
    d.magFilter = GetStageState(0, plat::StageState::MagFilter);
    d.stride = stride_;
    if (stream_) d.vertices = stream_->data;
    if (indices_) d.indices = indices_->data;
    d.vertexCount = vertexCount;
    d.triangles = triangles;
    // Slot 0 is the transform whose kind has the value 0.
    d.world = transforms_[0];
    draws.push_back(std::move(d));
  }
  void DrawPrimitiveUP(uint32_t, const void*, uint32_t) override {}
  void Clear(uint32_t, float) override {}
  void BeginScene() override {}
  void EndScene() override {}
  void Present() override {}
  std::vector<uint8_t> ReadFrame() override { return {}; }
  uint32_t FrameWidth() const override { return 800; }
  uint32_t FrameHeight() const override { return 600; }

  // Grows over the device's whole life, since BeginScene does not empty it; a test that wants one
  // frame clears it first.
  std::vector<Draw> draws;
  int texturesCreated = 0;

 private:
  std::array<uint32_t, static_cast<int>(plat::RenderState::Count)> render_;
  std::array<uint32_t, static_cast<int>(plat::StageState::Count)> stage_;
  plat::Matrix transforms_[3];
  plat::Texture* texture_ = nullptr;
  uint32_t fvf_ = 0, stride_ = 0;
  FakeVertexBuffer* stream_ = nullptr;
  FakeIndexBuffer* indices_ = nullptr;
};

// Steps by sizeof(Vertex), not by the recorded stride, so the type must match the buffer's layout.
// Nothing checks i: the vertex must lie wholly inside d.vertices. With a 24-byte type, i = 2 reads
// bytes 48 to 71.
template <typename Vertex>
Vertex VertexAt(const Draw& d, int i) {
  Vertex v;
  std::memcpy(&v, d.vertices.data() + i * sizeof(Vertex), sizeof(Vertex));
  return v;
}

}  // namespace testdev
