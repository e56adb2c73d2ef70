// The engine's global mesh and texture caches put aside for a benchmark that runs without the
// game object (on a device of its own, or on none), and given back at the end of the scope.
// The benchmark program's one game object outlives the benchmarks that made it and empties
// and refills both caches at every scene change: without this it would take a benchmark's
// records with it, or the benchmark would draw through the game's device and folders.
// The benchmark's own models and textured objects must go before the scope does.
#pragma once
#include <string>
#include <utility>

#include "engine/Model.h"
#include "engine/TextureCache.h"

class CachesAside {
 public:
  // Fresh caches on the device (null for none), textures read from the folder.
  explicit CachesAside(plat::GfxDevice* device, const std::string& textureFolder = "")
      : meshes_(std::move(GetMeshCache())), textures_(std::move(g_textureCache)) {
    GetMeshCache() = MeshCache{};
    g_textureCache = TextureCache{};
    SetupModelSystem(device);
    InitTextureCache(textureFolder);
    CreateTextureCacheBuffers(device);
  }
  ~CachesAside() {
    GetMeshCache() = std::move(meshes_);
    g_textureCache = std::move(textures_);
  }
  CachesAside(const CachesAside&) = delete;
  CachesAside& operator=(const CachesAside&) = delete;

 private:
  MeshCache meshes_;
  TextureCache textures_;
};
