// The one graphics device of the tests that records what is drawn.
//
// It keeps every render and stage state, transform, light and material as the code under
// test sets them (state blocks included, recorded and applied as the real device does) and
// records each draw with what was bound at that moment: the texture and the name it is known
// by, the vertices (and indices), the world, view and projection matrices, the material and
// the stage-0 and render states. So a test says what is drawn, where and in which order.
//
//   testdev::RecordingDevice device;        // alone: draws nothing, frames read back empty
//   quad.Render();
//   const testdev::Draw& d = device.draws.at(0);
//   d.textureName                 // "Title1.tga": the texture cache's name (or a model
//                                 //   material's file name); "" for none or a font's atlas
//   d.meshName                    // the model file whose mesh buffers were drawn
//   d.ScreenRect()                // the box a screen quad or text covers, in window pixels
//   d.Vertex<plat::VertexScreenQuad>(0).diffuse, d.world, d.Render(plat::RenderState::ZEnable)
//   device.DrawsOf("Title1.tga")  // the draws of one texture, in order
//
// Made over a real device, `RecordingDevice(std::move(realDevice))`, it forwards every call
// to it as well, so one test reads both the recorded draws and the real frame (ReadFrame).
// The game object takes it through CD3D8Application::wrapDevice (see SceneTestUtil.h).
//
// `draws` holds the draws since the last BeginScene (each BeginScene starts a new list and
// counts a frame; keepAllFrames keeps them all), or all of them for code that draws without
// BeginScene. Textures and buffers handed to it must be its own (made by it, or a
// RecordedTexture a test makes itself).
#pragma once
#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/ExplosionEffect.h"
#include "engine/Model.h"
#include "engine/TextureCache.h"
#include "platform/GfxDevice.h"

namespace testdev {

using RenderStates = std::array<uint32_t, static_cast<size_t>(plat::RenderState::Count)>;
using StageStates = std::array<uint32_t, static_cast<size_t>(plat::StageState::Count)>;

// A texture that keeps what was uploaded to each level (and forwards to the real one).
class RecordedTexture : public plat::Texture {
 public:
  RecordedTexture(uint32_t w, uint32_t h, uint32_t levels, std::unique_ptr<plat::Texture> real = nullptr,
                  int* uploads = nullptr)
      : data(levels), real_(std::move(real)), w_(w), h_(h), levels_(levels), uploads_(uploads) {}
  uint32_t Width() const override { return w_; }
  uint32_t Height() const override { return h_; }
  uint32_t Levels() const override { return levels_; }
  bool Upload(uint32_t level, const uint8_t* rgba) override {
    if (level >= levels_) return false;
    if (uploads_) ++*uploads_;
    const size_t n = size_t{std::max(1u, w_ >> level)} * std::max(1u, h_ >> level) * 4;
    data[level].assign(rgba, rgba + n);
    return real_ ? real_->Upload(level, rgba) : true;
  }
  plat::Texture* Real() const { return real_.get(); }
  // The texels of each level as last uploaded: RGBA rows, top row first.
  std::vector<std::vector<uint8_t>> data;

 private:
  std::unique_ptr<plat::Texture> real_;
  uint32_t w_, h_, levels_;
  int* uploads_;
};

// A vertex buffer kept in memory; Unlock copies it into the real one.
class RecordedVertexBuffer : public plat::VertexBuffer {
 public:
  RecordedVertexBuffer(uint32_t bytes, uint32_t fvf, std::unique_ptr<plat::VertexBuffer> real)
      : data(bytes), real_(std::move(real)), fvf_(fvf) {}
  uint32_t Size() const override { return static_cast<uint32_t>(data.size()); }
  uint32_t Format() const override { return fvf_; }
  void* Lock() override { return data.data(); }
  void Unlock() override {
    if (!real_) return;
    if (void* p = real_->Lock()) std::memcpy(p, data.data(), data.size());
    real_->Unlock();
  }
  plat::VertexBuffer* Real() const { return real_.get(); }
  std::vector<uint8_t> data;

