// Meshes: loading a 5,000-triangle .x file, 10,000 rays against a 5,000-triangle stage mesh,
// and drawing 100 models that share 5 meshes against a bare clear + present in the same loop
// (BenchTiming.h).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BenchCaches.h"
#include "BenchFrame.h"
#include "BenchTiming.h"
#include "engine/Model.h"
#include "platform/Clock.h"
#include "platform/GfxDevice.h"
#include "platform/Window.h"
#include "platform/XMesh.h"

namespace {

// A bumpy n x n grid in x-z (2 n^2 triangles) with normals and texture coordinates.
std::string StageX(int n, float size) {
  std::ostringstream s;
  const int v = (n + 1) * (n + 1);
  s << "xof 0303txt 0032\nMesh {\n" << v << ";\n";
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      s << size * i / n << ";" << std::sin(i * 0.7f) * std::cos(j * 0.3f) << ";" << size * j / n << ";"
        << (j == n && i == n ? ";\n" : ",\n");
  s << 2 * n * n << ";\n";
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      int a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
      s << "3;" << a << "," << c << "," << d << ";,\n3;" << a << "," << d << "," << b << ";"
        << (j == n - 1 && i == n - 1 ? ";\n" : ",\n");
    }
  s << "MeshNormals {\n1;\n0;1;0;;\n" << 2 * n * n << ";\n";
  for (int f = 0; f < 2 * n * n; ++f) s << "3;0,0,0;" << (f + 1 == 2 * n * n ? ";\n" : ",\n");
  s << "}\nMeshTextureCoords {\n" << v << ";\n";
  for (int k = 0; k < v; ++k) s << (k % 7) * 0.1f << ";" << (k % 5) * 0.2f << ";" << (k + 1 == v ? ";\n" : ",\n");
  s << "}\nMeshMaterialList {\n1;\n1;\n0;;\nMaterial {\n0.8;0.8;0.8;1.0;;\n5.0;\n0;0;0;;\n0;0;0;;\n}\n}\n}\n";
  return s.str();
}

const std::string& Stage5000() {
  static const std::string text = StageX(50, 100);  // 5,000 triangles
  return text;
}

void BM_LoadX5000Triangles(benchmark::State& state) {
  const std::string& text = Stage5000();
  for (auto _ : state) {
    plat::MeshData mesh;
    plat::LoadXMeshFromMemory(text.data(), text.size(), &mesh, nullptr);
    plat::OptimizeMesh(&mesh);
    benchmark::DoNotOptimize(mesh.vertices.data());
  }
  state.counters["bytes"] = double(text.size());
}
BENCHMARK(BM_LoadX5000Triangles)->Unit(benchmark::kMillisecond);

