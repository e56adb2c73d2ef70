/*
 * Loads each texture once under the caller's name into one global map and lends out plain
 * pointers, which hold only until their entry is released. Loads use the device stored by
 * CreateTextureCacheBuffers and fail before it is set. When a texture goes, it is first unbound
 * from stage 0 and taken from the live drawables, and only then destroyed.
 */
#include "engine/TextureCache.h"

#include "engine/TexturedObject.h"
#include "platform/ImageDecoder.h"
#include "platform/Result.h"

TextureCache g_textureCache;

namespace {

// A texture with the image and its smaller levels, as many as the device gives it.
std::unique_ptr<plat::Texture> MakeTexture(plat::GfxDevice* device, plat::Image& image) {
  std::unique_ptr<plat::Texture> texture = device->CreateTexture(image.Width(), image.Height(), 0);
  if (!texture) return nullptr;
  plat::BuildMipChain(&image, texture->Levels());
  // The texture and the image may have different numbers of levels, so the loop stops at the
  // smaller one. A failed upload drops the whole texture through its unique_ptr.
  for (uint32_t level = 0; level < texture->Levels() && level < image.levels.size(); ++level) {
    if (!texture->Upload(level, image.levels[level].rgba.data())) return nullptr;
  }
  return texture;
}

}  // namespace

int InitTextureCache(const std::string& folder) {
  // Must run while the old device is still set, since unbinding a texture goes through it.
  ReleaseTextureCache();
  g_textureCache.device = nullptr;
  g_textureCache.folder = folder;
  return S_OK;
}

int CreateTextureCacheBuffers(plat::GfxDevice* device) {
  TextureCache& cache = g_textureCache;
  cache.device = device;
  // A null device is stored and accepted, but no buffers are made; quads then find nothing to draw
  // with.
  if (!device) return S_OK;
  cache.screenQuadBuffer = device->CreateVertexBuffer(4 * sizeof(ScreenVertex), plat::kFvfScreenQuad);
  cache.worldQuadBuffer = device->CreateVertexBuffer(4 * sizeof(WorldVertex), plat::kFvfWorldQuad);
  cache.normalQuadBuffer = device->CreateVertexBuffer(4 * sizeof(NormalVertex), plat::kFvfModel);
  cache.quadIndexBuffer = device->CreateIndexBuffer(6);
  if (cache.quadIndexBuffer) {
    if (uint16_t* indices = cache.quadIndexBuffer->Lock()) {
      // Two triangles over the corners top-left, top-right, bottom-right, bottom-left: 0-1-2 and
      // 0-2-3 share the diagonal from 0 to 2.
      const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
      for (int i = 0; i < 6; ++i) indices[i] = quad[i];
      cache.quadIndexBuffer->Unlock();
    }
  }
  return S_OK;
}

int ReleaseTextureCache() {
  TextureCache& cache = g_textureCache;
  if (cache.device) {
    // Nothing may stay bound to a texture that is about to go.
    for (const auto& entry : cache.textures)
      if (entry.second && cache.device->GetTexture(0) == entry.second.get()) cache.device->SetTexture(0, nullptr);
  }
  // Must come before the map is cleared, or drawables would keep pointers to destroyed textures.
  if (!cache.textures.empty()) CTexturedObject::ForgetAllTextures();
  cache.screenQuadBuffer.reset();
  cache.worldQuadBuffer.reset();
  cache.normalQuadBuffer.reset();
  cache.quadIndexBuffer.reset();
  cache.textures.clear();
  return S_OK;
}

int ForgetTextureDevice() {
  g_textureCache.device = nullptr;
  return S_OK;
}

int LoadTexture(const std::string& name) {
  TextureCache& cache = g_textureCache;
  // Tested before the device, so a cached name succeeds even after the device has been forgotten.
  if (cache.textures.count(name)) return S_OK;
  if (!cache.device) return E_FAIL;
  plat::Image image;
  if (!plat::LoadImageFile(cache.folder + name, &image)) return E_FAIL;
  std::unique_ptr<plat::Texture> texture = MakeTexture(cache.device, image);
  if (!texture) return E_FAIL;
  cache.textures.emplace(name, std::move(texture));
  return S_OK;
}

int ReleaseTexture(const std::string& name) {
  TextureCache& cache = g_textureCache;
  auto it = cache.textures.find(name);
  if (it == cache.textures.end()) return E_FAIL;
  if (it->second) {
    // Both the unbinding and the search through the drawables compare addresses, so they need the
    // texture before the erase below.
    if (cache.device && cache.device->GetTexture(0) == it->second.get()) cache.device->SetTexture(0, nullptr);
    CTexturedObject::ForgetTexture(it->second.get());
  }
  cache.textures.erase(it);
  return S_OK;
}

int GetTexture(plat::Texture** out, const std::string& name) {
  TextureCache& cache = g_textureCache;
  auto it = cache.textures.find(name);
  // A failed load leaves no entry, so the file is tried again at the next call. The result is S_OK
  // even then; callers must test the pointer.
  if (it == cache.textures.end()) {
    ::LoadTexture(name);
    it = cache.textures.find(name);
  }
  if (out) *out = it == cache.textures.end() ? nullptr : it->second.get();
  return S_OK;
}

std::unique_ptr<plat::Texture> LoadTextureFile(plat::GfxDevice* device, const std::string& gamePath) {
  if (!device) return nullptr;
  plat::Image image;
  if (!plat::LoadImageFile(gamePath, &image)) return nullptr;
  return MakeTexture(device, image);
}
