#include "tools/gamedatacheck/Check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <cstdio>
#include <cstring>

#include "data/DataFile.h"
#include "data/GameRecord.h"
#include "data/LineCipher.h"
#include "data/MapItemMaster.h"
#include "data/PartsMaster.h"
#include "data/SaveFile.h"
#include "battle/Tank.h"
#include "data/StageFile.h"
#include "platform/Encoding.h"
#include "platform/Result.h"
#include "platform/XMesh.h"
#include "scenes/TownMapScene.h"
#include "tools/gamedatacheck/ChaseView.h"

namespace gamedatacheck {
namespace {

namespace fs = std::filesystem;

// These names serve both as paths below the root and as the file part of messages. They are the
// plain names; the stored name is worked out from them when a file is looked up or reported.
const char kPartsMaster[] = "Data\\PartsMaster.Dat";
const char kComboMaster[] = "Data\\CombinationPartsMaster.Dat";
const char kMapItemMaster[] = "Data\\MapItemDataMaster.Dat";
const char kCharaMaster[] = "Data\\MsgBoxCharaTexMaster.Dat";
const char kInitData[] = "Save\\InitData.Dat";
// Not a path: it stands as the referrer of the fixed files, so a message reads "missing, named by
// the game".
const char kTheGame[] = "the game";

// Needed whatever the masters say. The entries below Text are word files and are listed here under
// their plain names, as StoredName turns them into the enciphered ones when they are looked up.
const char* const kFixedFiles[] = {
    // models
    "XFile\\Bakuhatu1.x", "XFile\\Tobrinax1.x", "XFile\\MenuMap1.x", "XFile\\Missile1.x", "XFile\\Lazer1.x",
    "XFile\\GatlingMissile1.x", "XFile\\Money50.x", "XFile\\Money100.x", "XFile\\Money500.x",
    // pictures
    "Texture\\Title1.tga", "Texture\\Number1.tga", "Texture\\Skyboard1.bmp", "Texture\\MouseCursor1.tga",
    "Texture\\MenuFrame1.tga", "Texture\\MenuCursor1.tga", "Texture\\Cursor1.tga", "Texture\\Icon\\Bullet.dds",
    "Texture\\Msg\\Time Up!!.dds", "Texture\\TobrinaxGauge\\Contents2.bmp", "Texture\\CGauge2\\Contents.tga",
    "Texture\\CGauge2\\Container.tga", "Texture\\Lockon\\LockMark2.tga", "Texture\\Lockon\\LockArea.tga",
    "Texture\\MsgBox\\MsgBox.dds", "Texture\\MsgBox\\Cursor.tga", "Texture\\MsgBox\\CharaPicFrame.dds",
    "Texture\\Button\\ArmsButton.dds", "Texture\\Button\\BodyButton.dds", "Texture\\Button\\CaterpillarButton.dds",
    "Texture\\Button\\ComeOutButton.dds", "Texture\\Button\\EquipChangeButton.dds",
    "Texture\\Button\\SallyCharaChangeButton.dds", "Texture\\Button\\YesButton.dds", "Texture\\Button\\NoButton.dds",
    // sound effects and scene music
    "Music\\SE\\Hit1.wav", "Music\\SE\\Laser1.wav", "Music\\SE\\MissileEx.wav", "Music\\SE\\Explosion.wav",
    "Music\\SE\\AppearMoney.wav", "Music\\SE\\GetMoney.wav", "Music\\MIDI\\Title.mid", "Music\\MIDI\\StageSelect.mid",
    "Music\\MIDI\\Garage.mid", "Music\\MIDI\\CustomizeShop.mid", "Music\\MIDI\\PartsShop.mid",
    "Music\\MIDI\\Prologue.mid", "Music\\MIDI\\Ending.mid",
    // scripts
    "Text\\Prologue\\Prologue1.Dat", "Text\\Ending\\Ending1.Dat", "Text\\Garage\\DonoPartswoChange1.Dat",
    "Text\\PartsShop\\PartsShopStart1.Dat", "Text\\PartsShop\\NaniwoOsagashi1.Dat",
    "Text\\CustomizeShop\\CustomizeShopStart1.Dat", "Text\\CustomizeShop\\NaniwoCustomize1.Dat",
};

// The speakers of the two shops' pages.
const char* const kClerkAliases[] = {"カスタマイズショップ店員・普", "ショップ妹・普"};

// The folder the game writes script saves into; what is there is no script.
const char kScriptSaveFolder[] = "Text\\セーブデータ";

// Script commands with the number of argument words each takes (the "$" assignment and
// "string" are handled on their own).
const std::map<std::string, int>& CommandArity() {
  // The lookup is exact, so a command that is accepted in two spellings has two entries. The walk
  // moves on by the count plus one: TexLoad with 1 moves it two words, "." with 0 moves it one.
  static const std::map<std::string, int> arity = {
      {"NextScriptFile", 1}, {"FadeIn", 1}, {"FadeOut", 1}, {"MIDILoad", 2}, {"SELoad", 2},  {"MIDIPlay", 1},
      {"SEPlay", 1},         {"TexLoad", 1}, {"TexUnload", 1}, {"Save", 2},    {"save", 2},    {"Texture", 2},
      {"texture", 2},        {"goto", 1},   {"BG", 1},       {"bg", 1},       {"Right", 1},   {"right", 1},
      {"Center", 1},         {"center", 1}, {"WideCenter", 1}, {"Left", 1},   {"left", 1},    {"Clear", 1},
      {".", 0},
  };
  return arity;
}

// Commands that leave a script standing where it is in the shipped game, with why.
const std::map<std::string, std::string>& HoldingCommands() {
  // CheckScript looks here before it looks at the arity table and stops at a hit. The text
  // completes the sentence "uses X at word N (X), which ...", so a new entry has to begin with a
  // verb.
  static const std::map<std::string, std::string> holding = {
      {"Battle", "holds the script on that word"},
      {"Map", "holds the script on that word"},
      {"キーコンフィグ", "holds the script in the key configuration"},
      {"FontMenu", "opens a script menu"},
      {"ButtonMenu", "opens a script menu"},
      {"SaveMenu", "opens a script menu"},
      {"LoadMenu", "opens a script menu"},
      {"Load", "needs a script save file, and none is shipped"},
      {"load", "needs a script save file, and none is shipped"},
  };
  return holding;
}

// The commands whose first argument must be a known picture alias. They need an entry in the arity
// table as well, because the alias is tested after the arguments have been found there. Texture is
// left out: it declares an alias instead of using one.
const char* const kPictureCommands[] = {"TexLoad", "TexUnload", "BG",   "bg",         "Right", "right",
                                        "Center",  "center",    "WideCenter", "Left", "left"};

// Counts of type size_t are cast to long by the callers.
std::string Number(long n) { return std::to_string(n); }

// A name below the folder as the game writes it, from a relative file-system path.
std::string GameName(const fs::path& relative) {
  // generic_string separates folders with '/', so one replacement gives the game's form.
  std::string name = plat::Utf8ToCp932(relative.generic_string());
  // Going byte by byte is sound here: the second byte of a two-byte character in code page 932 is
  // 0x40 or above, so a '/' (0x2F) found is a real separator and not half a character.
  for (char& c : name)
    if (c == '/') c = '\\';
  return name;
}

// The name a stored word file stands for: without the "E" before its first ".".
bool PlainNameOfStored(const std::string& stored, std::string* plain) {
  // Works on the first "." of the whole relative path, folders included. "Stage\Town1E.stg" has it
  // at index 12 with the "E" at 11, so the result is "Stage\Town1" plus ".stg". A leading "." is
  // turned down before the byte in front of it is read, and on false the output is left as it was.
  const size_t dot = stored.find('.');
  if (dot == std::string::npos || dot == 0 || stored[dot - 1] != 'E') return false;
  *plain = stored.substr(0, dot - 1) + stored.substr(dot);
  return true;
}

// False means the file could not be opened. An empty file gives an empty string and true:
// inserting an empty buffer sets the fail bit of the string stream, which is not tested here.
bool ReadBytes(const fs::path& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *bytes = s.str();
  return true;
}

// Keeps the cipher's trace off while a check runs.
class QuietCipher {
 public:
  // The trace switch belongs to the cipher class as a whole, so its state is saved first and put
  // back by the destructor, on whichever way the scope is left. Copying is barred, as a copy would
  // put the state back a second time.
  QuietCipher() : was_(CLineCipher::TraceOn()) { CLineCipher::SetTrace(false); }
  ~QuietCipher() { CLineCipher::SetTrace(was_); }
  QuietCipher(const QuietCipher&) = delete;
  QuietCipher& operator=(const QuietCipher&) = delete;

