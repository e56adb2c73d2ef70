// A device that draws nothing and records what the models hand it.
#pragma once
#include <cstring>
#include <memory>
#include <vector>

#include "platform/GfxDevice.h"

// Stands in for a graphics device without touching a GPU: vertex and index buffers are plain
// memory, and the frame, light and state block calls do nothing. The setters for material, texture
// and world matrix keep the latest value, and DrawIndexedPrimitive copies those values into draws,
// so code under test must set them before it draws. Render states go both into an array, read back
// by GetRenderState, and into stateLog, which keeps the order of the calls.
class FakeTexture : public plat::Texture {
 public:
  uint32_t Width() const override { return 1; }
  uint32_t Height() const override { return 1; }
  uint32_t Levels() const override { return 1; }
  bool Upload(uint32_t, const uint8_t*) override { return true; }
};

class FakeDevice : public plat::GfxDevice {
 public:
  struct Draw {
    plat::Material material;
    plat::Texture* texture;
    plat::Matrix world;
    uint32_t startIndex, triangles;
  };
  std::vector<Draw> draws;
  uint32_t states[int(plat::RenderState::Count)] = {};
  std::vector<std::pair<plat::RenderState, uint32_t>> stateLog;

  void SetRenderState(plat::RenderState s, uint32_t v) override {
    // The state's number is the index, so it must be below RenderState::Count. Entries start at 0,
    // and a state reads as 0 until it is set.
    states[int(s)] = v;
    stateLog.push_back({s, v});
  }
  uint32_t GetRenderState(plat::RenderState s) const override { return states[int(s)]; }
  void SetStageState(uint32_t, plat::StageState, uint32_t) override {}
  uint32_t GetStageState(uint32_t, plat::StageState) const override { return 0; }
  void BeginStateBlock() override {}
  uint32_t EndStateBlock() override { return 1; }
  void ApplyStateBlock(uint32_t) override {}
  void DeleteStateBlock(uint32_t) override {}
  void SetTransform(plat::TransformKind k, const plat::Matrix& m) override {
    // The world matrix is kept because a recorded draw carries it; view and projection are
    // dropped.
    if (k == plat::TransformKind::World) world_ = m;
  }
  plat::Matrix GetTransform(plat::TransformKind) const override { return world_; }
  void SetLight(uint32_t, const plat::Light&) override {}
  void EnableLight(uint32_t, bool) override {}
  void SetMaterial(const plat::Material& m) override { material_ = m; }
  std::unique_ptr<plat::Texture> CreateTexture(uint32_t, uint32_t, uint32_t) override {
    return std::make_unique<FakeTexture>();
  }
  // The stage is ignored, so the latest call wins whichever stage it names. The pointer is
  // borrowed, not owned.
  void SetTexture(uint32_t, plat::Texture* t) override { texture_ = t; }
  plat::Texture* GetTexture(uint32_t) const override { return texture_; }

  class Buffer : public plat::VertexBuffer {
   public:
    Buffer(uint32_t bytes, uint32_t fvf) : data(bytes), fvf(fvf) {}
    uint32_t Size() const override { return uint32_t(data.size()); }
    uint32_t Format() const override { return fvf; }
    // The class does not resize the vector after construction, so this pointer stays good for the
    // buffer's lifetime, after Unlock too.
    void* Lock() override { return data.data(); }
    void Unlock() override {}
    std::vector<uint8_t> data;
    uint32_t fvf;
  };
  class Indices : public plat::IndexBuffer {
   public:
    explicit Indices(uint32_t n) : data(n) {}
    uint32_t Count() const override { return uint32_t(data.size()); }
    uint16_t* Lock() override { return data.data(); }
    void Unlock() override {}
    std::vector<uint16_t> data;
  };
  std::unique_ptr<plat::VertexBuffer> CreateVertexBuffer(uint32_t bytes, uint32_t fvf) override {
    return std::make_unique<Buffer>(bytes, fvf);
  }
  std::unique_ptr<plat::IndexBuffer> CreateIndexBuffer(uint32_t count) override {
    return std::make_unique<Indices>(count);
  }
  void SetVertexFormat(uint32_t fvf) override { format = fvf; }
  void SetStreamSource(plat::VertexBuffer*, uint32_t) override {}
  void SetIndices(plat::IndexBuffer*, uint32_t) override {}
  void DrawPrimitive(uint32_t, uint32_t) override {}
  void DrawIndexedPrimitive(uint32_t, uint32_t, uint32_t startIndex, uint32_t triangles) override {
    // Material and matrix are copied, so later setters leave earlier draws unchanged. The texture
    // stays a raw pointer and must still exist if a test reads through it.
    draws.push_back({material_, texture_, world_, startIndex, triangles});
  }
  void DrawPrimitiveUP(uint32_t, const void*, uint32_t) override {}
  void Clear(uint32_t, float) override {}
  void BeginScene() override {}
  void EndScene() override {}
  void Present() override {}
  std::vector<uint8_t> ReadFrame() override { return {}; }
  uint32_t FrameWidth() const override { return 800; }
  uint32_t FrameHeight() const override { return 600; }

  uint32_t format = 0;

 private:
  plat::Matrix world_;
  plat::Material material_;
  plat::Texture* texture_ = nullptr;
};