void BM_Rays10000Against5000Triangles(benchmark::State& state) {
  plat::MeshData data;
  const std::string& text = Stage5000();
  plat::LoadXMeshFromMemory(text.data(), text.size(), &data, nullptr);
  plat::OptimizeMesh(&data);
  auto mesh = plat::Mesh::Create(nullptr, std::move(data), nullptr);
  std::vector<plat::MeshHit> hits;
  mesh->Intersect({1, 5, 1}, {0, -1, 0}, &hits);  // builds the index outside the timing
  size_t found = 0;
  for (auto _ : state) {
    for (int r = 0; r < 10000; ++r) {
      // Tank-like rays: short horizontal probes and downward rays across the stage.
      const float x = float((r * 37) % 1000) * 0.1f, z = float((r * 91) % 1000) * 0.1f;
      if (r & 1)
        found += mesh->Intersect({x, 0.5f, z}, {0.7f, -0.1f, 0.7f}, &hits);
      else
        found += mesh->Intersect({x, 10, z}, {0, -1, 0}, &hits);
    }
  }
  benchmark::DoNotOptimize(found);
  state.counters["rays_per_second"] =
      benchmark::Counter(10000.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Rays10000Against5000Triangles)->Unit(benchmark::kMillisecond);

// --- drawing -----------------------------------------------------------------------------

// The models' records are the scene's own, not the mesh cache's (the game object of other
// benchmarks empties that at every scene change); the models draw through the device of a
// mesh cache put aside for each benchmark (BenchCaches.h).
struct Scene {
  std::unique_ptr<plat::Window> window;
  std::unique_ptr<plat::GfxDevice> device;
  std::vector<std::unique_ptr<MeshRecord>> records;
  std::vector<std::unique_ptr<CModel>> models;
  std::string error;
};

Scene& Shared() {
  static Scene s = [] {
    Scene sc;
    if (!plat::DisplayAvailable()) {
      sc.error = "no display";
      return sc;
    }
    sc.window = plat::Window::Create("bench", 800, 600, true, &sc.error);
    if (!sc.window) return sc;
    sc.device = plat::GfxDevice::Create(*sc.window, &sc.error);
    if (!sc.device) return sc;
    plat::GfxDevice& d = *sc.device;
    d.SetRenderState(plat::RenderState::Lighting, 1);
    d.SetRenderState(plat::RenderState::ZEnable, 1);
    d.SetRenderState(plat::RenderState::AlphaBlendEnable, 1);
    d.SetRenderState(plat::RenderState::SrcBlend, plat::kBlendSrcAlpha);
    d.SetRenderState(plat::RenderState::DestBlend, plat::kBlendInvSrcAlpha);
    // The game's light: from above and behind the camera, with some ambient.
    plat::Light light;
    light.diffuse = {0.8f, 0.8f, 0.8f, 0};
    light.ambient = {0.2f, 0.2f, 0.2f, 0};
    light.direction = plat::Vec3Normalize(plat::Vec3(0.0f, -1.8f, 1.0f));
    d.SetLight(0, light);
    d.EnableLight(0, true);
    d.SetTransform(plat::TransformKind::View, plat::MatrixLookAtLH({0, 20, -40}, {0, 0, 0}, {0, 1, 0}));
    d.SetTransform(plat::TransformKind::Projection,
                   plat::MatrixPerspectiveFovLH(plat::kPi / 4, 4.0f / 3.0f, 0.1f, 1000));
    // Five meshes of 200 to 1,000 triangles, each shown by 20 models.
    for (int m = 0; m < 5; ++m) {
      std::string name = "bench" + std::to_string(m) + ".x";
      std::string text = StageX(10 + m * 3, 4);
      plat::MeshData data;
      plat::LoadXMeshFromMemory(text.data(), text.size(), &data, nullptr);
      plat::OptimizeMesh(&data);
      auto record = std::make_unique<MeshRecord>();
      record->fileName = name;
      record->materialCount = uint32_t(data.materials.size());
      record->materials = std::make_shared<std::vector<plat::Material>>();
      // Lit as the game's loader lights a model: the ambient colour is the diffuse one.
      for (auto& mm : data.materials) {
        record->materials->push_back(mm.material);
        record->materials->back().ambient = mm.material.diffuse;
      }
      record->textures = std::make_shared<std::vector<std::unique_ptr<plat::Texture>>>(record->materialCount);
      record->mesh = plat::Mesh::Create(&d, std::move(data), nullptr);
      sc.records.push_back(std::move(record));
    }
    for (int i = 0; i < 100; ++i) {
      auto model = std::make_unique<CModel>();
      model->SetMeshRecord(sc.records[size_t(i % 5)].get());
      model->SetPositionXYZ(float(i % 10) * 5 - 25, 0, float(i / 10) * 5 - 25);
      model->SetRotationXYZ(0, float(i * 17), 0);
      model->SetAlpha(200);
      sc.models.push_back(std::move(model));
    }
    return sc;
  }();
  return s;
}

void Frame(Scene& s, bool models) {
  plat::GfxDevice& d = *s.device;
  d.Clear(0xFF000000, 1.0f);
  d.BeginScene();
  if (models)
    for (auto& m : s.models) m->Render();
  d.EndScene();
  d.Present();
}

void BM_FrameClearPresent(benchmark::State& state) {
  Scene& s = Shared();
  if (!s.device) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  const uint64_t start = plat::ClockMs();
  for (auto _ : state) Frame(s, false);
  state.counters["ms_per_frame"] = double(plat::ClockMs() - start) / double(state.iterations());
}
BENCHMARK(BM_FrameClearPresent)->MinTime(1.0)->Unit(benchmark::kMillisecond);

void BM_Frame100ModelsOf5Meshes(benchmark::State& state) {
  Scene& s = Shared();
  if (!s.device) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  CachesAside caches(s.device.get());
  // The models must show: the frame's middle is on the model at the origin, its flat top
  // lit at 0.8 x 0.8 (diffuse) x 0.874 (the light's slope) + 0.2 x 0.8 (ambient), blended at
  // alpha 0.8 over black: 0.575 of white, 147 of 255.
  Frame(s, true);
  const std::vector<uint8_t> pixels = s.device->ReadFrame();
  SaveBenchFrame("Frame100ModelsOf5Meshes", pixels);
  const uint8_t* middle = &pixels[(300 * 800 + 400) * 4];
  for (int c = 0; c < 3; ++c)
    if (middle[c] < 141 || middle[c] > 153) return state.SkipWithError("the models are not drawn lit");
  TimeAgainstBare(state, *s.device, [&] { Frame(s, true); });
}
BENCHMARK(BM_Frame100ModelsOf5Meshes)->MinTime(1.0)->Unit(benchmark::kMillisecond);

}  // namespace
