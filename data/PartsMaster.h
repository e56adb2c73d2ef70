// The parts master and the combination master, read from their word lists.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "data/GameRecord.h"
#include "data/WordCursor.h"

// Highest level limit a part may have; a larger value in a master is held at it.
constexpr int kMaxLevelLimit = 1000;

// Reads the parts section of a parts master into the by-price and by-name maps of each kind.
// Returns 1 (also when there is no parts section).
int ReadPartsMasterWords(const std::vector<std::string>& words, PartsByPrice byPrice[kPartKindCount],
                         PartsByName byName[kPartKindCount]);
// Reads the seven-word records of a combination master; a key already in the table keeps
// its model file. Returns 1.
int ReadCombinationWords(const std::vector<std::string>& words, ComboTable& table);

// The kind of a kind word, or -1 for a word of no kind.
int KindOfWord(const std::string& word);
// The master part of that name (the first of equal names), or null.
const PartRecord* FindMasterPart(const PartsByName& byName, const std::string& name);
// A level held within 1 … the part's level limit.
int ClampLevel(int level, const PartRecord& part);

// One entry of a part list (a save's owned parts, a stage's enemy parts) with the cursor on its
// name: the name, the level and, when `isOwner` takes the word after the level, that word as
// the owner (else the owner is `noOwner` and the word is left for the next entry). The cursor
// ends on the word after the entry. The part is a copy of the master part of the name with
// the level, held within its limit, and the owner; null for a name the master does not know,
// whose words are passed over all the same.
PartPtr ReadPartEntry(CWordCursor& c, const PartsByName& master, const std::string& noOwner,
                      const std::function<bool(const std::string&)>& isOwner);
