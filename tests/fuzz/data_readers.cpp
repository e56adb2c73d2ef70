// Any stored file through the word-file reader, then every data reader on its words.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "data/DataFile.h"
#include "data/MapItemMaster.h"
#include "data/PartsMaster.h"
#include "data/SaveFile.h"
#include "data/SaveTime.h"
#include "data/StageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The path is built once per process and holds the process id, so fuzzing jobs that run side by
  // side do not overwrite each other's input. The same lambda switches the cipher trace off before
  // the first read.
  static const std::string path = [] {
    CLineCipher::SetTrace(false);
    return "/tmp/tp_fuzz_words_" + std::to_string(getpid()) + "E.Dat";
  }();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  CDataFile file(1);
  std::vector<std::string> words;
  file.ReadStoredWords(path, &words);
  CDataFile::RemoveCommentBlocks(&words);

  PartsByPrice byPrice[kPartKindCount];
  PartsByName byName[kPartKindCount];
  // The parts reader has to come first: the save and stage readers below take byName as their part
  // tables. They all get the same words, so one input can reach several of them.
  ReadPartsMasterWords(words, byPrice, byName);
  ComboTable combos;
  ReadCombinationWords(words, combos);
  GameRecord record;
  ReadSaveRecordWords(words, byName, record);
  FormatSaveTime(record.saveTime);
  std::vector<std::string> items = BuildSaveItems(record);
  file.ItemsReadBack(items);
  StageInfo stage;
  ReadStageWords(words, byName, stage);
  int seen = 0, cleared = 0;
  ApplyStageProgress(stage, record, seen, cleared);
  // Without units there is no first element to dereference, so null is passed instead; otherwise
  // the first unit in the container's order supplies the parts.
  AssignStageModels(combos, record.unitsByPilot.empty() ? nullptr : record.unitsByPilot.begin()->second.get(),
                    stage);
  std::map<int, MapItemRecord> mapItems;
  std::vector<MapItemRecord> droppedPlaces;  // kept off stderr
  ReadMapItemWords(words, mapItems, &droppedPlaces);
  ReadCharaTextureWords(words, [](const std::string&, const std::string&) {});
  // Every level a reader stored is inside its part's tables.
  for (auto& parts : record.partsByName)
    for (auto& [name, p] : parts)
      if (p->level < 1 || p->level >= static_cast<int>(p->attack.size())) __builtin_trap();
  return 0;
}
