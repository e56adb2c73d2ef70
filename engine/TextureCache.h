// The texture cache shared by every 2-D drawable: textures by file name, the device they
// draw with, and the few four-vertex buffers and the one index buffer all quads share.
// Its contents live for one scene: the game empties it at every scene change.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "platform/GfxDevice.h"

using ScreenVertex = plat::VertexScreenQuad;  // format 0x144, 28 bytes
using WorldVertex = plat::VertexWorldQuad;    // format 0x142, 24 bytes
using NormalVertex = plat::VertexModel;       // format 0x112, 32 bytes

struct TextureCache {
  // By the name exactly as the caller wrote it (without the folder). Owned.
  std::map<std::string, std::unique_ptr<plat::Texture>> textures;
  std::string folder;                  // game path prefixed to every name
  plat::GfxDevice* device = nullptr;   // not owned
  std::unique_ptr<plat::VertexBuffer> screenQuadBuffer;  // 4 ScreenVertex
  std::unique_ptr<plat::VertexBuffer> worldQuadBuffer;   // 4 WorldVertex
  std::unique_ptr<plat::VertexBuffer> normalQuadBuffer;  // 4 NormalVertex (drawn by nobody)
  std::unique_ptr<plat::IndexBuffer> quadIndexBuffer;    // 0, 1, 2, 0, 2, 3
};

// The one cache of the game.
extern TextureCache g_textureCache;

// Forgets the device and the buffers, empties the map and keeps the folder. Once at start-up.
int InitTextureCache(const std::string& folder);
// Keeps the device and makes the shared buffers. In every InitDeviceObjects of the game.
int CreateTextureCacheBuffers(plat::GfxDevice* device);
// Releases the buffers and every texture (drawables that still show one are left without
// texture); the device stays. In every DeleteDeviceObjects of the game.
int ReleaseTextureCache();
// Forgets the device. At shut-down.
int ForgetTextureDevice();

// Reads folder + name into a new cached texture; E_FAIL (nothing cached) when the file is
// missing or cannot be decoded. A name already cached keeps its texture.
int LoadTexture(const std::string& name);
// Releases one cached texture; E_FAIL when the name is not cached.
int ReleaseTexture(const std::string& name);
// The cached texture of the name, loaded first on a miss; null when it does not load.
int GetTexture(plat::Texture** out, const std::string& name);
// A texture read from a game path, with its mip chain, owned by the caller; null when the file
// is missing or cannot be decoded (the models' material textures load so).
std::unique_ptr<plat::Texture> LoadTextureFile(plat::GfxDevice* device, const std::string& gamePath);