 private:
  bool was_;
};

class Checker {
 public:
  // The root comes in as UTF-8 and is kept in two forms, one for file-system calls that take it
  // directly and one in code page 932 to put before the game's names.
  explicit Checker(const std::string& root) : rootFs_(root), rootGame_(plat::Utf8ToCp932(root)) {}

  std::vector<std::string> Run() {
    CheckFolders();
    for (const std::string& file : FilesNamedByTheGame()) Need(file, kTheGame);
    ReadMasters();
    CheckCombinations();
    CheckPartModels();
    CheckPartModelSizes();
    CheckInitialGame();
    CheckFullWidthNames();
    CheckShopParts();
    CheckPartStars();
    CheckHeldFire();
    CheckCharaMaster();
    CheckMapItems();
    CheckTabStops();
    CheckPlaceNames();
    CheckStages();
    CheckModelTextures();
    CheckScripts();
    ReportMissingFiles();
    return messages_;
  }

 private:
  std::string Game(const std::string& rel) const { return rootGame_ + "\\" + rel; }
  // Word files (everything below Data, Save, Stage and Text) are stored under their
  // enciphered names.
  static bool IsWordFile(const std::string& rel) {
    // The closing backslash is part of the comparison, so a folder whose name merely begins with
    // "Stage" or "Text" does not count as one of these.
    for (const char* folder : {"Data\\", "Save\\", "Stage\\", "Text\\"})
      if (rel.compare(0, std::strlen(folder), folder) == 0) return true;
    return false;
  }
  // Pictures, models and music keep their names on disk; word files are looked up under the
  // enciphered one.
  static std::string StoredName(const std::string& rel) {
    return IsWordFile(rel) ? CDataFile::EncipheredName(rel) : rel;
  }
  bool Exists(const std::string& rel) const { return plat::GameFileExists(Game(StoredName(rel))); }

  void Report(const std::string& file, const std::string& what) {
    // The whole line is the key for dropping repeats, so two checks may report the same finding as
    // long as they word it alike. An empty next stage file, for one, is found by both
    // CheckStageBattle and the chain walk and gives one line. Messages keep the order in which
    // they were first found.
    std::string message = file + ": " + what;
    if (seen_.insert(message).second) messages_.push_back(std::move(message));
  }

  // A file that must be there because `referrer` names it; checked at the end, once per file.
  void Need(const std::string& rel, const std::string& referrer) { needed_[rel].push_back(referrer); }

  // Takes the plain name and reports a failed read itself, so callers just test the result and
  // leave the words alone on false.
  bool ReadWordFile(const std::string& rel, std::vector<std::string>* words) {
    CDataFile file(1);
    if (FAILED(file.ReadWords(Game(rel), words))) {
      Report(rel, "missing (stored as " + CDataFile::EncipheredName(rel) + ")");
      return false;
    }
    return true;
  }

  // The word files of a folder below the root, by the names the game reads them under.
  std::vector<std::string> WordFilesIn(const std::string& folderRel, const std::string& skipRel = "") {
    // Returns plain names that start with the folder, such as "Stage\Town1.stg", and reports files
    // that do not carry a stored name. A folder that is not there gives an empty list and no
    // message.
    std::vector<std::string> names;
    const fs::path base = fs::path(rootFs_);
    const fs::path folder = plat::GamePathToFs(Game(folderRel));
    // With an error code passed in, the file-system calls report trouble through it instead of
    // throwing out of the check.
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return names;
    for (fs::recursive_directory_iterator it(folder, ec), end; it != end; it.increment(ec)) {
      if (ec) break;
      if (!it->is_regular_file(ec)) continue;
      // Taken relative to the root and not to the folder, so the name matches the form used for
      // needed files and messages.
      const std::string stored = GameName(fs::relative(it->path(), base, ec));
      // Comparing one character beyond the skipped name takes in the backslash, so a neighbour
      // whose name merely begins the same is still read.
      if (!skipRel.empty() && stored.compare(0, skipRel.size() + 1, skipRel + "\\") == 0) continue;
      std::string plain;
      if (PlainNameOfStored(stored, &plain)) names.push_back(plain);
      else Report(stored, "not a stored word file (its name has no \"E\" before the first \".\")");
    }
    // A directory is walked in no set order; sorting keeps the messages in the same order from run
    // to run.
    std::sort(names.begin(), names.end());
    return names;
  }

  void CheckFolders() {
    for (const std::string folder : {"Save", kScriptSaveFolder}) {
      std::error_code ec;
      if (!fs::is_directory(plat::GamePathToFs(Game(folder)), ec))
        Report(folder, "missing folder (the game writes its saves there)");
    }
  }

  void ReadMasters() {
    std::vector<std::string> words;
    partsRead_ = ReadWordFile(kPartsMaster, &words);
    if (partsRead_) ReadPartsMasterWords(words, byPrice_, byName_);
    comboRead_ = ReadWordFile(kComboMaster, &words);
    if (comboRead_) ReadCombinationWords(words, combos_);
    if (ReadWordFile(kCharaMaster, &words)) {
      charaRead_ = true;
      ReadCharaTextureWords(words, [this](const std::string& alias, const std::string& file) {
        if (aliases_.emplace(alias, file).second && file != "Nothing") Need("Texture\\" + file, kCharaMaster);
      });
    }
    if (ReadWordFile(kMapItemMaster, &words)) {
      mapItemsRead_ = true;
      ReadMapItemWords(words, mapItems_, &placesWithoutTabStop_);
    }
    if (ReadWordFile(kInitData, &words)) {
      initRead_ = true;
      ReadSaveRecordWords(words, byName_, initData_);
    }
  }

