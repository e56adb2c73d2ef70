// Helpers of the game-data tests: word lists from one line of text, and a scratch folder
// that becomes the working folder, with the game's files made from plain fixtures.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/DataFile.h"
#include "data/LineCipher.h"
#include "data/WordFileConverter.h"
#include "platform/Result.h"

inline std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

inline std::string ReadFileText(const std::string& fsPath) {
  std::ifstream in(fsPath, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A fresh folder (without a "." in its path) that is the working folder while the object
// lives, so the game's relative paths ("GameData\Data\...") land in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    char tmpl[] = "/tmp/tpdataXXXXXX";
    const char* made = mkdtemp(tmpl);
    EXPECT_NE(made, nullptr);
    path_ = made ? made : "/tmp";
    char cwd[4096];
    old_ = getcwd(cwd, sizeof cwd) ? cwd : "/";
    EXPECT_EQ(chdir(path_.c_str()), 0);
    EXPECT_EQ(system("mkdir -p GameData/Data GameData/Save GameData/Stage GameData/Text"), 0);
  }
  ~ScratchFolder() {
    EXPECT_EQ(chdir(old_.c_str()), 0);
    const std::string cmd = "rm -rf '" + path_ + "'";
    EXPECT_EQ(system(cmd.c_str()), 0);
  }
  const std::string& Path() const { return path_; }

  // Stores plain text (UTF-8 in the source, as a CP932 literal here) under the stored name
  // of a game path, through the word-file tool's code.
  static void Store(const std::string& gamePath, const std::string& cp932Text) {
    CDataFile file(1);
    ASSERT_EQ(EncipherPlainText(cp932Text, PlainEncoding::Cp932, file.StoredName(gamePath)), 0) << gamePath;
  }
  // Stores a plain fixture file (UTF-8) of tests/fixtures/data.
  static void StoreFixture(const std::string& gamePath, const std::string& fixture) {
    const std::string text = ReadFileText(std::string(TP_TEST_FIXTURES) + "/data/" + fixture);
    ASSERT_FALSE(text.empty()) << fixture;
    CDataFile file(1);
    ASSERT_EQ(EncipherPlainText(text, PlainEncoding::Utf8, file.StoredName(gamePath)), 0) << gamePath;
  }

 private:
  std::string path_;
  std::string old_;
};

// Silences the cipher's trace for one test.
struct QuietTrace {
  QuietTrace() { CLineCipher::SetTrace(false); }
  ~QuietTrace() { CLineCipher::SetTrace(true); }
};