 private:
  std::unique_ptr<plat::VertexBuffer> real_;
  uint32_t fvf_;
};

class RecordedIndexBuffer : public plat::IndexBuffer {
 public:
  RecordedIndexBuffer(uint32_t count, std::unique_ptr<plat::IndexBuffer> real) : data(count), real_(std::move(real)) {}
  uint32_t Count() const override { return static_cast<uint32_t>(data.size()); }
  uint16_t* Lock() override { return data.data(); }
  void Unlock() override {
    if (!real_) return;
    if (uint16_t* p = real_->Lock()) std::memcpy(p, data.data(), data.size() * sizeof(uint16_t));
    real_->Unlock();
  }
  plat::IndexBuffer* Real() const { return real_.get(); }
  std::vector<uint16_t> data;

 private:
  std::unique_ptr<plat::IndexBuffer> real_;
};

// A box in window pixels: left and top inside, right and bottom just outside.
struct ScreenBox {
  float left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const ScreenBox&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const ScreenBox& b) {
  return out << "(" << b.left << ", " << b.top << ")-(" << b.right << ", " << b.bottom << ")";
}

// One draw call as the device saw it.
struct Draw {
  enum class Kind { List, Indexed, UserMemory };
  Kind kind = Kind::List;
  int frame = 0;  // frames begun before it (BeginScene calls)
  uint32_t fvf = 0, stride = 0;
  plat::Texture* texture = nullptr;  // stage 0
  std::string textureName;
  std::string meshName;
  // List and UserMemory: the vertices drawn, in order. Indexed: the whole stream buffer,
  // with the whole index buffer in `indices`.
  std::vector<uint8_t> vertices;
  std::vector<uint16_t> indices;
  uint32_t startVertex = 0, startIndex = 0, vertexCount = 0, triangles = 0;
  plat::Matrix world, view, projection;
  plat::Material material;
  RenderStates render{};
  StageStates stage{};  // of stage 0

  uint32_t Render(plat::RenderState s) const { return render[static_cast<size_t>(s)]; }
  uint32_t Stage(plat::StageState s) const { return stage[static_cast<size_t>(s)]; }
  size_t VertexCount() const { return stride ? vertices.size() / stride : 0; }
  template <typename V>
  V Vertex(size_t i) const {
    V v{};
    if ((i + 1) * sizeof(V) <= vertices.size()) std::memcpy(&v, vertices.data() + i * sizeof(V), sizeof(V));
    return v;
  }
  template <typename V>
  std::vector<V> Vertices() const {
    std::vector<V> out(vertices.size() / sizeof(V));
    if (!out.empty()) std::memcpy(out.data(), vertices.data(), out.size() * sizeof(V));
    return out;
  }
  // The box the pre-transformed vertices cover (screen quads and text), in window pixels;
  // all zero for other formats.
  ScreenBox ScreenRect() const {
    if (fvf != plat::kFvfScreenQuad || vertices.empty()) return {};
    ScreenBox box{1e30f, 1e30f, -1e30f, -1e30f};
    for (const plat::VertexScreenQuad& v : Vertices<plat::VertexScreenQuad>()) {
      box.left = std::min(box.left, v.x), box.top = std::min(box.top, v.y);
      box.right = std::max(box.right, v.x), box.bottom = std::max(box.bottom, v.y);
    }
    return box;
  }
  // The alpha of the first vertex's colour (a quad's alpha).
  int Alpha() const {
    if (fvf == plat::kFvfScreenQuad) return static_cast<int>(Vertex<plat::VertexScreenQuad>(0).diffuse >> 24);
    if (fvf == plat::kFvfWorldQuad) return static_cast<int>(Vertex<plat::VertexWorldQuad>(0).diffuse >> 24);
    return static_cast<int>(material.diffuse.a * 255.0f + 0.5f);
  }
};

class RecordingDevice : public plat::GfxDevice {
 public:
  // Alone: starts in the states every device starts with and draws nothing.
  RecordingDevice() : RecordingDevice(nullptr) {}
  // In front of a real device: forwards every call to it.
  explicit RecordingDevice(std::unique_ptr<plat::GfxDevice> real) : real_(std::move(real)) {
    for (size_t i = 0; i < render.size(); ++i)
      render[i] = real_ ? real_->GetRenderState(static_cast<plat::RenderState>(i))
                        : plat::InitialRenderState(static_cast<plat::RenderState>(i));
    for (uint32_t s = 0; s < plat::kTextureStages; ++s)
      for (size_t i = 0; i < stages[s].size(); ++i)
        stages[s][i] = real_ ? real_->GetStageState(s, static_cast<plat::StageState>(i))
                             : plat::InitialStageState(s, static_cast<plat::StageState>(i));
  }
  plat::GfxDevice* Real() const { return real_.get(); }