  // Every part the player can come to own: the initial game's and every part for sale. Any
  // owned part can go on any tank and be raised to its level limit, so every combination of
  // them at every level needs a tank model.
  void CheckCombinations() {
    // Without both tables the loops below would either find nothing to do or report each
    // combination as missing, on top of the message about the unreadable file.
    if (!partsRead_ || !comboRead_) return;
    // Maps the part name to its level limit, one map for each kind. emplace leaves a name that is
    // already there alone, so for a part that is both for sale and in the initial game the
    // master's limit counts.
    std::map<std::string, int> ownable[kPartKindCount];
    for (int kind = 0; kind < kPartKindCount; ++kind) {
      for (const auto& [name, part] : byName_[kind])
        if (!part->notForSale) ownable[kind].emplace(name, part->levelLimit);
      for (const auto& [name, part] : initData_.partsByName[kind]) ownable[kind].emplace(name, part->levelLimit);
    }
    // In the order of the kind index, as the loops below take 0, 1 and 2 for weapon, body and
    // caterpillar.
    const char* const kindNames[] = {"weapon", "body", "caterpillar"};
    // A kind without parts makes the nested loops run zero times, so nothing further down would
    // show that it is empty.
    for (int kind = 0; kind < kPartKindCount; ++kind)
      if (ownable[kind].empty()) Report(kPartsMaster, std::string("no ") + kindNames[kind] + " part the player can own");
    // Counts all gaps, though the first 20 alone are listed. Two parts of each kind with a limit
    // of 3 already make 2 x 2 x 2 x 27 = 216 combinations, so one missing part could flood the
    // list.
    long missing = 0;
    ComboKey key;
    for (const auto& [weapon, weaponLimit] : ownable[0])
      for (const auto& [body, bodyLimit] : ownable[1])
        for (const auto& [caterpillar, caterpillarLimit] : ownable[2])
          for (int w = 1; w <= weaponLimit; ++w)
            for (int b = 1; b <= bodyLimit; ++b)
              for (int c = 1; c <= caterpillarLimit; ++c) {
                key = {weapon, w, body, b, caterpillar, c};
                if (combos_.count(key)) continue;
                if (++missing <= 20) Report(kComboMaster, "no tank model for " + KeyText(key));
              }
    // With 25 gaps, 20 lines are followed by "and 5 more".
    if (missing > 20) Report(kComboMaster, "and " + Number(missing - 20) + " more combinations without a tank model");
    // Goes over the whole table, so a model is needed even when its combination is made of parts
    // the player cannot own.
    for (const auto& [key, model] : combos_) Need("XFile\\" + model, kComboMaster);
  }

  // Gives the three names with their levels, such as "A 1 / B 2 / C 3", for messages about the
  // player's combinations and the enemies' alike.
  static std::string KeyText(const ComboKey& key) {
    return key.weaponName + " " + Number(key.weaponLevel) + " / " + key.bodyName + " " + Number(key.bodyLevel) + " / " +
           key.caterpillarName + " " + Number(key.caterpillarLevel);
  }

  void CheckPartModels() {
    for (const auto& byName : byName_)
      for (const auto& [name, part] : byName) {
        // Such a part would slip through the loop below without asking for a model, hence a
        // message of its own.
        if (part->levelLimit < 1) Report(kPartsMaster, "part " + name + " has no level (カスタマイズ上限 below 1)");
        // Levels count from 1 and are part of the file name: a data file "Gun" with a limit of 2
        // needs Gun1.x and Gun2.x.
        for (int level = 1; level <= part->levelLimit; ++level)
          Need("XFile\\Parts\\" + part->dataFile + Number(level) + ".x", kPartsMaster);
      }
  }

  // The garage and the shops draw every part model in a grid of cells 0.6 apart in a row and
  // 0.4 or 0.6 apart in a column, the shops turning each model about its vertical axis: a
  // part model turns in place (its footprint centred on the axis) and stays inside its cell
  // however it turns.
  void CheckPartModelSizes() {
    // The radius is half of the 0.6 between cells, so two neighbours turning at once do not meet.
    // The height is the smaller of the two row distances. The last value is the slack for a
    // footprint slightly off centre.
    constexpr float kMostRadius = 0.3f, kMostHeight = 0.4f, kMostOffCentre = 0.02f;
    // A set, because parts may share a data file; each model is then loaded and reported once.
    std::set<std::string> files;
    for (const auto& byName : byName_)
      for (const auto& [name, part] : byName)
        for (int level = 1; level <= part->levelLimit; ++level)
          files.insert("XFile\\Parts\\" + part->dataFile + Number(level) + ".x");
    for (const std::string& rel : files) {
      plat::MeshData mesh;
      std::string error;
      // The tests run left to right, so the file is loaded only if it exists and the mesh is
      // looked at only if it loaded. Past this point there is at least one vertex, which the
      // bounds below rely on.
      if (!Exists(rel) || !plat::LoadXMeshFromFile(plat::GamePathToFs(Game(rel)), &mesh, &error) ||
          mesh.vertices.empty())
        continue;  // reported as missing or not loading
      float lo[3], hi[3];
      // Starts from the first vertex and not from 0, which would stretch the box of a model lying
      // wholly to one side out to the origin. Here and below x, y and z are read as three floats
      // in a row, so the vertex type has to keep them together in that order.
      for (int i = 0; i < 3; ++i) lo[i] = hi[i] = (&mesh.vertices[0].x)[i];
      for (const plat::VertexModel& v : mesh.vertices)
        for (int i = 0; i < 3; ++i) {
          lo[i] = std::min(lo[i], (&v.x)[i]);
          hi[i] = std::max(hi[i], (&v.x)[i]);
        }
      float radius = 0;
      // Measured from the axis at x 0, z 0 and not from the model's own centre, since that is what
      // it turns about. A vertex at x 0.3, z 0.1 is about 0.316 away and too far out, though
      // neither coordinate is above 0.3.
      for (const plat::VertexModel& v : mesh.vertices) radius = std::max(radius, std::hypot(v.x, v.z));
      // The middle of the bounding box and not the mean of the vertices, so a finely modelled side
      // does not pull it over. A footprint from x -0.1 to 0.2 is centred at 0.05, beyond the slack
      // of 0.02.
      const float centreX = (lo[0] + hi[0]) / 2, centreZ = (lo[2] + hi[2]) / 2;
      if (std::fabs(centreX) > kMostOffCentre || std::fabs(centreZ) > kMostOffCentre)
        Report(rel, "its footprint is centred at x " + Hundredths(centreX) + ", z " + Hundredths(centreZ) +
                        ", off its turning axis (a shop turns it about x 0, z 0)");
      if (radius > kMostRadius)
        Report(rel, "reaches " + Hundredths(radius) + " from its turning axis; the grid cells allow " + Hundredths(kMostRadius));
      if (hi[1] - lo[1] > kMostHeight)
        Report(rel, "is " + Hundredths(hi[1] - lo[1]) + " high; the grid rows allow " + Hundredths(kMostHeight));
    }
  }

