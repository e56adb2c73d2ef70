// Script save files: the script to resume, the time of the save and the script variables,
// and the menu of the three save slots.
#include <memory>

#include "data/DataFile.h"
#include "data/NumberWord.h"
#include "platform/Clock.h"
#include "platform/Result.h"
#include "script/MsgBox.h"

namespace {

// Both readers find their section by searching for these words, so changing one makes existing
// save files unreadable.
const char kTimeMarker[] = "セーブ日時";
const char kScriptMarker[] = "現在のスクリプトファイル名";
const char kVariablesMarker[] = "変数情報";
// An empty string variable cannot be written as the usual "string" name value: its empty
// value item would read back as no word. It is stored as this word and the name alone.
const char kEmptyStringMarker[] = "emptystring";

// With textRoot in front, the name "セーブデータ\セーブデータ1" gives the same path as the first entry of
// saveSlots.
std::string SaveFilePath(const std::string& root, const std::string& saveName) {
  return root + saveName + ".Dat";
}

}  // namespace

// Writes three sections: the time, the script name and the variables. The time fields are raw tm
// values, so 2004 is stored as 104 and March as 2, and their order must match the field list in
// BuildSlotMenu.
void CMsgBox::SaveScriptState(const std::string& script, const std::string& saveName) {
  const std::tm local = plat::LocalWallTime();
  std::vector<std::string> items = {kTimeMarker,
                                    std::to_string(local.tm_year),
                                    std::to_string(local.tm_wday),
                                    std::to_string(local.tm_mon),
                                    std::to_string(local.tm_mday),
                                    std::to_string(local.tm_hour),
                                    std::to_string(local.tm_min),
                                    std::to_string(local.tm_sec),
                                    "",
                                    kScriptMarker,
                                    Resolve(script),
                                    "",
                                    kVariablesMarker,
                                    ""};
  for (const auto& [name, value] : stringVariables) {
    if (value.empty()) {
      items.insert(items.end(), {kEmptyStringMarker, name, ""});
    } else {
      items.insert(items.end(), {"string", name, value, ""});
    }
  }
  for (const auto& [name, value] : intVariables)
    items.insert(items.end(), {"INT", name, std::to_string(value), ""});
  const std::string name = Resolve(saveName);
  // Tested after Resolve, because the path may come from a variable's value. A refused name writes
  // nothing.
  if (!IsContainedGamePath(name)) return;
  auto file = std::make_unique<CDataFile>(1);
  file->WriteLines(SaveFilePath(textRoot, name), &items);
}

// Merges the saved variables into the current ones: those not in the file keep their values. A
// refused name or a failed read returns before anything is changed.
void CMsgBox::LoadScriptState(const std::string& saveName) {
  const std::string name = Resolve(saveName);
  if (!IsContainedGamePath(name)) return;
  std::vector<std::string> saved;
  auto file = std::make_unique<CDataFile>(1);
  if (file->ReadWords(SaveFilePath(textRoot, name), &saved) < 0) return;
  const size_t n = saved.size();
  size_t i = 0;
  while (i < n && saved[i] != kScriptMarker) ++i;
  // Both searches share one index, so the script section has to come before the variables.
  if (i + 1 < n) SetNextScriptFile(saved[i + 1] + ".Dat");
  while (i < n && saved[i] != kVariablesMarker) ++i;
  // Starts behind the marker. If the marker was not found, i is already n and the loop does not
  // run.
  for (++i; i < n; ++i) {
    if (saved[i] == "string" && i + 2 < n) {
      stringVariables[saved[i + 1]] = saved[i + 2];
      // Skips the name and value just read; the loop's own ++i then moves to the next entry.
      i += 2;
    } else if (saved[i] == kEmptyStringMarker && i + 1 < n) {
      stringVariables[saved[i + 1]] = std::string();
      i += 1;
    }
    if (saved[i] == "INT" && i + 2 < n) {
      // Stays 0 if ScanInt stores nothing, and the variable is still set.
      int value = 0;
      ScanInt(saved[i + 2], value);
      intVariables[saved[i + 1]] = value;
      i += 2;
    }
  }
}

std::string CMsgBox::SlotLabel(int slot, const std::tm& t) {
  static const char kWeekdays[] = "日月火水木金土";
  // Each weekday is two bytes in Shift-JIS, so tm_wday 3 takes the bytes at offset 6, "水". The
  // range test is needed because the number comes from a file.
  const std::string weekday = t.tm_wday >= 0 && t.tm_wday < 7
                                  ? std::string(kWeekdays + 2 * t.tm_wday, 2)
                                  : std::string("？");
  // Turns raw tm values into calendar ones: year 104 becomes 2004 and month 2 becomes 3. The long
  // long constants keep an extreme number from a file from overflowing the addition.
  return "データ" + std::to_string(slot) + "：" + std::to_string(1900LL + t.tm_year) + "年 " +
         std::to_string(1LL + t.tm_mon) + "月 " + std::to_string(t.tm_mday) + "日" + "（" +
         weekday + "）" + std::to_string(t.tm_hour) + "時 " + std::to_string(t.tm_min) + "分";
}

// Reads the slot files again on each call, so the labels show what is on disk now. The extra word
// is attached to the three slot items but not to the back item.
void CMsgBox::BuildSlotMenu(const std::string& extra) {
  textMenu.ClearTextItems();
  textMenu.Reset();
  for (int s = 0; s < 3; ++s) {
    ScriptSaveSlot& slot = saveSlots[s];
    std::vector<std::string> saved;
    auto file = std::make_unique<CDataFile>(1);
    if (file->ReadWords(slot.path, &saved) < 0) {
      slot.exists = 0;
      continue;
    }
    slot.exists = 1;
    // Fields missing from a short file then read as 0 instead of keeping the time of an earlier
    // call.
    slot.saveTime = std::tm{};
    size_t i = 0;
    while (i < saved.size() && saved[i] != kTimeMarker) ++i;
    int* fields[] = {&slot.saveTime.tm_year, &slot.saveTime.tm_wday, &slot.saveTime.tm_mon,
                     &slot.saveTime.tm_mday, &slot.saveTime.tm_hour, &slot.saveTime.tm_min,
                     &slot.saveTime.tm_sec};
    // Without a time marker i equals the size, so nothing is read and the time stays zero.
    for (int f = 0; f < 7 && i + 1 + f < saved.size(); ++f) ScanInt(saved[i + 1 + f], *fields[f]);
  }
  auto* back = new ScriptTextItem;
  back->id = 0;
  back->label = "←戻る";
  back->target = "$戻る";
  textMenu.items.emplace(0, back);
  for (int s = 1; s <= 3; ++s) {
    auto* item = new ScriptTextItem;
    item->id = s;
    item->label = saveSlots[s - 1].exists ? SlotLabel(s, saveSlots[s - 1].saveTime)
                                          : "データ" + std::to_string(s) + "：空き";
    item->target = "$セーブデータ" + std::to_string(s);
    item->extra = extra;
    textMenu.items.emplace(s, item);
  }
  int k = 0;
  for (auto& [id, item] : textMenu.items) {
    // One column, 30 apart from the top of the box: the third entry is at boxPos.y + 60.
    // LayoutMenu is not used, so columns and rows stay 0.
    item->position = {boxPos.x, boxPos.y + 30.0f * k, 1.0f};
    item->alpha = item->normalAlpha;
    ++k;
  }
  // No test for an empty menu is needed, as the back item and three slots have just been added.
  textMenu.current = textMenu.items.begin();
  textMenu.current->second->alpha = textMenu.current->second->selectedAlpha;
}