  // ---- What was recorded ----
  std::vector<Draw> draws;
  int frames = 0, clears = 0, presents = 0;
  uint32_t lastClearColor = 0;
  int texturesCreated = 0, uploads = 0;
  RenderStates render{};
  std::array<StageStates, plat::kTextureStages> stages{};
  plat::Light light;
  bool lightOn = false;
  plat::Material material;
  // Set to keep the draws of every frame instead of those since the last BeginScene.
  bool keepAllFrames = false;

  std::vector<const Draw*> DrawsOf(const std::string& textureName) const {
    std::vector<const Draw*> out;
    for (const Draw& d : draws)
      if (d.textureName == textureName) out.push_back(&d);
    return out;
  }
  const Draw* FirstDrawOf(const std::string& textureName) const {
    for (const Draw& d : draws)
      if (d.textureName == textureName) return &d;
    return nullptr;
  }
  // Every pre-transformed vertex of every draw, in order (what text and quads put on screen).
  std::vector<plat::VertexScreenQuad> ScreenVertices() const {
    std::vector<plat::VertexScreenQuad> out;
    for (const Draw& d : draws)
      if (d.fvf == plat::kFvfScreenQuad) {
        const auto v = d.Vertices<plat::VertexScreenQuad>();
        out.insert(out.end(), v.begin(), v.end());
      }
    return out;
  }
  uint32_t VertexFormat() const { return fvf_; }

