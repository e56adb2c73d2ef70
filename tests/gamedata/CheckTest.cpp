// The data check on a tiny data folder written with the game's own writer: the intact folder
// passes, and each broken cross-reference gives a message naming the file and what is
// missing. The generated GameData of the build passes too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/DataFile.h"
#include "data/LineCipher.h"
#include "platform/Encoding.h"
#include "platform/Result.h"
#include "tools/gamedatacheck/ChaseView.h"
#include "tools/gamedatacheck/Check.h"

namespace {

namespace fs = std::filesystem;

// Compares only the start of the name, since rfind with position 0 cannot match further on. The
// constructor uses the answer to sort the names required by the game: a match goes into words and
// is written enciphered, the rest goes into files and is written byte for byte.
bool IsWordFile(const std::string& rel) {
  for (const char* folder : {"Data\\", "Save\\", "Stage\\", "Text\\"})
    if (rel.rfind(folder, 0) == 0) return true;
  return false;
}

// Eleven words, with GameEnd as the eleventh when counted from one. The script cases replace
// GameEnd and expect these numbers: BG in its place is reported at word 11, and in "Right 誰
// GameEnd" the unknown alias is word 12. A word added or dropped before GameEnd shifts the numbers
// in those messages.
const char kOpeningStory[] =
    "Texture 絵 Chara\\A.tga BG 絵 隊長・普： 出撃だ。 . ナレーション： 砂の向こうに敵影。 GameEnd";

// A small complete data folder: one place of two stages that opens a second place, a weapon
// with two levels, an enemy-only weapon, one pilot, and every file the game names.
struct Fixture {
  // Keys are names as the game uses them, with backslashes and without the E that the stored name
  // gets. Names and texts are Shift-JIS, so they are converted before they go into a test's
  // output.
  std::map<std::string, std::string> words;  // word files: game name -> plain text
  std::map<std::string, std::string> files;  // other files: game name -> bytes

  // Builds a folder in which each reference has its target, so that a case can break exactly one.
  // Later assignments replace earlier ones: the models set after the loop over the game's own
  // names win over that loop's placeholders, and a master file set before it would be lost if the
  // loop named it too.
  Fixture() {
    // The values after an attribute belong to levels 1, 2 and so on, so 砲 with two levels has two
    // of each and one customize price for the step between them. The magazines are chosen tightly.
    // By the figures in the expected messages, 砲 takes 0.48 s a round, so 13 rounds last 6.24 s;
    // ガトリング砲 takes 0.16 s, so 40 rounds last 6.4 s. Eight and thirty rounds, at 3.84 s and 4.8 s,
    // are reported.
    words["Data\\PartsMaster.Dat"] =
        "／／パーツ情報 "
        "／／ 大分類 武器 パーツ名 砲 カスタマイズ上限 2 攻撃力 3 4 連射性 1 2 最大弾数 13 14 ホーミング性 1 1 "
        "データファイル名 W カスタマイズ価格 100 価格 10 ／／ "
        "／／ 大分類 武器 パーツ名 ガトリング砲 カスタマイズ上限 1 攻撃力 2 連射性 3 最大弾数 40 ホーミング性 10 "
        "データファイル名 E 価格 10 非売品 ／／ "
        "／／ 大分類 ボディ パーツ名 胴 カスタマイズ上限 1 耐久値 2 データファイル名 B 価格 10 ／／ "
        "／／ 大分類 キャタピラ パーツ名 脚 カスタマイズ上限 1 機動力 1 データファイル名 C 価格 10 ／／ "
        "／／パーツ情報終わり";
    // One row for each tank that can occur: the pilot's 砲 at level 1, the same tank after 砲 is
    // raised to level 2, and the enemy's ガトリング砲. A further level or part in the master needs its
    // rows here, or the intact fixture no longer passes.
    words["Data\\CombinationPartsMaster.Dat"] =
        "砲 1 胴 1 脚 1 Tank\\T1.x "
        "砲 2 胴 1 脚 1 Tank\\T2.x "
        "ガトリング砲 1 胴 1 脚 1 Tank\\T3.x";
    // Pairs of alias and texture. The pilot 隊長 needs 隊長・普 here, and the shop scripts' speaker
    // needs ショップ妹・普; renaming or dropping either one is reported.
    words["Data\\MsgBoxCharaTexMaster.Dat"] =
        "Nothing Nothing 隊長・普 Chara\\A.tga カスタマイズショップ店員・普 Chara\\K.tga ショップ妹・普 Chara\\K.tga";
    // Tab stops start at 2 because 1 is the city window's. The stage counts must agree with the
    // stage files below: 2 for P means P1.stg and P2.stg, 1 for Q means Q1.stg.
    words["Data\\MapItemDataMaster.Dat"] =
        "／／ タブストップ番号 2 マップアイテム名 P マップアイテム位置 10 10 最大ステージ数 2 ／／ "
        "／／ タブストップ番号 3 マップアイテム名 Q マップアイテム位置 20 20 最大ステージ数 1 ／／";
    // Holds one allied pilot with 出撃フラグ 1 and one part of each kind that names him as its owner.
    // The check wants exactly one such flag and a full set of equipped parts, so giving the body
    // to Nothing is already an error.
    words["Save\\InitData.Dat"] =
        "セーブ日時 125 0 0 1 0 0 0 ／／ステージ情報 P 1 1 0 ／／ステージ情報終わり "
        "／／味方タンク情報 ／／ 操縦者名 隊長 タンクタイプ Player1 キャラＩＤ 1 出撃フラグ 1 ／／ ／／味方タンク情報終わり "
        "／／所持パーツ情報 ／／武器 砲 1 隊長 ／／武器終わり ／／ボディ 胴 1 隊長 ／／ボディ終わり "
        "／／キャタピラ 脚 1 隊長 ／／キャタピラ終わり ／／所持パーツ情報終わり 所持金 0";
    // The chain runs P1, P2, then Nothing, and clearing P2 opens Q. Only P1 has an opening story
    // and an enemy, so the cases about enemies, routes and the view at the start all edit that
    // file.
    words["Stage\\P1.stg"] = Stage("P", 1, "P2.stg", "P1OP.Dat", "／／ ／／", true);
    words["Stage\\P2.stg"] = Stage("P", 2, "Nothing", "Nothing", "／／ Q ／／", false);
    words["Stage\\Q1.stg"] = Stage("Q", 1, "Nothing", "Nothing", "／／ ／／", false);
    words["Text\\Stage\\P1OP.Dat"] = kOpeningStory;
    // Only parts that are for sale need a shop description. E, the data name of ガトリング砲, is left
    // out because that part is marked 非売品.
    for (const char* forSale : {"W", "B", "C"})
      words[std::string("Text\\PartsShop\\") + forSale + ".Dat"] = "ショップ妹・普： いい品ですよ。 .";
    for (const std::string& name : gamedatacheck::FilesNamedByTheGame()) {
      // A name ending in .x gets a real model because models are loaded by the check; for other
      // files four bytes are enough. The length test comes first because size() - 2 would wrap
      // around on a shorter name and make substr throw.
      if (IsWordFile(name)) words[name] = "ナレーション： いらっしゃい。";
      else files[name] = name.size() > 2 && name.substr(name.size() - 2) == ".x" ? Model("") : "data";
    }
    // A part's model name is its data name with the level appended, so the two levels of W need W1
    // and W2. E1 is needed as well, although that part is never sold.
    for (const char* part : {"W1", "W2", "E1", "B1", "C1"}) files[std::string("XFile\\Parts\\") + part + ".x"] = PartModel();
    // Only T1 names a texture, so removing Tex.bmp gives a message with a single source.
    files["XFile\\Tank\\T1.x"] = Model("Tex.bmp");
    files["XFile\\Tank\\T2.x"] = Model("");
    files["XFile\\Tank\\T3.x"] = Model("");
    files["XFile\\Stage\\S.x"] = Floor();
    for (const char* texture : {"Tex.bmp", "Chara\\A.tga", "Chara\\K.tga"}) files[std::string("Texture\\") + texture] = "px";
    files["Music\\MIDI\\B.mid"] = "MThd";
  }