  // A size in model units to two places.
  static std::string Hundredths(float value) {
    // For messages alone: the limits are tested on the unrounded values. Text longer than the
    // buffer is cut off by snprintf and still ends properly.
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    return text;
  }

  // The game starts from the initial game: one pilot goes out, and every allied tank is
  // whole.
  void CheckInitialGame() {
    if (!initRead_) return;
    // Any flag other than 0 counts as going out.
    int flagged = 0;
    for (const auto& [pilot, unit] : initData_.unitsByPilot) {
      if (unit->sortieFlag != 0) ++flagged;
      for (PartKind kind : {PartKind::Weapon, PartKind::Body, PartKind::Caterpillar})
        if (!unit->Equipped(kind))
          Report(kInitData, "the allied pilot " + pilot + " has no " + PartKindWord(kind) + " equipped");
    }
    // Kept apart from the count below, so a record without units gives one message and not a
    // second one about 0 flagged units.
    if (initData_.unitsByPilot.empty()) Report(kInitData, "no allied unit");
    else if (flagged != 1)
      Report(kInitData, Number(flagged) + " allied units have 出撃フラグ 1; exactly one goes out");
  }

  // The garage's messages about pilots and parts wrap at fixed bytes, which falls between
  // the two bytes of a character when a name holds a one-byte one.
  void CheckFullWidthNames() {
    // Tables that could not be read are empty, so the loops need no flags here.
    for (const auto& byName : byName_)
      for (const auto& [name, part] : byName)
        if (!FullWidth(name)) Report(kPartsMaster, "the part name " + name + " is not all full-width characters");
    for (const auto& [pilot, unit] : initData_.unitsByPilot)
      if (!FullWidth(pilot)) Report(kInitData, "the pilot name " + pilot + " is not all full-width characters");
  }

  // Steps through the text in pairs and asks for a lead byte at the start of each one. In "ＡB" the
  // first pair passes and the single byte "B" fails at index 2; a lead byte with nothing behind it
  // fails on the length. An empty name is refused as well.
  static bool FullWidth(const std::string& text) {
    for (size_t i = 0; i < text.size(); i += 2)
      if (!plat::IsLeadByte(static_cast<unsigned char>(text[i])) || i + 1 >= text.size()) return false;
    return !text.empty();
  }

  // What the shops need of the master: a description script for every part for sale, no
  // negative price (buying would pay the player) and a customize price for every level below
  // the limit (the reader gives a missing one 0, a free level-up).
  void CheckShopParts() {
    for (const auto& byName : byName_)
      for (const auto& [name, part] : byName) {
        // A part that is not for sale has no page in the parts shop, so no description is asked
        // for.
        if (!part->notForSale) Need("Text\\PartsShop\\" + part->dataFile + ".Dat", kPartsMaster);
        if (part->price < 0) Report(kPartsMaster, "part " + name + " has a negative price (価格 " + Number(part->price) + ")");
        // With a limit of 3 this looks at entries 1 and 2: the price stands under the level the
        // part is raised from, and at the limit there is no further step. Entry 0 is not looked
        // at, and the size test keeps the index inside the table.
        for (int level = 1; level < part->levelLimit && level < static_cast<int>(part->customizePrice.size()); ++level) {
          const int price = part->customizePrice[static_cast<size_t>(level)];
          if (price < 0)
            Report(kPartsMaster, "part " + name + " has a negative customize price for level " + Number(level) +
                                     " (カスタマイズ価格 " + Number(price) + ")");
          else if (price == 0)
            Report(kPartsMaster, "part " + name + " has no customize price for level " + Number(level) +
                                     " (カスタマイズ価格): raising it would be free");
        }
      }
  }

  // The values the garage draws as that many stars (its part page: a weapon's attack, rate of
  // fire and homing, a body's durability, a caterpillar's mobility) stay within 1 to 10 at
  // every level.
  void CheckPartStars() {
    // A pointer to member names the table to read, so one loop serves all five values; a further
    // value takes one more line in the list below.
    struct Star {
      const char* label;
      std::vector<int> PartRecord::*table;
    };
    // Indexed by part kind, so the rows must keep the order weapon, body, caterpillar.
    const std::vector<Star> stars[kPartKindCount] = {
        {{"攻撃力", &PartRecord::attack}, {"連射性", &PartRecord::rateOfFire}, {"ホーミング性", &PartRecord::homing}},
        {{"耐久値", &PartRecord::durability}},
        {{"機動力", &PartRecord::mobility}},
    };
    for (int kind = 0; kind < kPartKindCount; ++kind)
      for (const auto& [name, part] : byName_[kind])
        for (const Star& star : stars[kind])
          for (int level = 1; level <= part->levelLimit; ++level) {
            // The record is reached through a pointer that may be a smart one, hence the
            // dereference followed by .* in place of ->*.
            const std::vector<int>& values = (*part).*star.table;
            // Entries are indexed by level from 1. A table too short for the level counts as 0 and
            // is reported: three entries cover levels 0 to 2, so a limit of 3 fails at level 3.
            const int value = static_cast<size_t>(level) < values.size() ? values[level] : 0;
            if (value < 1 || value > 10)
              Report(kPartsMaster, "part " + name + " has " + star.label + " " + Number(value) + " at level " +
                                       Number(level) + " (the garage shows it as that many ☆: 1 to 10)");
          }
  }

  // Held fire empties no weapon's magazine in under 6 s at level 1. A tank fires when a fire
  // control has been tried 30 / rate of fire times since its last shot, once an update (0.016 s)
  // while the control is held, and reloads only 0.6 s after its last shot: a magazine of n
  // rounds lasts n x that many updates, and then the weapon gives a round at a time.
  static constexpr float kLeastMagazineSeconds = 6.0f;
  void CheckHeldFire() {
    for (const auto& [name, part] : byName_[KindIndex(PartKind::Weapon)]) {
      if (part->levelLimit < 1) continue;  // reported as a part without a level
      const int rate = part->rateOfFire.size() > 1 ? part->rateOfFire[1] : 0;
      const int rounds = part->maxAmmo.size() > 1 ? part->maxAmmo[1] : 0;
      if (rate < 1) continue;  // reported with the stars
      const int updates = static_cast<int>(std::ceil(30.0f / static_cast<float>(rate)));
      const float seconds = static_cast<float>(rounds * updates) * 0.016f;
      if (seconds < kLeastMagazineSeconds)
        Report(kPartsMaster, "part " + name + " fires its " + Number(rounds) + " rounds (最大弾数) at level 1 in " +
                                 Decimal(seconds) + " s of held fire, one every " + Number(updates) +
                                 " updates; a magazine lasts " + Decimal(kLeastMagazineSeconds) + " s at least");
    }
  }

