#include <sys/resource.h>

#include <csignal>
#include <cstdio>

#include "DataTestUtil.h"

namespace {

int KeyLow(size_t n) { return CDataFile::Key()[n % 10] & 0x0F; }

}  // namespace

TEST(DataFile, StoredNameTakesAnEBeforeTheFirstPointOnly) {
  CDataFile enciphered(1), plain(0);
  EXPECT_EQ(enciphered.StoredName("GameData\\Save\\SaveData1.Dat"), "GameData\\Save\\SaveData1E.Dat");
  EXPECT_EQ(enciphered.StoredName("GameData\\Text\\A.B.Dat"), "GameData\\Text\\AE.B.Dat");
  EXPECT_EQ(enciphered.StoredName("NoPoint"), "NoPoint");
  EXPECT_EQ(plain.StoredName("GameData\\Text\\A.B.Dat"), "GameData\\Text\\A.B.Dat");
}

TEST(DataFile, KeyIsSixLettersAndFourDigits) {
  const std::string& key = CDataFile::Key();
  ASSERT_EQ(key.size(), 10u);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(key[i] >= 'a' && key[i] <= 'z') << i;
  for (int i = 6; i < 10; ++i) EXPECT_TRUE(key[i] >= '0' && key[i] <= '9') << i;
}

// One key position runs over the whole file, across items, in the writer and the reader.
TEST(DataFile, KeyPositionRunsAcrossItemsAndSurvivesAnEmptyItem) {
  QuietTrace quiet;
  ScratchFolder dir;
  CDataFile file(1);
  std::vector<std::string> items = {"ab", "", "cd"};
  ASSERT_EQ(file.WriteLines("GameData\\Text\\A.B.Dat", &items), 0);

  // The caller's list now holds the stored items with their trailing spaces.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1], " ");
  ASSERT_EQ(items[2].size(), 3u);
  EXPECT_EQ(static_cast<unsigned char>(items[2][0]), static_cast<unsigned char>('c' - KeyLow(2)));
  EXPECT_EQ(static_cast<unsigned char>(items[2][1]), static_cast<unsigned char>('d' - KeyLow(3)));

  // On disk: each item, its unenciphered space, CR LF; the empty item a line of one space.
  const std::string bytes = ReadFileText("GameData/Text/AE.B.Dat");
  std::string expected;
  expected += static_cast<char>('a' - KeyLow(0));
  expected += static_cast<char>('b' - KeyLow(1));
  expected += " \r\n \r\n";
  expected += items[2].substr(0, 2);
  expected += " \r\n";
  EXPECT_EQ(bytes, expected);

  std::vector<std::string> words = {"stale"};
  ASSERT_EQ(file.ReadWords("GameData\\Text\\A.B.Dat", &words), 0);
  EXPECT_EQ(words, (std::vector<std::string>{"ab", "cd"}));
}

TEST(DataFile, MissingFileFailsWithAnEmptyListAndAnEmptyFileReadsAsNoWords) {
  QuietTrace quiet;
  ScratchFolder dir;
  CDataFile file(1);
  std::vector<std::string> words = {"stale"};
  EXPECT_EQ(file.ReadWords("GameData\\Data\\Missing.Dat", &words), E_FAIL);
  EXPECT_TRUE(words.empty());
  std::fclose(std::fopen("GameData/Data/EmptyE.Dat", "wb"));
  words = {"stale"};
  EXPECT_EQ(file.ReadWords("GameData\\Data\\Empty.Dat", &words), 0);
  EXPECT_TRUE(words.empty());
}

TEST(DataFile, CommentBlocksAreWholeWordsAndStillCountForTheKey) {
  struct Case {
    const char* text;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"/* a */ /* b */ c", {"c"}},
      {"x/* y */ z", {"x/*", "y", "*/", "z"}},  // only a word of its own opens a block
      {"a */ b", {"a", "*/", "b"}},              // a lone closer is an ordinary word
      {"a /* b /* c */ d", {"a", "d"}},
      {"a /* b c", {"a"}},                       // an unclosed block runs to the end
      {"/* */ /* */", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = Words(c.text);
    CDataFile::RemoveCommentBlocks(&words);
    EXPECT_EQ(words, c.expected) << c.text;
  }

  // Through a file: the commented words take key positions like any others.
  QuietTrace quiet;
  ScratchFolder dir;
  ScratchFolder::Store("GameData\\Data\\C.Dat", "前 /* 注釈 の 言葉 */ 後ろ 12abc");
  CDataFile file(1);
  std::vector<std::string> words;
  ASSERT_EQ(file.ReadWords("GameData\\Data\\C.Dat", &words), 0);
  EXPECT_EQ(words, Words("前 後ろ 12abc"));
}