  // Writes one stage file as plain words. The caller passes addPlaces with its enclosing ／／ marks,
  // as in "／／ Q ／／", and "Nothing" for a missing next stage or story. The pieces are simply
  // joined, so each must bring its own spaces or two words would run together.
  static std::string Stage(const std::string& place, int number, const std::string& next, const std::string& story,
                           const std::string& addPlaces, bool enemy) {
    std::string text = "／／ステージ情報 ステージ分類 " + place + " ステージ番号 " + std::to_string(number) +
                       " ステージＸファイル名 Stage\\S.x 次のステージファイル " + next + " ＯＰストーリーファイル " +
                       story + " ＥＤストーリーファイル Nothing ＢＧＭファイル B.mid アドプレイス情報 " + addPlaces +
                       " ネクストサイクル情報 Nothing ／／ステージ情報終わり "
                       "／／プレイヤー初期設定 位置 0 0 0 アングル 0 0 0 ／／プレイヤー初期設定終わり ／／敵情報 ";
    // This position passes each placement check: (2, 0, 3) is about 3.6 from the player's start at
    // the origin and about 3.6 from the near end of the wall. The money, 150, is a multiple of 50.
    // The owner name in the parts section below must repeat 敵, or the enemy would have no tank.
    if (enemy) text += "／／ 操縦者名 敵 位置 2 0 3 最大ＨＰ 10 ＨＰ 10 所持金 150 タンクタイプ Zako1 ／／ ";
    text += "／／敵情報終わり ／／敵所持パーツ情報 ";
    if (enemy) text += "／／武器 ガトリング砲 1 敵 ／／武器終わり ／／ボディ 胴 1 敵 ／／ボディ終わり ／／キャタピラ 脚 1 敵 ／／キャタピラ終わり ";
    return text + "／／敵所持パーツ情報終わり";
  }

  // A floor 20 x 20 with its top at y = -0.01 and a wall across x = 5 (z from 5 to 10).
  static std::string Floor() {
    // Corners 0 to 3 make the floor and 4 to 7 the wall, with two triangles each. Starts at y = 0
    // lie 0.01 above the floor, well inside the 0.5 that the check allows, while the case's start
    // at y = 3 does not. A start at (4.5, 0, 7) is 0.5 from the wall, and a route point at x = 30
    // is past the floor's edge at 10.
    return "xof 0303txt 0032\n"
           "Mesh floor {\n 8;\n -10.0;-0.01;-10.0;,\n 10.0;-0.01;-10.0;,\n 10.0;-0.01;10.0;,\n -10.0;-0.01;10.0;,\n"
           " 5.0;0.0;5.0;,\n 5.0;2.0;5.0;,\n 5.0;2.0;10.0;,\n 5.0;0.0;10.0;;\n"
           " 4;\n 3;0,2,1;,\n 3;0,3,2;,\n 3;4,5,6;,\n 3;4,6,7;;\n"
           " MeshMaterialList {\n  1;\n  4;\n  0,0,0,0;;\n  Material {\n   1.0;1.0;1.0;1.0;;\n   0.0;\n"
           "   0.0;0.0;0.0;;\n   0.0;0.0;0.0;;\n  }\n }\n}\n";
  }