  // What the battle needs of a stage: its place and next file named, enemies it can fight
  // (a launcher's weapon, some HP, a route for a tracer, money in coins), the stage model
  // where its mesh is, and every start and route point on a floor and clear of the walls.
  void CheckStageBattle(const std::string& rel, const StageInfo& stage) {
    if (stage.category.empty()) Report(rel, "no place (ステージ分類)");
    if (stage.nextStageFile.empty()) Report(rel, "no next stage file (次のステージファイル)");
    const auto isZero = [](const plat::Vec3& v) { return v.x == 0 && v.y == 0 && v.z == 0; };
    if (!isZero(stage.position) || !isZero(stage.angle))
      Report(rel, "the stage model is moved or turned (位置 and アングル must be 0 0 0: the contact rays meet the "
                  "mesh as it is loaded)");
    // Null when the model does not load. The tests on points are then skipped, while those on the
    // enemies' values still run.
    const plat::MeshRayIndex* mesh = StageMesh(stage.modelFile);
    if (mesh) CheckStandingPoint(rel, "the player's start", stage.playerPosition, *mesh);
    for (const auto& [pilot, enemy] : stage.enemies) {
      const std::string who = "enemy " + pilot;
      // An enemy without a weapon is passed over here, as CheckStages reports incomplete enemies
      // itself.
      if (enemy->weapon && CTank::WeaponKindOf(enemy->weapon->name) == WeaponKind::None)
        Report(rel, who + " has the weapon " + enemy->weapon->name + ", which no launcher fires");
      if (enemy->maxHp <= 0 || enemy->hp <= 0)
        Report(rel, who + " has HP " + Number(enemy->hp) + " of " + Number(enemy->maxHp) + " (最大ＨＰ and ＨＰ above 0)");
      if (enemy->tankType == "RootTracer1" && enemy->route.empty())
        Report(rel, who + " is a RootTracer1 without route points");
      // The sign needs its own test because -50 % 50 is 0. Carrying 0 is accepted.
      if (enemy->money < 0 || enemy->money % 50 != 0)
        Report(rel, who + " carries " + Number(enemy->money) + " (所持金 in coins: a multiple of 50)");
      // Tests that need no mesh belong above this line; below it they would be skipped for a stage
      // whose model does not load.
      if (!mesh) continue;
      CheckStandingPoint(rel, who + "'s start", enemy->position, *mesh);
      // Route points are numbered from 1 in messages.
      for (size_t i = 0; i < enemy->route.size(); ++i)
        CheckStandingPoint(rel, who + "'s route point " + Number(static_cast<long>(i) + 1), enemy->route[i], *mesh);
    }
  }

  struct Box {
    plat::Vec3 min, max;
  };

  // How far the sortie tank of the initial game drives in a second at full speed: held
  // forward, a tank's speed settles at 10 x its acceleration (0.1 + 0.01 per mobility point
  // above 1), moved by 10 x acceleration^2 x 1.25 (its scale) per update, 62.5 updates a
  // second. 0 when the initial game gives no caterpillar.
  float SortieSpeed() const {
    const UnitRecord* unit = SortieUnit();
    if (!unit || !unit->caterpillar) return 0;
    const PartRecord& part = *unit->caterpillar;
    const size_t level = static_cast<size_t>(part.level);
    const int mobility = level < part.mobility.size() ? part.mobility[level] : 0;
    const float acceleration = 0.1f + 0.01f * static_cast<float>(mobility - 1);
    return 10.0f * acceleration * acceleration * 1.25f * 62.5f;
  }
  const UnitRecord* SortieUnit() const {
    for (const auto& [pilot, unit] : initData_.unitsByPilot)
      if (unit->sortieFlag != 0) return unit.get();
    return nullptr;
  }

  // Every enemy starts, and every tracer's route stays, within a few seconds' drive of the
  // player's start: the fight is where the player is, not behind a search.
  static constexpr float kReachSeconds = 3.0f;
  void CheckStageReach(const std::string& rel, const StageInfo& stage) {
    const float reach = kReachSeconds * SortieSpeed();
    if (reach <= 0) return;
    const auto check = [&](const std::string& what, const plat::Vec3& at) {
      const float d = std::hypot(at.x - stage.playerPosition.x, at.z - stage.playerPosition.z);
      if (d > reach)
        Report(rel, what + Where(at) + " is " + Decimal(d) + " from the player's start, beyond " + Decimal(kReachSeconds) +
                        " s of driving (" + Decimal(reach) + ")");
    };
    for (const auto& [pilot, enemy] : stage.enemies) {
      check("enemy " + pilot + "'s start", enemy->position);
      for (size_t i = 0; i < enemy->route.size(); ++i)
        check("enemy " + pilot + "'s route point " + Number(static_cast<long>(i) + 1), enemy->route[i]);
    }
  }

  // What the player's camera shows at the start: at least one enemy whole on screen between
  // the head-up display's top band and the player's own tank, and every tracer's route passing
  // through that region, so the player sees whom to fight without turning round.
  void CheckStageView(const std::string& rel, const StageInfo& stage) {
    const UnitRecord* sortie = SortieUnit();
    const Box* own = sortie ? UnitBox(*sortie) : nullptr;
    if (!own || stage.enemies.empty()) return;
    const ChaseView view(stage.playerPosition, stage.playerAngle);
    const float ownTop = view.Own(own->min, own->max).top;
    bool seen = false;
    float nearest = 1e9f;
    for (const auto& [pilot, enemy] : stage.enemies) {
      const Box* box = UnitBox(*enemy);
      if (!box) continue;  // reported as a missing combination or model
      seen = seen || ChaseView::InViewRegion(view.Project(box->min, box->max, enemy->position, enemy->angle), ownTop);
      nearest = std::min(nearest, std::hypot(enemy->position.x - stage.playerPosition.x,
                                             enemy->position.z - stage.playerPosition.z));
      if (enemy->tankType == "RootTracer1" && !enemy->route.empty() && !RouteInView(view, *box, enemy->route, ownTop))
        Report(rel, "enemy " + pilot + "'s route never passes through the player's view at the start (whole on screen, "
                    "below the head-up display's band, above the player's tank)");
    }
    if (!seen)
      Report(rel, "no enemy shows at the start between the head-up display's band (rows 0 to " + Decimal(kHudBandBottom) +
                      ") and the player's tank (from row " + Decimal(std::round(ownTop)) + "): a tank shows below the band within " +
                      Decimal(std::round(ChaseView::TankAheadWithin(own->min, own->max, kHudBandBottom) * 10) / 10) +
                      " ahead, the nearest enemy starts " + Decimal(std::round(nearest * 10) / 10) + " away");
  }

