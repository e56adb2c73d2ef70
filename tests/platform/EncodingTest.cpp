/*
 * Checks conversion between the game's code page 932 strings and UTF-8, and the lookup of
 * backslash-separated game paths on disk. The conversion tests compare exact bytes, since literals
 * here are compiled as Shift-JIS while expected UTF-8 is spelled out in hex. The path test builds
 * a small folder tree, makes it the current directory and resolves relative game paths against it.
 */
#include "platform/Encoding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(Encoding, RoundTripsShiftJisAndUtf8) {
  const std::string sjis = "セーブデータ\\終わり";
  const std::string utf8 = plat::Cp932ToUtf8(sjis);
  EXPECT_EQ(utf8, "\xE3\x82\xBB\xE3\x83\xBC\xE3\x83\x96\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF\x5C\xE7\xB5\x82\xE3\x82\x8F\xE3\x82\x8A");
  EXPECT_EQ(plat::Utf8ToCp932(utf8), sjis);
  // Code page 932, not strict Shift-JIS: 0x5C stays a backslash and "～" converts.
  EXPECT_EQ(plat::Cp932ToUtf8("\\"), "\\");
  EXPECT_EQ(plat::Utf8ToCp932(plat::Cp932ToUtf8("～")), "～");
  // A cut-off lead byte becomes one '?'.
  EXPECT_EQ(plat::Cp932ToUtf8(std::string("A\x82", 2)), "A?");
}

TEST(Encoding, ConvertsIntoAReusedStringFromACleanStateEachTime) {
  // The long old content would show up as a leftover tail if the result were appended or written
  // over it without truncation.
  std::string out = "left over from before, longer than any result";
  plat::Cp932ToUtf8(std::string("A\x82", 2), &out);
  EXPECT_EQ(out, "A?");
  plat::Cp932ToUtf8("セーブ", &out);  // right after a cut-off lead byte
  EXPECT_EQ(out, "\xE3\x82\xBB\xE3\x83\xBC\xE3\x83\x96");
  plat::Cp932ToUtf8("", &out);
  EXPECT_EQ(out, "");
}

TEST(Encoding, LeadBytes) {
  struct Case { unsigned char c; bool lead; };
  // Both sides of each range edge: 0x81 to 0x9F and 0xE0 to 0xFC lead a two-byte character, while
  // 0xA0 and 0xDF between them do not.
  for (Case c : {Case{0x80, false}, {0x81, true}, {0x9F, true}, {0xA0, false}, {0xDF, false},
                 {0xE0, true}, {0xFC, true}, {0xFD, false}, {'A', false}}) {
    EXPECT_EQ(plat::IsLeadByte(c.c), c.lead) << int(c.c);
  }
}

TEST(Encoding, GamePathsBecomeFilePathsWithCaseInsensitiveLookup) {
  const fs::path root = fs::temp_directory_path() / "tp_encoding_test";
  fs::remove_all(root);
  fs::create_directories(root / "GameData" / "Save");
  // Names on disk are UTF-8, so the Shift-JIS literal is converted first.
  fs::create_directories(root / "GameData" / "Text" / plat::Cp932ToUtf8("セーブデータ"));
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // lookups.
  std::ofstream(root / "GameData" / "Save" / "SaveData1.Dat") << "x";
  const fs::path old = fs::current_path();
  fs::current_path(root);

  EXPECT_EQ(plat::GamePathToFs("GameData\\Save\\SaveData1.Dat"), "GameData/Save/SaveData1.Dat");
  // Windows names: another case finds the same file.
  EXPECT_EQ(plat::GamePathToFs("gamedata\\SAVE\\savedata1.dat"), "GameData/Save/SaveData1.Dat");
  EXPECT_TRUE(plat::GameFileExists("GAMEDATA\\save\\SaveData1.DAT"));
  EXPECT_FALSE(plat::GameFileExists("GameData\\Save"));  // a folder is no file
  EXPECT_FALSE(plat::GameFileExists("GameData\\Save\\SaveData2.Dat"));
  // Nothing matches: the exact converted path comes back.
  EXPECT_EQ(plat::GamePathToFs("GameData\\Nowhere\\A.Dat"), "GameData/Nowhere/A.Dat");
  // The trailing backslash must survive as a slash.
  EXPECT_EQ(plat::GamePathToFs("GameData\\Text\\セーブデータ\\"),
            "GameData/Text/" + plat::Cp932ToUtf8("セーブデータ") + "/");

  FILE* f = plat::OpenGameFile("GameData\\Save\\SaveData1.Dat", "r");
  ASSERT_NE(f, nullptr);
  std::fclose(f);

  // Leave the tree before deleting it; the current directory is shared by the whole process.
  fs::current_path(old);
  fs::remove_all(root);
}