  // A one-triangle model; a part's fits a grid cell, its footprint centred on the origin.
  static std::string PartModel() { return Model("", "-0.2;-0.1;-0.1;,\n 0.2;-0.1;0.1;,\n 0.0;0.1;0.0;;"); }
  // Joins corners into the text unchanged, so the caller has to supply exactly three, each closed
  // by ";," and the last by ";;". The part model's corners reach about 0.22 from the vertical axis
  // and are 0.2 high, within the limits of 0.30 and 0.40.
  static std::string Model(const std::string& texture,
                           const std::string& corners = "0.0;0.0;0.0;,\n 1.0;0.0;0.0;,\n 0.0;1.0;0.0;;") {
    std::string x =
        "xof 0303txt 0032\n"
        "template TextureFilename {\n <A42790E1-7810-11cf-8F52-0040333594A3>\n STRING filename;\n}\n"
        "Mesh body {\n 3;\n " + corners + "\n 1;\n 3;0,1,2;;\n"
        " MeshMaterialList {\n  1;\n  1;\n  0;;\n  Material {\n   1.0;1.0;1.0;1.0;;\n   0.0;\n   0.0;0.0;0.0;;\n"
        "   0.0;0.0;0.0;;\n";
    // Without a texture the whole block is left out, since an empty name would still be a
    // reference to a file.
    if (!texture.empty()) x += "   TextureFilename {\n    \"" + texture + "\";\n   }\n";
    return x + "  }\n }\n}\n";
  }

  // Replaces the one occurrence of `from` in a word file.
  void Edit(const std::string& file, const std::string& from, const std::string& to) {
    // Looks the file up before words[file] is used, because operator[] would quietly add an empty
    // entry for a mistyped name. A failed ASSERT leaves only this function; the test goes on but
    // is already marked as failed.
    ASSERT_TRUE(words.count(file)) << file;
    std::string& text = words[file];
    // Takes the first match, so from needs enough context to be unique. "価格 10" alone would hit
    // the customize price, which reads "価格 100"; the price case therefore searches for "カスタマイズ価格
    // 100 価格 10".
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << plat::Cp932ToUtf8(from) << " in " << plat::Cp932ToUtf8(file);
    text.replace(at, from.size(), to);
  }
  void Remove(const std::string& file) {
    // Each erase returns 0 or 1 and both run, so a sum of 1 means that the name was in exactly one
    // map. A mistyped name gives 0 and fails here, not later as a puzzling lack of messages.
    ASSERT_TRUE(words.erase(file) + files.erase(file) == 1) << plat::Cp932ToUtf8(file);
  }

  // Silences the cipher trace while the files are written and then restores the previous setting.
  // The writing is in its own function because a failed ASSERT returns from the function it stands
  // in: control still comes back here and the setting is restored.
  void Write(const std::string& root) const {
    const bool trace = CLineCipher::TraceOn();
    CLineCipher::SetTrace(false);
    WriteFiles(root);
    CLineCipher::SetTrace(trace);
  }

