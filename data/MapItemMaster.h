// The map-item master (the places of the town map) and the character-texture master
// (picture aliases of the message box), read from their word lists.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/GameRecord.h"

// The most stages a place can have: a larger count reads as this one, a negative one as 0.
constexpr int kMaxStagesPerPlace = 99;

// Adds the records of a map-item master to the map by tab stop (a tab stop already there
// keeps its record). A record without a numeric key takes that number from the record
// before it. A record whose tab stop is taken goes to `dropped` when given, else one line
// on stderr names it. Returns 1.
int ReadMapItemWords(const std::vector<std::string>& words, std::map<int, MapItemRecord>& items,
                     std::vector<MapItemRecord>* dropped = nullptr);
// Hands every alias / texture-file pair to the registrar; a last alias without a file is
// dropped. Returns 1.
int ReadCharaTextureWords(const std::vector<std::string>& words,
                          const std::function<void(const std::string&, const std::string&)>& registrar);
