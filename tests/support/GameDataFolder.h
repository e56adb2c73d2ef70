// A work folder for a test that runs the game on the build's generated GameData, made the
// working folder while the object lives (the game's paths are relative: "GameData\...").
//
// Its GameData has copies of the word-file folders (Data, Save, Stage, Text), which the test
// may write into and replace files in, and links to the large read-only ones (Texture,
// XFile, Music). The build's GameData itself is never written.
//
//   GameDataFolder folder("scenes");        // TP_BINARY_DIR/scratch/scenes<pid>/
//   if (!folder.Ready()) ...                // no generated GameData in the build
//   GameDataFolder::Store("GameData\\Save\\SaveData1.Dat", "セーブ日時 ...");  // enciphered
//   GameDataFolder::Remove("GameData\\Data\\PartsMaster.Dat");               // its stored file
//
// Store and Remove act only while a work folder is the working folder, and fail the test
// otherwise: a fixture file never lands in the build or wherever the test was started.
//
// tests/e2e/lib.sh (make_workdir) builds the same folder for the end-to-end tests.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "data/DataFile.h"
#include "data/WordFileConverter.h"
#include "platform/Encoding.h"

class GameDataFolder {
 public:
  explicit GameDataFolder(const std::string& name)
      : old_(std::filesystem::current_path()),
        dir_(std::filesystem::path(TP_BINARY_DIR) / "scratch" / (name + std::to_string(::getpid()))) {
    namespace fs = std::filesystem;
    const fs::path data = fs::path(TP_BINARY_DIR) / "GameData";
    if (!fs::is_directory(data / "Data")) return;
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "GameData");
    fs::create_directories(dir_ / "config");
    for (const fs::directory_entry& entry : fs::directory_iterator(data)) {
      const std::string sub = entry.path().filename().string();
      const fs::path to = dir_ / "GameData" / sub;
      if (sub == "Data" || sub == "Save" || sub == "Stage" || sub == "Text")
        fs::copy(entry.path(), to, fs::copy_options::recursive);
      else
        fs::create_directory_symlink(entry.path(), to);
    }
    fs::current_path(dir_);
    ready_ = true;
    outer_ = Current();
    Current() = this;
  }
  ~GameDataFolder() {
    if (Current() == this) Current() = outer_;
    std::filesystem::current_path(old_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  GameDataFolder(const GameDataFolder&) = delete;
  GameDataFolder& operator=(const GameDataFolder&) = delete;

  bool Ready() const { return ready_; }
  const std::filesystem::path& Path() const { return dir_; }
  // A folder of the work folder for the test's own settings (XDG_CONFIG_HOME).
  std::filesystem::path ConfigPath() const { return dir_ / "config"; }

  // Stores plain text (a Shift-JIS literal of the test) as the game file's stored,
  // enciphered form; the folders on the way are made. Fails the test, writing nothing, when
  // no work folder is the working folder.
  static void Store(const std::string& gamePath, const std::string& cp932Text) {
    ASSERT_TRUE(InWorkFolder()) << "no work folder is current: " << gamePath << " would be stored in "
                                << std::filesystem::current_path();
    const std::string stored = CDataFile(1).StoredName(gamePath);
    std::filesystem::create_directories(std::filesystem::path(plat::GamePathToFs(stored)).parent_path());
    ASSERT_EQ(EncipherPlainText(cp932Text, PlainEncoding::Cp932, stored), 0) << gamePath;
  }
  // Removes the stored file of a game path (in the work folder only, as Store).
  static void Remove(const std::string& gamePath) {
    ASSERT_TRUE(InWorkFolder()) << "no work folder is current: " << gamePath << " would be removed from "
                                << std::filesystem::current_path();
    std::filesystem::remove(plat::GamePathToFs(CDataFile(1).StoredName(gamePath)));
  }

 private:
  // The innermost work folder alive; null when none is.
  static GameDataFolder*& Current() {
    static GameDataFolder* current = nullptr;
    return current;
  }
  static bool InWorkFolder() {
    std::error_code ec;
    return Current() && std::filesystem::equivalent(std::filesystem::current_path(), Current()->dir_, ec);
  }

  std::filesystem::path old_, dir_;
  bool ready_ = false;
  GameDataFolder* outer_ = nullptr;
};