  void WriteFiles(const std::string& root) const {
    // Game names are Shift-JIS and the root is UTF-8. The root is converted first so that the
    // joined path has one encoding when GamePathToFs turns it into a file system path.
    const std::string rootGame = plat::Utf8ToCp932(root);
    fs::create_directories(root + "/Save");
    // No fixture file lies in this folder, so makeParent would never create it, yet the check
    // requires it to exist.
    fs::create_directories(plat::GamePathToFs(rootGame + "\\Text\\セーブデータ"));
    auto makeParent = [&](const std::string& rel) {
      fs::create_directories(fs::path(plat::GamePathToFs(rootGame + "\\" + rel)).parent_path());
    };
    CDataFile file(1);
    for (const auto& [rel, text] : words) {
      // The writer stores a word file under its enciphered name, such as PartsMasterE.Dat for
      // PartsMaster.Dat. WriteLines below still gets the plain name.
      makeParent(CDataFile::EncipheredName(rel));
      std::vector<std::string> items = gamedatacheck::SplitWords(text);
      ASSERT_EQ(file.WriteLines(rootGame + "\\" + rel, &items), 0) << plat::Cp932ToUtf8(rel);
    }
    for (const auto& [rel, bytes] : files) {
      makeParent(rel);
      std::ofstream out(plat::GamePathToFs(rootGame + "\\" + rel), std::ios::binary);
      out << bytes;
      // Also catches a file that could not be opened, since writing to such a stream leaves it in
      // a failed state.
      ASSERT_TRUE(out.good()) << plat::Cp932ToUtf8(rel);
    }
  }
};

// Owns a new folder under /tmp for the length of a test. Copying is disabled because the first
// copy destroyed would delete the folder that the other still uses.
class TempFolder {
 public:
  TempFolder() {
    // mkdtemp overwrites the six X in place, so this must be a writable array. The returned
    // pointer refers to this local array, which is why the path is copied into path_.
    char pattern[] = "/tmp/tpcheckXXXXXX";
    const char* made = mkdtemp(pattern);
    // EXPECT rather than ASSERT, because ASSERT needs to return and cannot be used in a
    // constructor. The fallback name keeps path_ from being built from null.
    EXPECT_NE(made, nullptr);
    path_ = made ? made : "/tmp/tpcheck-failed";
  }
  ~TempFolder() {
    // The overload with an error code does not throw for file system errors; an exception leaving
    // a destructor would end the whole test run.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  // Only names the folder. It does not exist until Fixture::Write or the test itself creates it.
  std::string GameData() const { return path_ + "/GameData"; }

 private:
  std::string path_;
};

// Converts to UTF-8 for printing only; the tests compare the messages in their original Shift-JIS.
std::string Joined(const std::vector<std::string>& messages) {
  std::string all;
  for (const std::string& m : messages) all += plat::Cp932ToUtf8(m) + "\n";
  return all;
}

// The folder lives only for this call and the messages outlast it by value. Each call writes a
// complete folder of its own, so cases cannot affect one another.
std::vector<std::string> CheckFixture(const Fixture& fixture) {
  TempFolder folder;
  fixture.Write(folder.GameData());
  return gamedatacheck::CheckFolder(folder.GameData());
}

// Matches any part of any message, so a case may give just the beginning and leave further
// messages unmentioned. Breaking one reference can cause several messages; a test using this does
// not show that the expected one came alone.
bool HasMessage(const std::vector<std::string>& messages, const std::string& expected) {
  for (const std::string& m : messages)
    if (m.find(expected) != std::string::npos) return true;
  return false;
}

// The baseline for the broken cases: only because the intact folder gives no message can a message
// there be put down to the edit.
TEST(GameDataCheck, IntactFixturePasses) {
  const std::vector<std::string> messages = CheckFixture(Fixture());
  EXPECT_TRUE(messages.empty()) << Joined(messages);
}

// One edit to the intact fixture and the message it must cause. The name becomes part of the
// test's name, so it has to be unique and may hold only letters, digits and underscores.
struct BrokenCase {
  const char* name;
  std::function<void(Fixture&)> breakIt;
  const char* expected;  // part of the message, Shift-JIS
};

const char kStory[] = "Text\\Stage\\P1OP.Dat";

// Most edits are just past a limit, and the numbers in the messages follow from them. An enemy at
// (2, 0, 24) is sqrt(4 + 576) = 24.0832 away, beyond the 23.4375 driven in 3 s; a route point at
// (-20, 0, 15) is 25 away. The off-axis model spans x from 0 to 0.2 and z from 0 to 0.1, hence its
// centre at 0.10 and 0.05. After a change to the fixture's texts, the search strings here must
// still be found.
const BrokenCase kBrokenCases[] = {
    {"MasterFileMissing", [](Fixture& f) { f.Remove("Data\\PartsMaster.Dat"); },
     "Data\\PartsMaster.Dat: missing (stored as Data\\PartsMasterE.Dat)"},
    {"CombinationOfOwnedPartsAtRaisedLevel",
     [](Fixture& f) { f.Edit("Data\\CombinationPartsMaster.Dat", "砲 2 胴 1 脚 1 Tank\\T2.x", ""); },
     "Data\\CombinationPartsMaster.Dat: no tank model for 砲 2 / 胴 1 / 脚 1"},
    {"CombinationOfAnEnemy",
     [](Fixture& f) { f.Edit("Data\\CombinationPartsMaster.Dat", "ガトリング砲 1 胴 1 脚 1 Tank\\T3.x", ""); },
     "Stage\\P1.stg: no tank model in Data\\CombinationPartsMaster.Dat for enemy 敵: ガトリング砲 1 / 胴 1 / 脚 1"},
    {"PartModelOfTheSecondLevel", [](Fixture& f) { f.Remove("XFile\\Parts\\W2.x"); },
     "XFile\\Parts\\W2.x: missing, named by Data\\PartsMaster.Dat"},
    {"PartModelOfAnEnemyOnlyPart", [](Fixture& f) { f.Remove("XFile\\Parts\\E1.x"); },
     "XFile\\Parts\\E1.x: missing, named by Data\\PartsMaster.Dat"},
    {"DescriptionOfAPartForSale", [](Fixture& f) { f.Remove("Text\\PartsShop\\W.Dat"); },
     "Text\\PartsShop\\W.Dat: missing, named by Data\\PartsMaster.Dat"},
    {"NegativePrice", [](Fixture& f) { f.Edit("Data\\PartsMaster.Dat", "カスタマイズ価格 100 価格 10", "カスタマイズ価格 100 価格 -10"); },
     "Data\\PartsMaster.Dat: part 砲 has a negative price (価格 -10)"},
    {"NegativeCustomizePrice",
     [](Fixture& f) { f.Edit("Data\\PartsMaster.Dat", "カスタマイズ価格 100", "カスタマイズ価格 -100"); },
     "Data\\PartsMaster.Dat: part 砲 has a negative customize price for level 1 (カスタマイズ価格 -100)"},
    {"MissingCustomizePrice", [](Fixture& f) { f.Edit("Data\\PartsMaster.Dat", "カスタマイズ価格 100 ", ""); },
     "Data\\PartsMaster.Dat: part 砲 has no customize price for level 1"},
    {"TankModel", [](Fixture& f) { f.Remove("XFile\\Tank\\T2.x"); },
     "XFile\\Tank\\T2.x: missing, named by Data\\CombinationPartsMaster.Dat"},
    {"StageModel", [](Fixture& f) { f.Remove("XFile\\Stage\\S.x"); },
     "XFile\\Stage\\S.x: missing, named by Stage\\P1.stg and 2 more"},
    {"StoryFile", [](Fixture& f) { f.Remove(kStory); },
     "Text\\Stage\\P1OP.Dat: missing, named by Stage\\P1.stg (stored as Text\\Stage\\P1OPE.Dat)"},
    {"StageMusic", [](Fixture& f) { f.Remove("Music\\MIDI\\B.mid"); },
     "Music\\MIDI\\B.mid: missing, named by Stage\\P1.stg"},
    {"MaterialTexture", [](Fixture& f) { f.Remove("Texture\\Tex.bmp"); },
     "Texture\\Tex.bmp: missing, named by XFile\\Tank\\T1.x"},
    {"CharacterTexture",
     [](Fixture& f) { f.Edit("Data\\MsgBoxCharaTexMaster.Dat", "隊長・普 Chara\\A.tga", "隊長・普 Chara\\Gone.tga"); },
     "Texture\\Chara\\Gone.tga: missing, named by Data\\MsgBoxCharaTexMaster.Dat"},
    {"ScriptTexture", [](Fixture& f) { f.Edit(kStory, "Chara\\A.tga", "Chara\\None.tga"); },
     "Texture\\Chara\\None.tga: missing, named by Text\\Stage\\P1OP.Dat"},
    {"ScriptMusic", [](Fixture& f) { f.Edit(kStory, "GameEnd", "MIDILoad MIDI\\X.mid 曲 GameEnd"); },
     "Music\\MIDI\\X.mid: missing, named by Text\\Stage\\P1OP.Dat"},
    {"ScriptGotoTarget", [](Fixture& f) { f.Edit(kStory, "GameEnd", "goto Stage\\Nowhere"); },
     "Text\\Stage\\Nowhere.Dat: missing, named by Text\\Stage\\P1OP.Dat"},
    {"ScriptGotoThroughVariable",
     [](Fixture& f) { f.Edit(kStory, "GameEnd", "string $行先 = Stage\\Nowhere goto $行先"); },
     "Text\\Stage\\Nowhere.Dat: missing, named by Text\\Stage\\P1OP.Dat"},
    {"FixedFileOfTheGame", [](Fixture& f) { f.Remove("Texture\\Title1.tga"); },
     "Texture\\Title1.tga: missing, named by the game"},
    {"FixedScriptOfTheGame", [](Fixture& f) { f.Remove("Text\\PartsShop\\PartsShopStart1.Dat"); },
     "Text\\PartsShop\\PartsShopStart1.Dat: missing, named by the game"},
    {"FaceAliasOfAnAlliedPilot", [](Fixture& f) { f.Edit("Data\\MsgBoxCharaTexMaster.Dat", "隊長・普", "班長・普"); },
     "Data\\MsgBoxCharaTexMaster.Dat: no face picture alias 隊長・普 for the allied pilot 隊長"},
    {"ClerkAlias",
     [](Fixture& f) { f.Edit("Data\\MsgBoxCharaTexMaster.Dat", "ショップ妹・普 Chara\\K.tga", ""); },
     "Data\\MsgBoxCharaTexMaster.Dat: no alias ショップ妹・普"},
    {"StageChainLoops", [](Fixture& f) { f.Edit("Stage\\P2.stg", "次のステージファイル Nothing", "次のステージファイル P1.stg"); },
     "Stage\\P1.stg: the chain of next stage files (次のステージファイル) never ends: P1.stg -> P2.stg -> P1.stg"},
    {"StageChainOnItself",
     [](Fixture& f) { f.Edit("Stage\\Q1.stg", "次のステージファイル Nothing", "次のステージファイル Q1.stg"); },
     "Stage\\Q1.stg: the chain of next stage files (次のステージファイル) never ends: Q1.stg -> Q1.stg"},
    {"StageChainToAMissingFile",
     [](Fixture& f) { f.Edit("Stage\\P2.stg", "次のステージファイル Nothing", "次のステージファイル P9.stg"); },
     "Stage\\P9.stg: missing, named by Stage\\P2.stg"},
    {"StageWithoutNextEntry", [](Fixture& f) { f.Edit("Stage\\Q1.stg", "次のステージファイル Nothing", ""); },
     "Stage\\Q1.stg: no next stage file"},
    {"ClearOpensAnUnlistedPlace", [](Fixture& f) { f.Edit("Stage\\P2.stg", "／／ Q ／／", "／／ Q R ／／"); },
     "Stage\\P2.stg: a clear opens R, which Data\\MapItemDataMaster.Dat does not list"},
    {"StageFileOfAPlace", [](Fixture& f) { f.Edit("Data\\MapItemDataMaster.Dat", "最大ステージ数 1", "最大ステージ数 2"); },
     "Stage\\Q2.stg: missing, named by Data\\MapItemDataMaster.Dat"},
    {"TabStopOfTheCityWindow",
     [](Fixture& f) { f.Edit("Data\\MapItemDataMaster.Dat", "タブストップ番号 3", "タブストップ番号 1"); },
     "Data\\MapItemDataMaster.Dat: place Q has tab stop 1"},
    {"StarValueAboveTen", [](Fixture& f) { f.Edit("Data\\PartsMaster.Dat", "攻撃力 3 4", "攻撃力 3 12"); },
     "Data\\PartsMaster.Dat: part 砲 has 攻撃力 12 at level 2 (the garage shows it as that many ☆: 1 to 10)"},
    {"StarValueMissing", [](Fixture& f) { f.Edit("Data\\PartsMaster.Dat", "機動力 1", ""); },
     "Data\\PartsMaster.Dat: part 脚 has 機動力 0 at level 1"},
    {"StageWithoutPlace", [](Fixture& f) { f.Edit("Stage\\Q1.stg", "ステージ分類 Q", ""); },
     "Stage\\Q1.stg: no place (ステージ分類)"},
    {"EnemyWeaponWithoutLauncher", [](Fixture& f) { f.Edit("Stage\\P1.stg", "ガトリング砲 1 敵", "砲 1 敵"); },
     "Stage\\P1.stg: enemy 敵 has the weapon 砲, which no launcher fires"},
    {"EnemyWithoutHp", [](Fixture& f) { f.Edit("Stage\\P1.stg", "ＨＰ 10 所持金", "ＨＰ 0 所持金"); },
     "Stage\\P1.stg: enemy 敵 has HP 0 of 10"},
    {"TracerWithoutRoute",
     [](Fixture& f) { f.Edit("Stage\\P1.stg", "タンクタイプ Zako1", "タンクタイプ RootTracer1 // //"); },
     "Stage\\P1.stg: enemy 敵 is a RootTracer1 without route points"},
    {"MoneyNotInCoins", [](Fixture& f) { f.Edit("Stage\\P1.stg", "所持金 150", "所持金 120"); },
     "Stage\\P1.stg: enemy 敵 carries 120 (所持金 in coins: a multiple of 50)"},
    {"StageModelMoved",
     [](Fixture& f) { f.Edit("Stage\\P1.stg", "次のステージファイル P2.stg", "位置 0 1 0 次のステージファイル P2.stg"); },
     "Stage\\P1.stg: the stage model is moved or turned"},
    {"StartAboveTheFloor", [](Fixture& f) { f.Edit("Stage\\P1.stg", "位置 0 0 0 アングル", "位置 0 3 0 アングル"); },
     "Stage\\P1.stg: the player's start (0, 3, 0) has no floor within 0.5 below"},
    {"StartNearAWall", [](Fixture& f) { f.Edit("Stage\\P1.stg", "位置 2 0 3", "位置 4.5 0 7"); },
     "Stage\\P1.stg: enemy 敵's start (4.5, 0, 7) is 0.5 from a wall"},
    {"RoutePointOffTheFloor",
     [](Fixture& f) { f.Edit("Stage\\P1.stg", "タンクタイプ Zako1", "タンクタイプ RootTracer1 // 0 0 0 30 0 0 //"); },
     "Stage\\P1.stg: enemy 敵's route point 2 (30, 0, 0) has no floor within 0.5 below"},
    {"TwoPlacesOfOneName", [](Fixture& f) { f.Edit("Data\\MapItemDataMaster.Dat", "マップアイテム名 Q", "マップアイテム名 P"); },
     "Data\\MapItemDataMaster.Dat: places of tab stops 2 and 3 have one name, P"},
    {"TwoPlacesOfOneTabStop",
     [](Fixture& f) { f.Edit("Data\\MapItemDataMaster.Dat", "タブストップ番号 3", "タブストップ番号 2"); },
     "Data\\MapItemDataMaster.Dat: places P and Q have one tab stop, 2; the town map never shows Q"},
    {"PlaceOfTheCitysName",
     [](Fixture& f) { f.Edit("Data\\MapItemDataMaster.Dat", "マップアイテム名 Q", "マップアイテム名 トブリナクスシティ"); },
     "Data\\MapItemDataMaster.Dat: place トブリナクスシティ (tab stop 3) has the city's name"},
    {"ScriptEndsInsideACommand", [](Fixture& f) { f.Edit(kStory, "GameEnd", "BG"); },
     "Text\\Stage\\P1OP.Dat: ends inside the command at word 11 (BG)"},
    {"ScriptEndsOnASpeakerWord", [](Fixture& f) { f.Edit(kStory, "GameEnd", "隊長・普："); },
     "Text\\Stage\\P1OP.Dat: ends on the speaker word at word 11"},
    {"ScriptPictureOfAnUnknownAlias", [](Fixture& f) { f.Edit(kStory, "GameEnd", "Right 誰 GameEnd"); },
     "Text\\Stage\\P1OP.Dat: picture alias 誰 (word 12) is not known"},
    {"ScriptAssignsAnUndeclaredVariable", [](Fixture& f) { f.Edit(kStory, "GameEnd", "$名 = 隊長 GameEnd"); },
     "Text\\Stage\\P1OP.Dat: assigns $名 (word 11) before string declares it"},
    {"ScriptOpensAMenu", [](Fixture& f) { f.Edit(kStory, "GameEnd", "ButtonMenu { }"); },
     "Text\\Stage\\P1OP.Dat: uses ButtonMenu at word 11 (ButtonMenu), which opens a script menu"},
    {"ScriptOpensTheSlotMenu", [](Fixture& f) { f.Edit(kStory, "GameEnd", "SaveMenu 続き"); },
     "Text\\Stage\\P1OP.Dat: uses SaveMenu at word 11 (SaveMenu), which opens a script menu"},
    {"PartModelTooWideForItsCell",
     [](Fixture& f) { f.files["XFile\\Parts\\W2.x"] = Fixture::Model("", "-0.4;0.0;0.0;,\n 0.4;0.0;0.0;,\n 0.0;0.1;0.0;;"); },
     "XFile\\Parts\\W2.x: reaches 0.40 from its turning axis; the grid cells allow 0.30"},
    {"PartModelTooHighForItsRow",
     [](Fixture& f) { f.files["XFile\\Parts\\B1.x"] = Fixture::Model("", "-0.1;-0.3;0.0;,\n 0.1;-0.3;0.0;,\n 0.0;0.3;0.0;;"); },
     "XFile\\Parts\\B1.x: is 0.60 high; the grid rows allow 0.40"},
    {"PartModelOffItsTurningAxis",
     [](Fixture& f) { f.files["XFile\\Parts\\C1.x"] = Fixture::Model("", "0.0;0.0;0.0;,\n 0.2;0.0;0.0;,\n 0.0;0.1;0.1;;"); },
     "XFile\\Parts\\C1.x: its footprint is centred at x 0.10, z 0.05, off its turning axis"},
    {"InitialGameWithoutSortiePilot",
     [](Fixture& f) { f.Edit("Save\\InitData.Dat", "出撃フラグ 1", "出撃フラグ 0"); },
     "Save\\InitData.Dat: 0 allied units have 出撃フラグ 1; exactly one goes out"},
    {"InitialGameWithTwoSortiePilots",
     [](Fixture& f) {
       // The text searched for is the end mark of the pilot's entry plus the end of the section.
       // The replacement closes that entry, adds a second unit with its own flag, and closes the
       // section again, which makes the count 2.
       f.Edit("Save\\InitData.Dat", "／／ ／／味方タンク情報終わり",
              "／／ ／／ 操縦者名 副長 キャラＩＤ 2 出撃フラグ 1 ／／ ／／味方タンク情報終わり");
     },
     "Save\\InitData.Dat: 2 allied units have 出撃フラグ 1"},
    {"InitialGameTankWithoutBody", [](Fixture& f) { f.Edit("Save\\InitData.Dat", "胴 1 隊長", "胴 1 Nothing"); },
     "Save\\InitData.Dat: the allied pilot 隊長 has no ボディ equipped"},
    {"PartNameWithOneByteCharacters", [](Fixture& f) { f.Edit("Data\\PartsMaster.Dat", "パーツ名 ガトリング砲", "パーツ名 ガトリング砲2"); },
     "Data\\PartsMaster.Dat: the part name ガトリング砲2 is not all full-width characters"},
    {"PilotNameWithOneByteCharacters",
     [](Fixture& f) {
       // Adds a second unit in the same way but without a sortie flag. Its name ends in a one-byte
       // digit after full-width letters, so it is that last character which breaks the rule.
       f.Edit("Save\\InitData.Dat", "／／ ／／味方タンク情報終わり", "／／ ／／ 操縦者名 Ｂｅｎ1 キャラＩＤ 2 ／／ ／／味方タンク情報終わり");
     },
     "Save\\InitData.Dat: the pilot name Ｂｅｎ1 is not all full-width characters"},
    {"ScriptHoldsOnBattle", [](Fixture& f) { f.Edit(kStory, "GameEnd", "Battle"); },
     "Text\\Stage\\P1OP.Dat: uses Battle at word 11 (Battle), which holds the script"},
    // The fixture's sortie tank (脚, mobility 1) drives 7.8 a second: 3 s reach 23.4.
    {"EnemyStartBeyondADrive", [](Fixture& f) { f.Edit("Stage\\P1.stg", "位置 2 0 3", "位置 2 0 24"); },
     "Stage\\P1.stg: enemy 敵's start (2, 0, 24) is 24.0832 from the player's start, beyond 3 s of driving (23.4375)"},
    {"RoutePointBeyondADrive",
     [](Fixture& f) { f.Edit("Stage\\P1.stg", "タンクタイプ Zako1", "タンクタイプ RootTracer1 // 2 0 3 -20 0 15 //"); },
     "Stage\\P1.stg: enemy 敵's route point 2 (-20, 0, 15) is 25 from the player's start, beyond 3 s of driving"},
    {"NoEnemyInViewAtTheStart", [](Fixture& f) { f.Edit("Stage\\P1.stg", "位置 2 0 3", "位置 2 0 -3"); },
     "Stage\\P1.stg: no enemy shows at the start between the head-up display's band (rows 0 to 70) and the player's tank"},
    {"EnemyOnlyBehindTheBand", [](Fixture& f) { f.Edit("Stage\\P1.stg", "位置 2 0 3", "位置 0 0 9"); },
     "Stage\\P1.stg: no enemy shows at the start between the head-up display's band"},
    {"EnemyOnlyBesideTheView", [](Fixture& f) { f.Edit("Stage\\P1.stg", "位置 2 0 3", "位置 6 0 3"); },
     "Stage\\P1.stg: no enemy shows at the start between the head-up display's band"},
    {"TracerRouteBehindThePlayer",
     [](Fixture& f) { f.Edit("Stage\\P1.stg", "タンクタイプ Zako1", "タンクタイプ RootTracer1 // -5 0 -5 5 0 -5 //"); },
     "Stage\\P1.stg: enemy 敵's route never passes through the player's view at the start"},
    {"MagazineEmptiedInUnderSixSeconds", [](Fixture& f) { f.Edit("Data\\PartsMaster.Dat", "最大弾数 13 14", "最大弾数 8 14"); },
     "Data\\PartsMaster.Dat: part 砲 fires its 8 rounds (最大弾数) at level 1 in 3.84 s of held fire, one every 30 updates"},
    {"FastWeaponWithASmallMagazine", [](Fixture& f) { f.Edit("Data\\PartsMaster.Dat", "最大弾数 40", "最大弾数 30"); },
     "Data\\PartsMaster.Dat: part ガトリング砲 fires its 30 rounds (最大弾数) at level 1 in 4.8 s of held fire, one every 10 updates"},
};

// GoogleTest finds this through the type's namespace and uses it to show the parameter; otherwise
// it would print the raw bytes of the struct.
void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.name; }

class GameDataCheckBroken : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(GameDataCheckBroken, NamesTheFileAndTheMissingThing) {
  const BrokenCase& c = GetParam();
  Fixture fixture;
  // Must run before CheckFixture, which writes the fixture to disk. The fixture is new for each
  // case, so the edits do not add up.
  c.breakIt(fixture);
  const std::vector<std::string> messages = CheckFixture(fixture);
  EXPECT_TRUE(HasMessage(messages, c.expected)) << "expected: " << plat::Cp932ToUtf8(c.expected) << "\ngot:\n"
                                                << Joined(messages);
}

// The last argument replaces the running index with the case's name, so a single case can be
// chosen with a filter such as *TankModel.
INSTANTIATE_TEST_SUITE_P(Cases, GameDataCheckBroken, ::testing::ValuesIn(kBrokenCases),
                         [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

TEST(GameDataCheck, FoldersTheGameWritesIntoMustExist) {
  TempFolder folder;
  Fixture().Write(folder.GameData());
  // Removed after writing, because Write always creates it. The folder is empty, so no check of a
  // named file would notice that it is gone.
  fs::remove_all(plat::GamePathToFs(plat::Utf8ToCp932(folder.GameData()) + "\\Text\\セーブデータ"));
  EXPECT_TRUE(HasMessage(gamedatacheck::CheckFolder(folder.GameData()), "Text\\セーブデータ: missing folder"));
}

TEST(GameDataCheck, WordThatTheCipherWouldSplit) {
  // A first byte that the first key character turns into a space: the word falls apart on
  // reading. The stored file is written past the writer's own guard, as a hand-made or
  // foreign file would be.
  const char first = static_cast<char>(' ' + (CDataFile::Key()[0] & 0x0F));
  TempFolder folder;
  const Fixture fixture;
  // Also creates the Data folder that the hand-made stored file goes into further down.
  fixture.Write(folder.GameData());
  // Lies next to GameData inside the temporary folder, so the destructor of TempFolder removes it
  // even if the test stops early.
  const std::string source = folder.GameData() + "-words";
  fs::create_directories(source + "/Data");
  {
    // The inner block closes the stream, so the text is on disk before the check reads it. The
    // same holds for the other two blocks.
    std::ofstream plain(source + "/Data/Note.Dat", std::ios::binary);
    plain << first << "ab cd";
  }
  const std::string plainBytes = std::string(1, first) + "abcd";
  std::string stored;
  size_t n = 0;
  for (size_t i = 0; i < plainBytes.size(); ++i) {
    // The key position n runs on across the word break and counts only enciphered bytes. The
    // separators are added in plain form and do not advance it.
    stored += static_cast<char>(CLineCipher::EncipherByte(static_cast<unsigned char>(plainBytes[i]), CDataFile::Key(), n++));
    // Index 2 is the last byte of the first word, made of the special byte, a and b; the break
    // goes after it and "cd" follows as the second word.
    if (i == 2) stored += " \r\n";
  }
  stored += " \r\n";
  {
    std::ofstream out(folder.GameData() + "/Data/NoteE.Dat", std::ios::binary);
    out << stored;
  }
  const std::vector<std::string> messages = gamedatacheck::CheckWordSources(folder.GameData(), source);
  EXPECT_TRUE(HasMessage(messages, "Data\\Note.Dat: word 1 (" + std::string(1, first) + "ab) does not read back as written"))
      << Joined(messages);

  // Written through the game's writer, the same source reads back as written.
  std::filesystem::remove(source + "/Data/Note.Dat");
  {
    std::ofstream plain(source + "/Data/Note.Dat", std::ios::binary);
    plain << "/* note */ ab cd";
  }
  // The same five words as in the source, with the comment marks as words of their own. WriteLines
  // replaces the stored file made by hand above, so the second check compares a matching pair.
  std::vector<std::string> items = {"/*", "note", "*/", "ab", "cd"};
  CDataFile file(1);
  ASSERT_EQ(file.WriteLines(plat::Utf8ToCp932(folder.GameData()) + "\\Data\\Note.Dat", &items), 0);
  EXPECT_TRUE(gamedatacheck::CheckWordSources(folder.GameData(), source).empty());
  fs::remove_all(source);
}

TEST(GameDataCheck, SourceWithoutStoredFile) {
  TempFolder folder;
  // Has to exist before the next path is used: the system resolves "GameData/.." only if GameData
  // is there.
  fs::create_directories(folder.GameData());
  const std::string source = folder.GameData() + "/../words";
  fs::create_directories(source + "/Stage");
  // The temporary stream is destroyed at the end of the statement, so the file is closed before
  // the check runs. The expected name shows that the E goes before the extension: X1.stg is stored
  // as X1E.stg.
  std::ofstream(source + "/Stage/X1.stg") << "a";
  EXPECT_TRUE(HasMessage(gamedatacheck::CheckWordSources(folder.GameData(), source),
                         "Stage\\X1.stg: missing (stored as Stage\\X1E.stg)"));
}

TEST(GameDataCheck, ModelThatDoesNotLoad) {
  Fixture fixture;
  // The text stops inside the first of three announced corners. The file exists and is named by
  // the combinations, so it is the loading that fails here and not the search for the file.
  fixture.files["XFile\\Tank\\T2.x"] = "xof 0303txt 0032\nMesh body {\n 3;\n 0.0;0.0;";
  EXPECT_TRUE(HasMessage(CheckFixture(fixture), "XFile\\Tank\\T2.x: does not load as a model"));
}

// The figures the view check rests on, for a box of the shipped tanks' size (0.73 wide, 0.46
// high, 0.95 long): whole below the head-up display's band within 11.9 ahead, whole on screen
// within 31.6; and the projection itself on the player's camera.
TEST(GameDataCheck, ChaseViewDistances) {
  const plat::Vec3 lo{-0.365f, 0, -0.5f}, hi{0.365f, 0.46f, 0.45f};
  // The last argument is the screen row that the box must stay below. A tank further ahead appears
  // higher up, so the lower limit of the band is reached sooner than the screen's top at row 0:
  // 11.9 against 31.6.
  EXPECT_NEAR(gamedatacheck::ChaseView::TankAheadWithin(lo, hi, gamedatacheck::kHudBandBottom), 11.9f, 0.05f);
  EXPECT_NEAR(gamedatacheck::ChaseView::TankAheadWithin(lo, hi, 0), 31.6f, 0.05f);
  // Its foot (a flat box on the floor): behind the band beyond 15.5, above the screen beyond 39.7.
  const plat::Vec3 footHi{0.365f, 0, 0.45f};
  // With no height the box can go further before it reaches the row. Between 11.9 and 15.5 ahead,
  // the band therefore covers the tank's upper part while its foot still shows.
  EXPECT_NEAR(gamedatacheck::ChaseView::TankAheadWithin(lo, footHi, gamedatacheck::kHudBandBottom), 15.5f, 0.05f);
  EXPECT_NEAR(gamedatacheck::ChaseView::TankAheadWithin(lo, footHi, 0), 39.7f, 0.05f);

  // Seen from a start turned round (facing -z) and moved: the same view, turned and moved.
  const gamedatacheck::ChaseView turned({5, 0, 5}, {0, 180, 0});
  // The viewer at z = 5 looks towards -z, so z = -5 is 10 ahead, nearer than the 11.9 at which the
  // band begins to cover the tank. With the same x as the viewer, it is centred on column 400.
  const gamedatacheck::ScreenBox ahead = turned.Project(lo, hi, {5, 0, -5}, {0, 0, 0});
  EXPECT_TRUE(ahead.inFront);
  EXPECT_NEAR((ahead.left + ahead.right) / 2, 400, 1);
  const gamedatacheck::ScreenBox own = turned.Own(lo, hi);
  // The upper edge of the player's own tank is the lower limit of the region; a target has to show
  // between the band and that row.
  EXPECT_TRUE(gamedatacheck::ChaseView::InViewRegion(ahead, own.top));
  EXPECT_GT(own.top, 300) << "the player's own tank stands in the lower half";
  // Behind the viewer: not in front, so never in view, wherever it projects.
  EXPECT_FALSE(turned.Project(lo, hi, {5, 0, 12}, {0, 0, 0}).inFront);
  // To the side, within the band's distance: off the screen's edge.
  EXPECT_FALSE(gamedatacheck::ChaseView::InViewRegion(turned.Project(lo, hi, {-3, 0, -3}, {0, 0, 0}), own.top));
}

TEST(GameDataCheck, GeneratedFolderPasses) {
  const std::string root = std::string(TP_BINARY_DIR) + "/GameData";
  // Stops here if the build has not made the folder, so that the failure names the cause and not a
  // long list of missing files.
  ASSERT_TRUE(fs::is_directory(root)) << "the build makes " << root;
  std::vector<std::string> messages = gamedatacheck::CheckFolder(root);
  const std::vector<std::string> words = gamedatacheck::CheckWordSources(root, std::string(TP_SOURCE_DIR) + "/content/words");
  // Both checks run before the single expectation, so one failed run lists the broken references
  // together with the words that do not read back.
  messages.insert(messages.end(), words.begin(), words.end());
  EXPECT_TRUE(messages.empty()) << Joined(messages);
}

}  // namespace

