/*
 * Turns the word lists of two masters into map-item records and alias pairs. One walk fills a
 * record from the keys between two markers and files it under its tab stop; the other takes the
 * words two by two.
 */
#include "data/MapItemMaster.h"

#include <algorithm>
#include <cstdio>

#include "data/WordCursor.h"
#include "platform/Encoding.h"

int ReadMapItemWords(const std::vector<std::string>& words, std::map<int, MapItemRecord>& items,
                     std::vector<MapItemRecord>* dropped) {
  const std::string kRecord = "／／";
  // The numbers carry over from one record to the next.
  int tabStop = 0, x = 0, y = 0, maxStages = 0;
  CWordCursor c(words);
  // The inner loop stops on the closing marker and this step passes it, so it is not taken for the
  // opening of another record.
  for (; !c.AtEnd(); c.Step()) {
    if (!c.Is(kRecord)) continue;
    MapItemRecord item;
    c.Step();
    while (!c.AtEnd() && !c.Is(kRecord)) {
      if (c.Is("タブストップ番号")) c.ReadInt(tabStop);
      if (c.Is("マップアイテム名")) c.ReadWord(item.name);
      if (c.Is("マップアイテム位置")) c.ReadInt(x) && c.ReadInt(y);
      if (c.Is("最大ステージ数") && c.ReadInt(maxStages)) maxStages = std::clamp(maxStages, 0, kMaxStagesPerPlace);
      c.Step();
    }
    item.tabStop = tabStop;
    item.position.x = static_cast<float>(x);
    item.position.y = static_cast<float>(y);
    item.maxStages = maxStages;
    // emplace leaves an existing entry alone and copies the item, which is therefore still whole
    // when it is moved or named below.
    const auto [kept, isNew] = items.emplace(tabStop, item);
    if (isNew) continue;
    // The town map has one window per tab stop: the second place would never show.
    if (dropped) dropped->push_back(std::move(item));
    else
      plat::PrintCp932(stderr, "map items: tab stop " + std::to_string(tabStop) + " is " + kept->second.name +
                                   "'s; the place " + item.name + " is dropped\n");
  }
  return 1;
}

int ReadCharaTextureWords(const std::vector<std::string>& words,
                          const std::function<void(const std::string&, const std::string&)>& registrar) {
  // Five words give two pairs; the fifth is left out.
  for (size_t i = 0; i + 1 < words.size(); i += 2) registrar(words[i], words[i + 1]);
  return 1;
}