  // A tracer drives its route as a closed loop, facing along each leg: some point of it, taken
  // every half unit, shows the tank in the view region.
  static bool RouteInView(const ChaseView& view, const Box& box, const std::vector<plat::Vec3>& route, float ownTop) {
    for (size_t i = 0; i < route.size(); ++i) {
      const plat::Vec3 from = route[i], to = route[(i + 1) % route.size()];
      const plat::Vec3 leg = to - from;
      const float length = std::hypot(leg.x, leg.z);
      const float heading = length > 0 ? std::atan2(leg.x, leg.z) * 57.29578f : 0.0f;
      for (float t = 0; t <= length; t += 0.5f) {
        const plat::Vec3 at = length > 0 ? from + leg * (t / length) : from;
        if (ChaseView::InViewRegion(view.Project(box.min, box.max, at, {0, heading, 0}), ownTop)) return true;
      }
    }
    return false;
  }

  // The local box of a unit's tank model (its combination's model); null when there is none.
  const Box* UnitBox(const UnitRecord& unit) {
    ComboKey key;
    if (!MakeComboKey(unit, key)) return nullptr;
    const auto combo = combos_.find(key);
    if (combo == combos_.end()) return nullptr;
    auto it = modelBoxes_.find(combo->second);
    if (it == modelBoxes_.end()) {
      std::unique_ptr<Box> box;
      plat::MeshData mesh;
      std::string error;
      if (plat::LoadXMeshFromFile(plat::GamePathToFs(Game("XFile\\" + combo->second)), &mesh, &error) &&
          !mesh.vertices.empty()) {
        box = std::make_unique<Box>();
        plat::ComputeBoundingBox(mesh.vertices.data(), mesh.vertices.size(), &box->min, &box->max);
      }
      it = modelBoxes_.emplace(combo->second, std::move(box)).first;
    }
    return it->second.get();
  }

  static std::string Where(const plat::Vec3& at) {
    return " (" + Decimal(at.x) + ", " + Decimal(at.y) + ", " + Decimal(at.z) + ")";
  }

  // A tank set down there finds a floor within 0.5 below and no wall nearer than 0.7 to its
  // wall rays, 0.5 up (the shipped tanks are under 1.0 high).
  void CheckStandingPoint(const std::string& rel, const std::string& what, const plat::Vec3& at,
                          const plat::MeshRayIndex& mesh) {
    const std::string where = Where(at);
    plat::MeshHit hit;
    if (!mesh.Nearest(at, {0, -1, 0}, &hit, 0.5f)) Report(rel, what + where + " has no floor within 0.5 below");
    const plat::Vec3 raised{at.x, at.y + 0.5f, at.z};
    for (const plat::Vec3& direction : {plat::Vec3(1, 0, 0), plat::Vec3(-1, 0, 0), plat::Vec3(0, 0, 1), plat::Vec3(0, 0, -1)})
      if (mesh.Nearest(raised, direction, &hit, 0.7f) && hit.distance < 0.7f) {
        Report(rel, what + where + " is " + Decimal(hit.distance) + " from a wall (the wall rays push back within 0.7)");
        break;
      }
  }

  static std::string Decimal(float v) {
    char text[32];
    // "%g" drops trailing zeros, so 1.5 and 0 appear about as they were written in the stage file,
    // unlike the fixed two places of Hundredths.
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
  }

  // The ray index of a stage model, loaded once; null when it does not load.
  const plat::MeshRayIndex* StageMesh(const std::string& modelFile) {
    // A failed load is stored as null too, so a broken model shared by several stages is tried
    // once. It is not reported here: missing files come from the needed list and load errors from
    // CheckModelTextures. The pointer belongs to stageMeshes_ and stays good while other models
    // are added, as map entries do not move.
    auto it = stageMeshes_.find(modelFile);
    if (it == stageMeshes_.end()) {
      std::unique_ptr<plat::MeshRayIndex> index;
      plat::MeshData data;
      std::string error;
      // An empty name is turned away first, since the path would then be that of the XFile folder
      // itself.
      if (!modelFile.empty() && plat::LoadXMeshFromFile(plat::GamePathToFs(Game("XFile\\" + modelFile)), &data, &error))
        index = std::make_unique<plat::MeshRayIndex>(data);
      it = stageMeshes_.emplace(modelFile, std::move(index)).first;
    }
    return it->second.get();
  }

  void CheckCharaMaster() {
    if (!charaRead_) return;
    // The face check compares two files and is left out if either could not be read; the clerks'
    // aliases need the chara master alone.
    if (initRead_)
      for (const auto& [pilot, unit] : initData_.unitsByPilot)
        if (!aliases_.count(pilot + "・普"))
          Report(kCharaMaster, "no face picture alias " + pilot + "・普 for the allied pilot " + pilot);
    for (const char* clerk : kClerkAliases)
      if (!aliases_.count(clerk)) Report(kCharaMaster, std::string("no alias ") + clerk + " for the shop's speaker");
  }

  void CheckMapItems() {
    for (const auto& [tabStop, item] : mapItems_) {
      if (tabStop < 2)
        Report(kMapItemMaster, "place " + item.name + " has tab stop " + Number(tabStop) +
                                   "; places take 2 or more (1 is the city window)");
      if (item.maxStages < 1) Report(kMapItemMaster, "place " + item.name + " has no stage (最大ステージ数 below 1)");
      // A place "Town" with 2 stages needs Stage\Town1.stg and Stage\Town2.stg. With a count below
      // 1 the loop asks for nothing, which is why the line above reports it.
      for (int n = 1; n <= item.maxStages; ++n) Need("Stage\\" + item.name + Number(n) + ".stg", kMapItemMaster);
    }
  }

  // The town map keeps one window per tab stop: a second place on it would never show.
  void CheckTabStops() {
    for (const MapItemRecord& item : placesWithoutTabStop_)
      Report(kMapItemMaster, "places " + mapItems_.at(item.tabStop).name + " and " + item.name + " have one tab stop, " +
                                 Number(item.tabStop) + "; the town map never shows " + item.name);
  }

  // Each place has a name of its own, and none is the city's: the town map adds a place's
  // table and rows to the first window with its label, so a second window of that label
  // would stay empty and the city's would list the place's stages.
  void CheckPlaceNames() {
    std::map<std::string, int> firstTabStop;
    for (const auto& [tabStop, item] : mapItems_) {
      if (item.name == kCityLabel)
        Report(kMapItemMaster, "place " + item.name + " (tab stop " + Number(tabStop) + ") has the city's name");
      // emplace hands back the entry already there when the name is taken. The map runs by rising
      // tab stop, so the entry holds the lowest tab stop with that name and later places are
      // compared with it.
      const auto [first, isNew] = firstTabStop.emplace(item.name, tabStop);
      if (!isNew)
        Report(kMapItemMaster, "places of tab stops " + Number(first->second) + " and " + Number(tabStop) +
                                   " have one name, " + item.name);
    }
  }

