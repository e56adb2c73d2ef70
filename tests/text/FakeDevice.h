// A graphics device that draws nothing: it keeps the states, the textures it made and every
// screen-quad vertex it was asked to draw, so tests can look at what text drawing did.
#pragma once
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/GfxDevice.h"

// Keeps the uploaded pixels in ordinary memory. The upload counter belongs to the device that made
// the texture and is reached through a raw pointer, so that device has to be alive whenever Upload
// runs.
class FakeTexture : public plat::Texture {
 public:
  FakeTexture(uint32_t w, uint32_t h, uint32_t levels, int* uploads)
      : w_(w), h_(h), levels_(levels), uploads_(uploads) {}
  uint32_t Width() const override { return w_; }
  uint32_t Height() const override { return h_; }
  uint32_t Levels() const override { return levels_; }
  // The level argument is ignored: each call replaces texels with a copy sized for the full width
  // and height, so a 4x4 texture reads 64 bytes from rgba.
  bool Upload(uint32_t, const uint8_t* rgba) override {
    ++*uploads_;
    texels.assign(rgba, rgba + static_cast<size_t>(w_) * h_ * 4);
    return true;
  }
  std::vector<uint8_t> texels;

 private:
  uint32_t w_, h_, levels_;
  int* uploads_;
};

// State setters write into maps that the getters read back, while DrawPrimitiveUP copies the
// states in force at that moment. The copy matters because a caller may restore its states right
// after drawing, and the maps alone would then no longer show what the draw used.
class FakeDevice : public plat::GfxDevice {
 public:
  FakeDevice() {
    // The defaults of the game's 3-D state: depth test on, blending on, culling, linear filters.
    render[plat::RenderState::ZEnable] = 1;
    render[plat::RenderState::AlphaBlendEnable] = 1;
    render[plat::RenderState::SrcBlend] = plat::kBlendSrcAlpha;
    render[plat::RenderState::DestBlend] = plat::kBlendInvSrcAlpha;
    render[plat::RenderState::CullMode] = plat::kCullCCW;
    render[plat::RenderState::Lighting] = 1;
    // AlphaOp gets no starting value, so it reads as 0 until it is set.
    stage[plat::StageState::ColorOp] = plat::kOpModulate;
    stage[plat::StageState::MinFilter] = plat::kFilterLinear;
    stage[plat::StageState::MagFilter] = plat::kFilterLinear;
    stage[plat::StageState::MipFilter] = plat::kFilterLinear;
  }

  void SetRenderState(plat::RenderState s, uint32_t v) override { render[s] = v; }
  // Looks the state up with find because operator[] would insert and cannot be used in a const
  // method; a state never set reads as 0.
  uint32_t GetRenderState(plat::RenderState s) const override {
    auto it = render.find(s);
    return it == render.end() ? 0 : it->second;
  }
  // The stage index is dropped, so all stages share one set of values and a write to stage 1 also
  // changes what stage 0 reports.
  void SetStageState(uint32_t, plat::StageState s, uint32_t v) override { stage[s] = v; }
  uint32_t GetStageState(uint32_t, plat::StageState s) const override {
    auto it = stage.find(s);
    return it == stage.end() ? 0 : it->second;
  }
  void BeginStateBlock() override {}
  uint32_t EndStateBlock() override { return 1; }
  // Applying a block changes nothing here; only values passed to SetRenderState and SetStageState
  // show up in the maps.
  void ApplyStateBlock(uint32_t) override {}
  void DeleteStateBlock(uint32_t) override {}
  void SetTransform(plat::TransformKind, const plat::Matrix&) override {}
  plat::Matrix GetTransform(plat::TransformKind) const override { return {}; }
  void SetLight(uint32_t, const plat::Light&) override {}
  void EnableLight(uint32_t, bool) override {}
  void SetMaterial(const plat::Material&) override {}
  std::unique_ptr<plat::Texture> CreateTexture(uint32_t w, uint32_t h, uint32_t levels) override {
    ++texturesCreated;
    auto t = std::make_unique<FakeTexture>(w, h, levels, &uploads);
    // Taken before ownership passes to the caller, so lastTexture is valid only while the caller
    // keeps the returned texture.
    lastTexture = t.get();
    return t;
  }
  void SetTexture(uint32_t, plat::Texture* t) override { texture = t; }
  plat::Texture* GetTexture(uint32_t) const override { return texture; }
  std::unique_ptr<plat::VertexBuffer> CreateVertexBuffer(uint32_t, uint32_t) override { return nullptr; }
  std::unique_ptr<plat::IndexBuffer> CreateIndexBuffer(uint32_t) override { return nullptr; }
  void SetVertexFormat(uint32_t fvf) override { format = fvf; }
  void SetStreamSource(plat::VertexBuffer*, uint32_t) override {}
  void SetIndices(plat::IndexBuffer*, uint32_t) override {}
  void DrawPrimitive(uint32_t, uint32_t) override {}
  void DrawIndexedPrimitive(uint32_t, uint32_t, uint32_t, uint32_t) override {}
  // The draw fields describe the latest call only, while vertices grows over all calls: two quads
  // of two triangles each append 12 entries.
  void DrawPrimitiveUP(uint32_t triangles, const void* data, uint32_t stride) override {
    ++draws;
    drawFormat = format;
    drawStride = stride;
    drawTexture = texture;
    drawZEnable = render[plat::RenderState::ZEnable];
    drawBlend = render[plat::RenderState::AlphaBlendEnable];
    drawColorOp = stage[plat::StageState::ColorOp];
    drawAlphaOp = stage[plat::StageState::AlphaOp];
    const size_t count = static_cast<size_t>(triangles) * 3;
    // The data is read as VertexScreenQuad whatever format and stride say; both are merely
    // recorded for the test to check.
    const auto* v = static_cast<const plat::VertexScreenQuad*>(data);
    vertices.insert(vertices.end(), v, v + count);
  }
  void Clear(uint32_t, float) override {}
  void BeginScene() override {}
  void EndScene() override {}
  void Present() override {}
  std::vector<uint8_t> ReadFrame() override { return {}; }
  uint32_t FrameWidth() const override { return 800; }
  uint32_t FrameHeight() const override { return 600; }

  std::map<plat::RenderState, uint32_t> render;
  std::map<plat::StageState, uint32_t> stage;
  plat::Texture* texture = nullptr;
  FakeTexture* lastTexture = nullptr;
  uint32_t format = 0;
  int texturesCreated = 0, uploads = 0, draws = 0;
  uint32_t drawFormat = 0, drawStride = 0, drawZEnable = 0, drawBlend = 0, drawColorOp = 0,
           drawAlphaOp = 0;
  // Not owned, and it may outlive the texture it points to, so check that the texture still exists
  // before dereferencing it.
  plat::Texture* drawTexture = nullptr;
  std::vector<plat::VertexScreenQuad> vertices;
};