  // ---- GfxDevice ----
  void SetRenderState(plat::RenderState s, uint32_t v) override {
    const size_t i = static_cast<size_t>(s);
    if (i >= render.size()) return;
    if (recordingBlock_) block_.push_back({true, 0, i, v});
    else render[i] = v;
    if (real_) real_->SetRenderState(s, v);
  }
  uint32_t GetRenderState(plat::RenderState s) const override {
    const size_t i = static_cast<size_t>(s);
    return i < render.size() ? render[i] : 0;
  }
  void SetStageState(uint32_t st, plat::StageState s, uint32_t v) override {
    const size_t i = static_cast<size_t>(s);
    if (st >= plat::kTextureStages || i >= stages[st].size()) return;
    if (recordingBlock_) block_.push_back({false, st, i, v});
    else stages[st][i] = v;
    if (real_) real_->SetStageState(st, s, v);
  }
  uint32_t GetStageState(uint32_t st, plat::StageState s) const override {
    const size_t i = static_cast<size_t>(s);
    return st < plat::kTextureStages && i < stages[st].size() ? stages[st][i] : 0;
  }
  void BeginStateBlock() override {
    recordingBlock_ = true;
    block_.clear();
    if (real_) real_->BeginStateBlock();
  }
  uint32_t EndStateBlock() override {
    if (!recordingBlock_) return real_ ? real_->EndStateBlock() : 0;
    recordingBlock_ = false;
    const uint32_t token = real_ ? real_->EndStateBlock() : nextToken_++;
    blocks_[token] = std::move(block_);
    block_.clear();
    return token;
  }
  void ApplyStateBlock(uint32_t token) override {
    auto it = blocks_.find(token);
    if (it != blocks_.end())
      for (const BlockEntry& e : it->second) {
        if (e.render) render[e.state] = e.value;
        else stages[e.stage][e.state] = e.value;
      }
    if (real_) real_->ApplyStateBlock(token);
  }
  void DeleteStateBlock(uint32_t token) override {
    blocks_.erase(token);
    if (real_) real_->DeleteStateBlock(token);
  }
  void SetTransform(plat::TransformKind k, const plat::Matrix& m) override {
    transforms_[static_cast<int>(k)] = m;
    if (real_) real_->SetTransform(k, m);
  }
  plat::Matrix GetTransform(plat::TransformKind k) const override { return transforms_[static_cast<int>(k)]; }
  void SetLight(uint32_t index, const plat::Light& l) override {
    if (index == 0) light = l;
    if (real_) real_->SetLight(index, l);
  }
  void EnableLight(uint32_t index, bool on) override {
    if (index == 0) lightOn = on;
    if (real_) real_->EnableLight(index, on);
  }
  void SetMaterial(const plat::Material& m) override {
    material = m;
    if (real_) real_->SetMaterial(m);
  }
  std::unique_ptr<plat::Texture> CreateTexture(uint32_t w, uint32_t h, uint32_t levels) override {
    std::unique_ptr<plat::Texture> real;
    if (real_) {
      real = real_->CreateTexture(w, h, levels);
      if (!real) return nullptr;
      levels = real->Levels();
    } else {
      if (w == 0 || h == 0 || w > 8192 || h > 8192) return nullptr;
      uint32_t full = 1;
      for (uint32_t s = std::max(w, h); s > 1; s /= 2) ++full;
      levels = levels == 0 ? full : std::min(levels, full);
    }
    ++texturesCreated;
    return std::make_unique<RecordedTexture>(w, h, levels, std::move(real), &uploads);
  }
  void SetTexture(uint32_t st, plat::Texture* t) override {
    if (st < plat::kTextureStages) textures_[st] = t;
    if (real_) real_->SetTexture(st, t ? static_cast<RecordedTexture*>(t)->Real() : nullptr);
  }
  plat::Texture* GetTexture(uint32_t st) const override {
    return st < plat::kTextureStages ? textures_[st] : nullptr;
  }
  std::unique_ptr<plat::VertexBuffer> CreateVertexBuffer(uint32_t bytes, uint32_t fvf) override {
    if (bytes == 0) return nullptr;
    std::unique_ptr<plat::VertexBuffer> real;
    if (real_ && !(real = real_->CreateVertexBuffer(bytes, fvf))) return nullptr;
    return std::make_unique<RecordedVertexBuffer>(bytes, fvf, std::move(real));
  }
  std::unique_ptr<plat::IndexBuffer> CreateIndexBuffer(uint32_t count) override {
    if (count == 0) return nullptr;
    std::unique_ptr<plat::IndexBuffer> real;
    if (real_ && !(real = real_->CreateIndexBuffer(count))) return nullptr;
    return std::make_unique<RecordedIndexBuffer>(count, std::move(real));
  }
  void SetVertexFormat(uint32_t fvf) override {
    fvf_ = fvf;
    if (real_) real_->SetVertexFormat(fvf);
  }
  void SetStreamSource(plat::VertexBuffer* b, uint32_t stride) override {
    stream_ = static_cast<RecordedVertexBuffer*>(b);
    stride_ = stride;
    if (real_) real_->SetStreamSource(stream_ ? stream_->Real() : nullptr, stride);
  }
  void SetIndices(plat::IndexBuffer* b, uint32_t baseVertex) override {
    indices_ = static_cast<RecordedIndexBuffer*>(b);
    if (real_) real_->SetIndices(indices_ ? indices_->Real() : nullptr, baseVertex);
  }
  void DrawPrimitive(uint32_t startVertex, uint32_t triangles) override {
    Draw d = Begin(Draw::Kind::List, stride_);
    d.startVertex = startVertex;
    d.triangles = triangles;
    d.vertexCount = triangles * 3;
    if (stream_ && stride_) {
      const size_t from = size_t{startVertex} * stride_;
      const size_t to = std::min(stream_->data.size(), from + size_t{d.vertexCount} * stride_);
      if (from < to) d.vertices.assign(stream_->data.begin() + from, stream_->data.begin() + to);
    }
    draws.push_back(std::move(d));
    if (real_) real_->DrawPrimitive(startVertex, triangles);
  }
  void DrawIndexedPrimitive(uint32_t minIndex, uint32_t vertexCount, uint32_t startIndex,
                            uint32_t triangles) override {
    Draw d = Begin(Draw::Kind::Indexed, stride_);
    if (stream_) d.vertices = stream_->data;
    if (indices_) d.indices = indices_->data;
    d.startVertex = minIndex;
    d.vertexCount = vertexCount;
    d.startIndex = startIndex;
    d.triangles = triangles;
    draws.push_back(std::move(d));
    if (real_) real_->DrawIndexedPrimitive(minIndex, vertexCount, startIndex, triangles);
  }
  void DrawPrimitiveUP(uint32_t triangles, const void* data, uint32_t stride) override {
    Draw d = Begin(Draw::Kind::UserMemory, stride);
    d.triangles = triangles;
    d.vertexCount = triangles * 3;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (bytes) d.vertices.assign(bytes, bytes + size_t{d.vertexCount} * stride);
    draws.push_back(std::move(d));
    if (real_) real_->DrawPrimitiveUP(triangles, data, stride);
  }
  void Clear(uint32_t argb, float depth) override {
    ++clears;
    lastClearColor = argb;
    if (real_) real_->Clear(argb, depth);
  }
  void BeginScene() override {
    ++frames;
    if (!keepAllFrames) draws.clear();
    if (real_) real_->BeginScene();
  }
  void EndScene() override {
    if (real_) real_->EndScene();
  }
  void Present() override {
    ++presents;
    if (real_) real_->Present();
  }
  std::vector<uint8_t> ReadFrame() override { return real_ ? real_->ReadFrame() : std::vector<uint8_t>{}; }
  uint32_t FrameWidth() const override { return real_ ? real_->FrameWidth() : 800; }
  uint32_t FrameHeight() const override { return real_ ? real_->FrameHeight() : 600; }