  void CheckStages() {
    std::set<std::string> stageNames;
    for (const std::string& rel : WordFilesIn("Stage")) stageNames.insert(rel.substr(6));  // after "Stage\"
    for (const auto& [tabStop, item] : mapItems_)
      for (int n = 1; n <= item.maxStages; ++n) stageNames.insert(item.name + Number(n) + ".stg");
    std::set<std::string> places;
    for (const auto& [tabStop, item] : mapItems_) places.insert(item.name);

    std::map<std::string, std::string> next;  // stage file -> its next stage file
    for (const std::string& name : stageNames) {
      const std::string rel = "Stage\\" + name;
      std::vector<std::string> words;
      CDataFile file(1);
      if (FAILED(file.ReadWords(Game(rel), &words))) continue;  // reported as a needed file
      StageInfo stage;
      stage.Reset();
      ReadStageWords(words, byName_, stage);
      if (stage.modelFile.empty()) Report(rel, "no stage model (ステージＸファイル名)");
      else Need("XFile\\" + stage.modelFile, rel);
      for (const std::string* story : {&stage.openingStory, &stage.endingStory})
        if (!story->empty() && *story != "Stage\\Nothing") Need("Text\\" + *story, rel);
      if (stage.bgmFile.empty()) Report(rel, "no music (ＢＧＭファイル)");
      else if (stage.bgmFile != "Nothing") Need("Music\\MIDI\\" + stage.bgmFile, rel);
      for (const std::string& place : stage.addPlaces)
        if (!places.count(place)) Report(rel, "a clear opens " + place + ", which " + kMapItemMaster + " does not list");
      for (const auto& [pilot, enemy] : stage.enemies) {
        ComboKey key;
        if (!MakeComboKey(*enemy, key)) Report(rel, "enemy " + pilot + " lacks a weapon, body or caterpillar");
        else if (comboRead_ && !combos_.count(key))
          Report(rel, "no tank model in " + std::string(kComboMaster) + " for enemy " + pilot + ": " + KeyText(key));
      }
      CheckStageBattle(rel, stage);
      CheckStageReach(rel, stage);
      CheckStageView(rel, stage);
      next[name] = stage.nextStageFile;
      stage.ReleaseEnemies();
    }
    // Every chain of next stage files ends at "Nothing", through files that are there.
    for (const auto& [start, unused] : next) {
      std::vector<std::string> chain{start};
      std::string current = start;
      while (true) {
        const auto it = next.find(current);
        if (it == next.end()) break;  // missing: reported as a needed file
        const std::string& following = it->second;
        if (following == "Nothing") break;
        if (following.empty()) {
          Report("Stage\\" + current, "no next stage file (次のステージファイル)");
          break;
        }
        Need("Stage\\" + following, "Stage\\" + current);
        const auto again = std::find(chain.begin(), chain.end(), following);
        if (again != chain.end()) {
          std::vector<std::string> loop(again, chain.end());
          const auto first = std::min_element(loop.begin(), loop.end());
          std::rotate(loop.begin(), first, loop.end());
          std::string text;
          for (const std::string& s : loop) text += s + " -> ";
          Report("Stage\\" + loop.front(), "the chain of next stage files (次のステージファイル) never ends: " + text + loop.front());
          break;
        }
        chain.push_back(following);
        current = following;
      }
    }
  }

  // Goes through the models on disk, whether or not anything names them, and asks for the textures
  // they use with the model as referrer.
  void CheckModelTextures() {
    const fs::path base = fs::path(rootFs_);
    const fs::path folder = plat::GamePathToFs(Game("XFile"));
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return;
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(folder, ec), end; it != end; it.increment(ec)) {
      if (ec) break;
      if (it->is_regular_file(ec) && it->path().extension() == ".x") files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files) {
      const std::string rel = GameName(fs::relative(path, base, ec));
      plat::MeshData mesh;
      std::string error;
      if (!plat::LoadXMeshFromFile(path.string(), &mesh, &error)) {
        Report(rel, "does not load as a model: " + error);
        continue;
      }
      // Not the end of the checks for this model: its materials are still gone through below.
      if (mesh.FaceCount() == 0) Report(rel, "a model without faces");
      for (const plat::MeshMaterial& material : mesh.materials)
        if (!material.textureFile.empty()) Need("Texture\\" + material.textureFile, rel);
    }
  }

  void CheckScripts() {
    for (const std::string& rel : WordFilesIn("Text", kScriptSaveFolder)) {
      std::vector<std::string> words;
      CDataFile file(1);
      if (FAILED(file.ReadWords(Game(rel), &words))) continue;
      CheckScript(rel, words);
    }
  }

