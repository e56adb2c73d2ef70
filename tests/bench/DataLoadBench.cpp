// Start-up's data loading: the masters, the initial game and the save slots of a small data
// set, and a generated parts master of 1,000 parts; words per second, with and without the
// cipher's trace on standard output.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "BenchApp.h"
#include "app/GameApp.h"
#include "data/DataFile.h"
#include "data/WordFileConverter.h"
#include "script/MsgBox.h"

namespace {

// Reads the whole file in binary mode, so the Japanese text reaches the encipher step byte for
// byte. A file that cannot be opened gives an empty string here, not an error.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(TP_TEST_FIXTURES) + "/data/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Kinds take turns by i % 3, so part 0 is a weapon, part 1 a body and part 2 a caterpillar, and
// the number in each name keeps all 1,000 names distinct. Prices run from 100 to 149 and repeat,
// so 20 parts share each price.
std::string LargePartsMaster() {
  std::string text = "／／パーツ情報\n";
  const char* kinds[] = {"武器", "ボディ", "キャタピラ"};
  for (int i = 0; i < 1000; ++i) {
    text += "／／ 大分類 " + std::string(kinds[i % 3]) + " パーツ名 部品" + std::to_string(i) +
            " カスタマイズ上限 5 攻撃力 1 2 3 4 5 連射性 1 2 3 4 5 最大弾数 10 20 30 40 50 "
            "ホーミング性 1 1 2 2 3 耐久値 100 110 120 130 140 機動力 5 6 7 8 9 データファイル名 Part" +
            std::to_string(i) + " カスタマイズ価格 100 200 300 400 価格 " + std::to_string(100 + i % 50) +
            " 装備可能タンクタイプ // Player Zako1 RootTracer1 // ／／\n";
  }
  return text + "／／パーツ情報終わり\n";
}

// A folder of the game's files, made once for the whole run.
const std::string& DataFolder() {
  static const std::string folder = [] {
    CLineCipher::SetTrace(false);
    char tmpl[] = "/tmp/tpbenchXXXXXX";
    std::string dir = mkdtemp(tmpl);
    char here[4096];
    if (!getcwd(here, sizeof here)) std::abort();
    if (chdir(dir.c_str()) != 0 || std::system("mkdir -p GameData/Data GameData/Save GameData/Big") != 0) std::abort();
    const std::pair<const char*, const char*> files[] = {
        {"GameData/Data/PartsMasterE.Dat", "PartsMaster.txt"},
        {"GameData/Data/CombinationPartsMasterE.Dat", "CombinationPartsMaster.txt"},
        {"GameData/Data/MsgBoxCharaTexMasterE.Dat", "MsgBoxCharaTexMaster.txt"},
        {"GameData/Save/InitDataE.Dat", "InitData.txt"},
        {"GameData/Save/SaveData1E.Dat", "SaveData1.txt"},
        {"GameData/Save/SaveData2E.Dat", "SaveData1.txt"},
        {"GameData/Save/SaveData3E.Dat", "SaveData1.txt"},
    };
    for (auto& [stored, fixture] : files)
      if (EncipherPlainText(Fixture(fixture), PlainEncoding::Utf8, stored) != 0) std::abort();
    if (EncipherPlainText(LargePartsMaster(), PlainEncoding::Utf8, "GameData/Big/PartsMasterE.Dat") != 0) std::abort();
    if (chdir(here) != 0) std::abort();
    return dir;
  }();
  return folder;
}

// A benchmark's game objects of its own read the data folder: the benchmark program's game
// object goes first (the game keeps global services, one game object at a time; the next
// benchmark that needs it starts it again), and the working folder comes back at the end.
class InDataFolder {
 public:
  InDataFolder() {
    CloseBenchApp();
    char here[4096];
    if (getcwd(here, sizeof here)) back_ = here;
    if (chdir(DataFolder().c_str()) != 0) std::abort();
  }
  ~InDataFolder() {
    if (!back_.empty() && chdir(back_.c_str()) != 0) std::abort();
  }
  InDataFolder(const InDataFolder&) = delete;
  InDataFolder& operator=(const InDataFolder&) = delete;

 private:
  std::string back_;
};

size_t CountWords(const std::vector<std::string>& paths) {
  // Each file is read into a fresh vector, so n is a plain sum over the files.
  CDataFile file(1);
  size_t n = 0;
  for (const std::string& p : paths) {
    std::vector<std::string> words;
    file.ReadWords(p, &words);
    n += words.size();
  }
  return n;
}

void BM_StartupData(benchmark::State& state) {
  InDataFolder folder;
  TraceScope trace(state.range(0) != 0);
  const size_t words = CountWords({"GameData\\Data\\PartsMaster.Dat", "GameData\\Data\\CombinationPartsMaster.Dat",
                                   "GameData\\Save\\InitData.Dat", "GameData\\Save\\SaveData1.Dat",
                                   "GameData\\Save\\SaveData2.Dat", "GameData\\Save\\SaveData3.Dat",
                                   "GameData\\Data\\MsgBoxCharaTexMaster.Dat"});
  for (auto _ : state) {
    CGameApp app;
    app.dataFile = std::make_unique<CDataFile>(1);
    g_msgBox = new CMsgBox;
    int ok = app.LoadPartsMaster() && app.LoadCombinationMaster() && app.LoadSaveRecords() &&
             app.LoadCharaTextureMaster();
    benchmark::DoNotOptimize(ok);
    app.OneTimeCleanup();
  }
  state.counters["words/s"] = benchmark::Counter(static_cast<double>(words * state.iterations()),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StartupData)->Arg(0)->Arg(1)->ArgName("trace")->Unit(benchmark::kMicrosecond);

void BM_LargePartsMaster(benchmark::State& state) {
  InDataFolder folder;
  TraceScope trace(state.range(0) != 0);
  const size_t words = CountWords({"GameData\\Big\\PartsMaster.Dat"});
  for (auto _ : state) {
    CGameApp app;
    app.dataFile = std::make_unique<CDataFile>(1);
    app.partsMasterPath = "GameData\\Big\\PartsMaster.Dat";
    benchmark::DoNotOptimize(app.LoadPartsMaster());
    app.OneTimeCleanup();
  }
  state.counters["words/s"] = benchmark::Counter(static_cast<double>(words * state.iterations()),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LargePartsMaster)->Arg(0)->Arg(1)->ArgName("trace")->Unit(benchmark::kMillisecond);

}  // namespace
