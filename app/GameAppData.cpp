// The game object's readers and writer of the data files.
#include "app/GameApp.h"
#include "data/MapItemMaster.h"
#include "data/PartsMaster.h"
#include "data/SaveFile.h"
#include "data/StageFile.h"
#include "platform/Clock.h"
#include "platform/Result.h"
#include "script/MsgBox.h"

int CGameApp::LoadPartsMaster() {
  std::vector<std::string> words;
  if (FAILED(dataFile->ReadWords(partsMasterPath, &words))) return 0;
  return ReadPartsMasterWords(words, masterByPrice, masterByName);
}

int CGameApp::LoadCombinationMaster() {
  std::vector<std::string> words;
  if (FAILED(dataFile->ReadWords(comboMasterPath, &words))) return 0;
  return ReadCombinationWords(words, comboTable);
}

// Needs the parts master loaded first, since records are built from masterByName. Only slot 0
// decides the result: without SaveData2.Dat, slot 2 is marked invalid and 1 is still returned, but
// without InitData.Dat the result is 0 and OneTimeInit fails.
int CGameApp::LoadSaveRecords() {
  int result = 1;
  for (int slot = 0; slot < 4; ++slot) {
    GameRecord& record = slotRecords[slot];
    std::vector<std::string> words;
    if (FAILED(dataFile->ReadWords(savePaths[slot], &words))) {
      record.fileRead = 0;
      record.valid = 0;
      if (slot == 0) result = 0;
      continue;
    }
    ReadSaveRecordWords(words, masterByName, record);
  }
  return result;
}

int CGameApp::WriteSaveFile(std::string path) {
  // Time and money are stamped before the items are built from the record; both stay changed in
  // liveRecord even if the write fails.
  liveRecord.saveTime = plat::LocalWallTime();
  liveRecord.money = GetMoney();
  std::vector<std::string> items = BuildSaveItems(liveRecord);
  return FAILED(dataFile->WriteLines(std::move(path), &items)) ? 0 : 1;
}

// A failed read returns before stageInfo is touched, so the previous stage stays in it.
int CGameApp::LoadStageFile(std::string path) {
  std::vector<std::string> words;
  if (FAILED(dataFile->ReadWords(std::move(path), &words))) return 0;
  ReadStageWords(words, masterByName, stageInfo);
  ApplyStageProgress(stageInfo, liveRecord, openingStorySeen, stageClearedBefore);
  // This result can be E_FAIL, which is nonzero, so callers must not take any nonzero value for
  // success.
  return AssignStageModels(comboTable, liveRecord.sortieUnit.get(), stageInfo);
}

// On a failed read the caller's map is left as it was.
int CGameApp::LoadMapItemMaster(std::map<int, MapItemRecord>& items) {
  std::vector<std::string> words;
  if (FAILED(dataFile->ReadWords(mapItemMasterPath, &words))) return 0;
  return ReadMapItemWords(words, items);
}

int CGameApp::LoadCharaTextureMaster() {
  std::vector<std::string> words;
  if (FAILED(dataFile->ReadWords(charaTextureMasterPath, &words))) return 0;
  return ReadCharaTextureWords(words, [](const std::string& alias, const std::string& file) {
    if (g_msgBox) g_msgBox->RegisterTextureAlias(alias, file);
  });
}