 private:
  struct BlockEntry {
    bool render;
    uint32_t stage;
    size_t state;
    uint32_t value;
  };

  Draw Begin(Draw::Kind kind, uint32_t stride) const {
    Draw d;
    d.kind = kind;
    d.frame = frames;
    d.fvf = fvf_;
    d.stride = stride;
    d.texture = textures_[0];
    d.textureName = NameOfTexture(d.texture);
    d.meshName = stream_ && kind == Draw::Kind::Indexed ? NameOfMesh(stream_) : "";
    d.world = transforms_[0];
    d.view = transforms_[1];
    d.projection = transforms_[2];
    d.material = material;
    d.render = render;
    d.stage = stages[0];
    return d;
  }

  // The name the game knows a texture by: the texture cache's, else the file a model's
  // material names.
  static std::string NameOfTexture(const plat::Texture* t) {
    if (!t) return "";
    for (const auto& [name, texture] : g_textureCache.textures)
      if (texture.get() == t) return name;
    auto fromRecord = [t](const MeshRecord& r, std::string* out) {
      if (!r.textures || !r.mesh) return false;
      const auto& materials = r.mesh->Data().materials;
      for (size_t i = 0; i < r.textures->size() && i < materials.size(); ++i)
        if ((*r.textures)[i].get() == t) return *out = materials[i].textureFile, true;
      return false;
    };
    std::string name;
    for (const auto& entry : GetMeshCache().meshes)
      if (entry.second && fromRecord(*entry.second, &name)) return name;
    for (const auto& variant : GetExplosionMeshes().variants)
      if (variant && fromRecord(*variant, &name)) return name;
    return "";
  }
  // The model file whose mesh owns the vertex buffer.
  static std::string NameOfMesh(const plat::VertexBuffer* b) {
    for (const auto& entry : GetMeshCache().meshes)
      if (entry.second && entry.second->mesh && entry.second->mesh->DrawBuffer() == b) return entry.first;
    for (const auto& variant : GetExplosionMeshes().variants)
      if (variant && variant->mesh && variant->mesh->DrawBuffer() == b) return variant->fileName;
    return "";
  }

  std::unique_ptr<plat::GfxDevice> real_;
  bool recordingBlock_ = false;
  std::vector<BlockEntry> block_;
  std::map<uint32_t, std::vector<BlockEntry>> blocks_;
  uint32_t nextToken_ = 1;
  plat::Matrix transforms_[3];
  plat::Texture* textures_[plat::kTextureStages] = {};
  uint32_t fvf_ = 0, stride_ = 0;
  RecordedVertexBuffer* stream_ = nullptr;
  RecordedIndexBuffer* indices_ = nullptr;
};

}  // namespace testdev
