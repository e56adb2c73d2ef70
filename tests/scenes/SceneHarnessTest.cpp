// The harness itself: a fixture file is written into a work folder or nowhere.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "data/LineCipher.h"
#include "tests/support/GameDataFolder.h"

namespace {

namespace fs = std::filesystem;

// A plain temporary folder made the working folder while the object lives.
class PlainFolder {
 public:
  PlainFolder() : old_(fs::current_path()) {
    char pattern[] = "/tmp/tpharnessXXXXXX";
    const char* made = mkdtemp(pattern);
    EXPECT_NE(made, nullptr);
    path_ = made ? made : "/tmp";
    fs::current_path(path_);
  }
  ~PlainFolder() {
    fs::current_path(old_);
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  PlainFolder(const PlainFolder&) = delete;
  PlainFolder& operator=(const PlainFolder&) = delete;
  const fs::path& Path() const { return path_; }

 private:
  fs::path old_, path_;
};

}  // namespace

TEST(GameDataFolderStore, WritesOnlyWhileAWorkFolderIsTheWorkingFolder) {
  CLineCipher::SetTrace(false);
  PlainFolder plain;
  EXPECT_FATAL_FAILURE(GameDataFolder::Store("GameData\\Stage\\Harness1.stg", "a b"), "no work folder is current");
  EXPECT_FATAL_FAILURE(GameDataFolder::Remove("GameData\\Stage\\Harness1.stg"), "no work folder is current");
  EXPECT_FALSE(fs::exists(plain.Path() / "GameData")) << "nothing was written in the plain folder";

  {
    GameDataFolder work("harness");
    ASSERT_TRUE(work.Ready()) << "no generated GameData in the build (the gamedata target)";
    GameDataFolder::Store("GameData\\Stage\\Harness1.stg", "a b");
    EXPECT_TRUE(fs::exists(work.Path() / "GameData" / "Stage" / "Harness1E.stg"));
    // Another folder made current under it: the work folder is not the working folder.
    fs::current_path(plain.Path());
    EXPECT_FATAL_FAILURE(GameDataFolder::Store("GameData\\Stage\\Harness2.stg", "a b"), "no work folder is current");
    fs::current_path(work.Path());
  }
  // The work folder gone, the plain folder is the working folder again.
  EXPECT_EQ(fs::current_path(), plain.Path());
  EXPECT_FATAL_FAILURE(GameDataFolder::Store("GameData\\Stage\\Harness1.stg", "a b"), "no work folder is current");
  EXPECT_FALSE(fs::exists(plain.Path() / "GameData"));
  CLineCipher::SetTrace(true);
}