  // Follows a script the way the interpreter walks it: every command with its argument
  // words, every speaker word with its text word, up to the end of the words or GameEnd.
  void CheckScript(const std::string& rel, const std::vector<std::string>& w) {
    // A copy, so aliases a script declares with Texture hold for that script and do not make a
    // mistake in the next one pass.
    std::map<std::string, std::string> aliases = aliases_;
    // Keyed by the word as written after "string", with its "$" if it has one. Lookups use the
    // whole "$" word, so a variable has to be declared with the sign.
    std::map<std::string, std::string> variables;
    const auto& arity = CommandArity();
    const auto& holding = HoldingCommands();
    size_t i = 0;
    auto wordNumber = [](size_t at) { return "word " + Number(static_cast<long>(at) + 1); };
    // Word numbers count from 1. The index must be inside the words, as the word itself is quoted.
    auto where = [&](size_t at) { return "word " + Number(static_cast<long>(at) + 1) + " (" + w[at] + ")"; };
    // Asks whether count more words follow the current one, and reports it if not. Of 10 words
    // with i at 8, one argument fits (9 < 10) and two do not. Callers must stop on false, because
    // they read those words next.
    auto has = [&](size_t count) {
      if (i + count < w.size()) return true;
      Report(rel, "ends inside the command at " + where(i) + ", which takes " + Number(static_cast<long>(count)) +
                      " more word" + (count == 1 ? "" : "s"));
      return false;
    };
    while (i < w.size()) {
      const std::string& word = w[i];
      if (const auto h = holding.find(word); h != holding.end()) {
        Report(rel, "uses " + word + " at " + where(i) + ", which " + h->second);
        return;
      }
      if (word == "GameEnd") return;
      if (const auto a = arity.find(word); a != arity.end()) {
        if (!has(a->second)) return;
        // Left empty when the command takes fewer arguments, so no word beyond the checked ones is
        // read.
        const std::string arg1 = a->second >= 1 ? w[i + 1] : std::string();
        const std::string arg2 = a->second >= 2 ? w[i + 2] : std::string();
        if (word == "MIDILoad" || word == "SELoad") Need("Music\\" + arg1, rel);
        if (word == "Texture" || word == "texture") {
          // An alias the chara master or an earlier command has set keeps its picture, and the new
          // file is then not asked for.
          if (aliases.emplace(arg1, arg2).second && arg2 != "Nothing") Need("Texture\\" + arg2, rel);
        }
        if (std::find(std::begin(kPictureCommands), std::end(kPictureCommands), word) != std::end(kPictureCommands) &&
            !aliases.count(arg1))
          Report(rel, "picture alias " + arg1 + " (" + wordNumber(i + 1) + ") is not known (the command fails on it)");
        if (word == "goto") {
          std::string target = arg1;
          // The target may be a variable: after "string $next = Ending\Ending1", the command "goto
          // $next" needs Text\Ending\Ending1.Dat. The value used is the one from the last
          // assignment passed on the walk.
          if (!target.empty() && target[0] == '$') {
            const auto v = variables.find(target);
            if (v == variables.end()) {
              Report(rel, "goto " + target + " (" + wordNumber(i) + ") names a variable that no string declares");
              return;
            }
            target = v->second;
          }
          Need("Text\\" + target + ".Dat", rel);
          return;  // the script goes on in the other file
        }
        i += a->second + 1;
        continue;
      }
      // Reached after the commands have been ruled out. An assignment is three words long: the
      // variable, "=" and the value.
      if (word[0] == '$') {
        if (!has(2)) return;
        if (w[i + 1] != "=") {
          Report(rel, "assignment at " + where(i) + " lacks its \"=\"");
          return;
        }
        const auto v = variables.find(word);
        if (v == variables.end()) {
          Report(rel, "assigns " + word + " (" + wordNumber(i) + ") before string declares it");
          return;
        }
        const auto other = variables.find(w[i + 2]);
        // The right-hand word is taken as a variable if one of that name is declared, and as plain
        // text if not. The value is copied, so a later change to the other variable does not carry
        // over.
        v->second = other != variables.end() ? other->second : w[i + 2];
        i += 3;
        continue;
      }
      if (word == "string") {
        if (!has(1)) return;
        const std::string name = w[i + 1];
        i += 2;
        std::string value;
        // The "=" and value are optional. i already stands behind the name here, so without them
        // the value stays empty and this word is read next as a word of its own; the message below
        // goes back two words to quote the command.
        if (i < w.size() && w[i] == "=") {
          if (i + 1 >= w.size()) {
            Report(rel, "ends inside the string command at " + where(i - 2));
            return;
          }
          value = w[i + 1];
          i += 2;
        }
        // Declaring a name again replaces its value.
        variables[name] = value;
        continue;
      }
      // A full-width colon marks a speaker word. The text word behind it is skipped unread, so a
      // text that happens to equal a command name is not taken for one.
      if (word.find("：") != std::string::npos) {
        if (i + 1 >= w.size()) {
          Report(rel, "ends on the speaker word at " + where(i) + " without its text");
          return;
        }
        i += 2;
        continue;
      }
      // Any other word is passed over one at a time and not reported.
      ++i;
    }
  }

  void ReportMissingFiles() {
    for (const auto& [rel, referrers] : needed_) {
      if (Exists(rel)) continue;
      // The list may hold one referrer many times, so the set is used for counting while the
      // list's first entry gives the name: A, A, B reads "named by A and 1 more".
      std::set<std::string> distinct(referrers.begin(), referrers.end());
      std::string what = "missing, named by " + referrers.front();
      if (distinct.size() > 1) what += " and " + Number(static_cast<long>(distinct.size()) - 1) + " more";
      if (IsWordFile(rel)) what += " (stored as " + StoredName(rel) + ")";
      Report(rel, what);
    }
  }

  std::string rootFs_;
  std::string rootGame_;
  std::vector<std::string> messages_;
  std::set<std::string> seen_;
  std::map<std::string, std::vector<std::string>> needed_;
  bool partsRead_ = false, comboRead_ = false, charaRead_ = false, mapItemsRead_ = false, initRead_ = false;
  PartsByPrice byPrice_[kPartKindCount];
  PartsByName byName_[kPartKindCount];
  ComboTable combos_;
  std::map<std::string, std::string> aliases_;
  std::map<int, MapItemRecord> mapItems_;
  std::vector<MapItemRecord> placesWithoutTabStop_;  // records whose tab stop an earlier one took
  std::map<std::string, std::unique_ptr<plat::MeshRayIndex>> stageMeshes_;
  std::map<std::string, std::unique_ptr<Box>> modelBoxes_;
  GameRecord initData_;
};

}  // namespace

// Cuts at the blanks that CDataFile defines and not at those of the C++ library, so the source
// text is split by the data class's own rule.
std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && CDataFile::IsBlank(static_cast<unsigned char>(text[i]))) ++i;
    const size_t start = i;
    while (i < text.size() && !CDataFile::IsBlank(static_cast<unsigned char>(text[i]))) ++i;
    // Blanks at the end of the text leave a last round with nothing in it, which must not become
    // an empty word.
    if (i > start) words.emplace_back(text, start, i - start);
  }
  return words;
}

const std::vector<std::string>& FilesNamedByTheGame() {
  static const std::vector<std::string> files(std::begin(kFixedFiles), std::end(kFixedFiles));
  return files;
}

std::vector<std::string> CheckFolder(const std::string& root) {
  // Needs a name: an unnamed object would be gone at the end of its own line, and the trace would
  // be back on before the check ran.
  QuietCipher quiet;
  return Checker(root).Run();
}

// Goes from the sources to the stored files, so a stored file without a source is not looked at.
// The names below sourceDir have to match those below the root.
std::vector<std::string> CheckWordSources(const std::string& root, const std::string& sourceDir) {
  QuietCipher quiet;
  std::vector<std::string> messages;
  const std::string rootGame = plat::Utf8ToCp932(root);
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(sourceDir, ec), end; it != end; it.increment(ec)) {
    if (ec) break;
    if (it->is_regular_file(ec)) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& path : files) {
    const std::string rel = GameName(fs::relative(path, sourceDir, ec));
    std::string text;
    if (!ReadBytes(path, &text)) continue;
    // Converted before splitting, as the blanks are tested on bytes and the words are then
    // compared byte for byte with what the stored file gives.
    const std::vector<std::string> written = SplitWords(plat::Utf8ToCp932(text));
    std::vector<std::string> read;
    CDataFile file(1);
    if (FAILED(file.ReadStoredWords(rootGame + "\\" + CDataFile::EncipheredName(rel), &read))) {
      messages.push_back(rel + ": missing (stored as " + CDataFile::EncipheredName(rel) + ")");
      continue;
    }
    // Compares over the shorter length and reports the first difference alone, since one word lost
    // or added would shift all that follow. If the common part agrees, the counts decide: 5 words
    // written and 4 read back stop at i = 4 and give the message about the numbers.
    const size_t common = std::min(written.size(), read.size());
    size_t i = 0;
    while (i < common && written[i] == read[i]) ++i;
    if (i < common)
      messages.push_back(rel + ": word " + Number(static_cast<long>(i) + 1) + " (" + written[i] +
                         ") does not read back as written: the file gives " + read[i]);
    else if (written.size() != read.size())
      messages.push_back(rel + ": " + Number(static_cast<long>(written.size())) + " words written, " +
                         Number(static_cast<long>(read.size())) + " read back");
  }
  return messages;
}

}  // namespace gamedatacheck
