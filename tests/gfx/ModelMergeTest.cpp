// A model of untextured materials drawn in one call, its materials' colours carried per
// vertex, shows the same pixels as the same model drawn subset by subset with each material
// set: the shipped tanks, a missile, a coin and the explosion puff (half transparent, over
// the others, and as a scaled copy) from the build's GameData, through the real device.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Model.h"
#include "platform/GfxDevice.h"
#include "tests/gfx/GfxFixture.h"

namespace {

using namespace plat;

class ModelMerge : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    SetupModelSystem(device_.get());
    GetMeshCache().meshFolder = std::string(TP_BINARY_DIR) + "/GameData/XFile/";
    ApplyModelStates();
    Light light;
    light.diffuse = {0.8f, 0.8f, 0.8f, 0};
    light.ambient = {0.2f, 0.2f, 0.2f, 0};
    light.direction = Vec3Normalize(Vec3(0.0f, -1.8f, 1.0f));
    device_->SetLight(0, light);
    device_->EnableLight(0, true);
  }
  void TearDown() override {
    records_.clear();
    GetMeshCache().mergeUntexturedSubsets = true;
    ReleaseMeshCache();
    DeviceTest::TearDown();
  }
  // The file loaded into a record of its own, merged or not.
  MeshRecord* Load(const std::string& file, bool merged) {
    GetMeshCache().mergeUntexturedSubsets = merged;
    records_.push_back(std::make_unique<MeshRecord>());
    MeshRecord* r = records_.back().get();
    EXPECT_EQ(LoadMeshFile(r, file), 0) << file;
    return r;
  }
  // A record sharing the materials of `of`, its mesh scaled, as the explosion makes its sizes.
  MeshRecord* ScaledCopy(const MeshRecord& of, float factor) {
    records_.push_back(std::make_unique<MeshRecord>());
    MeshRecord* r = records_.back().get();
    r->materials = of.materials;
    r->textures = of.textures;
    r->materialCount = of.materialCount;
    CloneScaledMesh(r, of.mesh.get(), factor);
    return r;
  }
  // The scene of one set of records, in the order given, from the player's camera.
  std::vector<uint8_t> Draw(const std::vector<MeshRecord*>& records) {
    device_->SetTransform(TransformKind::View, MatrixLookAtLH({0, 2.5f, -3.0f}, {0, 1.0f, 0}, {0, 1, 0}));
    device_->SetTransform(TransformKind::Projection, MatrixPerspectiveFovLH(0.7853982f, 4.0f / 3.0f, 0.1f, 1000));
    device_->Clear(0xFF203040, 1.0f);
    device_->BeginScene();
    const Vec3 at[] = {{0, 0, 0.6f}, {-1.2f, 0, 3}, {1.4f, 0, 4}, {0.3f, 0.6f, 1.6f}, {-0.4f, 0, 1.2f}, {0.1f, 0.3f, 1.0f}, {1.0f, 0.4f, 2.5f}};
    const int alpha[] = {255, 255, 255, 255, 255, 200, 130};
    for (size_t i = 0; i < records.size(); ++i) {
      CModel m;
      m.SetMeshRecord(records[i]);
      m.SetPosition(at[i % std::size(at)]);
      m.SetRotationXYZ(0, 150.0f + 35.0f * float(i), 0);
      m.SetAlpha(alpha[i % std::size(alpha)]);
      m.Render();
    }
    device_->EndScene();
    return device_->ReadFrame();
  }
  std::vector<std::unique_ptr<MeshRecord>> records_;
};

TEST_F(ModelMerge, OneDrawOfMaterialColouredVerticesShowsTheSamePixelsAsTheSubsets) {
  const std::vector<std::string> files = {"Tank\\W1L1B1L1C1L1.x", "Tank\\W2L1B2L2C2L3.x", "Tank\\W3L2B1L3C2L1.x",
                                          "Missile1.x", "Money500.x", "Bakuhatu1.x"};
  std::vector<MeshRecord*> subsets, merged;
  for (const std::string& f : files) {
    subsets.push_back(Load(f, false));
    merged.push_back(Load(f, true));
    ASSERT_NE(merged.back()->mesh, nullptr) << f;
    EXPECT_FALSE(subsets.back()->mesh->MaterialColored()) << f;
    EXPECT_TRUE(merged.back()->mesh->MaterialColored()) << f;
    EXPECT_EQ(merged.back()->mesh->FaceCount(), subsets.back()->mesh->FaceCount()) << f;
  }
  // The puff's scaled copy (the explosion's size variants) keeps the colours in its vertices.
  subsets.push_back(ScaledCopy(*subsets.back(), 0.6f));
  merged.push_back(ScaledCopy(*merged.back(), 0.6f));
  ASSERT_NE(merged.back()->mesh, nullptr);
  EXPECT_TRUE(merged.back()->mesh->MaterialColored());
  EXPECT_FALSE(subsets.back()->mesh->MaterialColored());

  const std::vector<uint8_t> bySubset = Draw(subsets);
  const GfxDevice::DrawCounts subsetCounts = device_->FrameDrawCounts();
  const std::vector<uint8_t> inOne = Draw(merged);
  const GfxDevice::DrawCounts mergedCounts = device_->FrameDrawCounts();
  EXPECT_EQ(mergedCounts.draws, merged.size());
  EXPECT_GT(subsetCounts.draws, 2 * mergedCounts.draws);
  EXPECT_EQ(mergedCounts.triangles, subsetCounts.triangles);

  ASSERT_EQ(bySubset.size(), inOne.size());
  size_t differ = 0, shown = 0;
  for (size_t i = 0; i < inOne.size(); i += 4) {
    shown += inOne[i] != 0x20 || inOne[i + 1] != 0x30 || inOne[i + 2] != 0x40;
    for (int c = 0; c < 4; ++c) differ += bySubset[i + c] != inOne[i + c];
  }
  EXPECT_GT(shown, 30000u);  // the models fill a good part of the frame
  EXPECT_EQ(differ, 0u);
}

TEST_F(ModelMerge, TexturedOrSingleMaterialMeshesAndTheSwitchKeepTheSubsets) {
  // The arena names textures (drawn untextured here: no loader, so it still merges); the
  // switch off keeps every mesh as it is, a mesh of one material is never doubled.
  EXPECT_TRUE(Load("Stage\\Arena3.x", true)->mesh->MaterialColored());
  EXPECT_FALSE(Load("Stage\\Arena3.x", false)->mesh->MaterialColored());
  GetMeshCache().meshFolder = std::string(TP_TEST_FIXTURES) + "/xfile/";
  MeshRecord* one = Load("nested.x", true);
  ASSERT_NE(one->mesh, nullptr);
  EXPECT_EQ(one->materialCount, 1u);
  EXPECT_FALSE(one->mesh->MaterialColored());
  GetMeshCache().meshFolder = std::string(TP_BINARY_DIR) + "/GameData/XFile/";
  // A loader that gives textures: the subsets stay.
  SetMeshTextureLoader([](GfxDevice* d, const std::string&) { return d->CreateTexture(2, 2, 1); });
  EXPECT_FALSE(Load("Stage\\Arena3.x", true)->mesh->MaterialColored());
  SetMeshTextureLoader({});
}

}  // namespace