// An item whose stored form would hold a blank byte would come back as two words and shift
// every later key position: the writer refuses the whole list and keeps the old file.
TEST(DataFile, WriterRefusesItemsThatWouldNotReadBack) {
  QuietTrace quiet;
  ScratchFolder dir;
  CDataFile file(1);
  std::vector<std::string> good = {"old", "file"};
  ASSERT_EQ(file.WriteLines("GameData\\Data\\W.Dat", &good), 0);
  const std::string before = ReadFileText("GameData/Data/WE.Dat");

  // The byte that enciphers to a space at key position 3.
  std::string bad = "abc";
  bad += static_cast<char>(' ' + KeyLow(3));
  std::vector<std::string> items = {bad};
  EXPECT_FALSE(file.ItemsReadBack(items));
  EXPECT_EQ(file.WriteLines("GameData\\Data\\W.Dat", &items), E_FAIL);
  EXPECT_EQ(items[0], bad);  // untouched
  EXPECT_EQ(ReadFileText("GameData/Data/WE.Dat"), before);

  // A plain space inside an item is safe with this key: its stored byte is no blank.
  std::vector<std::string> spaced = {"a b", "c"};
  EXPECT_TRUE(file.ItemsReadBack(spaced));
  ASSERT_EQ(file.WriteLines("GameData\\Data\\S.Dat", &spaced), 0);
  std::vector<std::string> words;
  ASSERT_EQ(file.ReadWords("GameData\\Data\\S.Dat", &words), 0);
  EXPECT_EQ(words, (std::vector<std::string>{"a b", "c"}));

  // Every byte of " !$*-./" stays a non-space at every key position.
  for (char c : std::string(" !$*-./"))
    for (size_t n = 0; n < 10; ++n) EXPECT_NE(CLineCipher::EncipherByte(c, CDataFile::Key(), n), ' ');
}

TEST(DataFile, FailedWriteReportsFailureAndKeepsTheOldFile) {
  QuietTrace quiet;
  ScratchFolder dir;
  CDataFile file(1);
  std::vector<std::string> items = {"a"};
  EXPECT_EQ(file.WriteLines("GameData\\NoFolder\\X.Dat", &items), E_FAIL);

  std::vector<std::string> first = {"first"};
  ASSERT_EQ(file.WriteLines("GameData\\Save\\SaveData1.Dat", &first), 0);
  const std::string before = ReadFileText("GameData/Save/SaveData1E.Dat");

  // A write that runs out of room half-way (a file-size limit stands in for a full disk).
  std::vector<std::string> second(200, "second");
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int result = file.WriteLines("GameData\\Save\\SaveData1.Dat", &second);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(result, E_FAIL);
  EXPECT_EQ(ReadFileText("GameData/Save/SaveData1E.Dat"), before);
  // No temporary file is left behind.
  EXPECT_EQ(system("ls GameData/Save | grep -q tmp"), 256);
}

TEST(DataFile, PlainVariantKeepsNamesAndBytes) {
  QuietTrace quiet;
  ScratchFolder dir;
  CDataFile file(0);
  std::vector<std::string> items = {"abc", "def"};
  ASSERT_EQ(file.WriteLines("GameData\\Data\\P.Dat", &items), 0);
  EXPECT_EQ(ReadFileText("GameData/Data/P.Dat"), "abc\r\ndef\r\n");
  std::vector<std::string> words;
  ASSERT_EQ(file.ReadWords("GameData\\Data\\P.Dat", &words), 0);
  EXPECT_EQ(words, (std::vector<std::string>{"abc", "def"}));
}

TEST(DataFile, TraceGoesToStandardOutputInUtf8) {
  ScratchFolder dir;
  CDataFile file(1);
  std::vector<std::string> items = {"語"};
  testing::internal::CaptureStdout();
  ASSERT_EQ(file.WriteLines("GameData\\Data\\T.Dat", &items), 0);
  std::vector<std::string> words;
  ASSERT_EQ(file.ReadWords("GameData\\Data\\T.Dat", &words), 0);
  CLineCipher::SetTrace(false);
  file.ReadWords("GameData\\Data\\T.Dat", &words);
  CLineCipher::SetTrace(true);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("\xE5\x85\x83\xE3\x81\xAE\xE6\x96\x87\xE5\xAD\x97\xE5\x88\x97\xEF\xBC\x9A\xE8\xAA\x9E\n"),
            std::string::npos);  // "元の文字列：語" in UTF-8
  EXPECT_NE(out.find("\xE6\x9A\x97\xE5\x8F\xB7\xE5\xBE\x8C\xEF\xBC\x9A"), std::string::npos);  // "暗号後："
  // One deciphering line only: the silenced read adds none.
  const std::string decoded = "\xE5\xBE\xA9\xE5\x8F\xB7\xE5\xBE\x8C\xEF\xBC\x9A\xE8\xAA\x9E\n";  // "復号後：語"
  const size_t at = out.find(decoded);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(out.find(decoded, at + 1), std::string::npos);
}
