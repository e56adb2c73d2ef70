// Save files: the initial game and the save slots, read into a GameRecord and written back.
#pragma once
#include <string>
#include <vector>

#include "data/GameRecord.h"

// Reads the words of a save file into the record (whose maps should be empty): save time,
// stage progress, allied units, owned parts (copies of the master parts of masterByName),
// money, then the equipment. Sets fileRead and valid.
void ReadSaveRecordWords(const std::vector<std::string>& words, const PartsByName masterByName[kPartKindCount],
                         GameRecord& record);
// The items of the save file of a record, one item a line.
std::vector<std::string> BuildSaveItems(const GameRecord& record);
