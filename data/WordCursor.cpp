/*
 * Moves through a word list and converts words to values; the results of the read methods tell
 * whether a word was there, not whether it was a number.
 */
#include "data/WordCursor.h"

#include "data/NumberWord.h"

const std::string& CWordCursor::Word() const {
  // Static, so the reference returned at the end of the list stays valid.
  static const std::string kEnd;
  return AtEnd() ? kEnd : (*words_)[pos_];
}

bool CWordCursor::ReadWord(std::string& value) {
  if (!Step()) return false;
  value = Word();
  return true;
}

bool CWordCursor::ReadInt(int& value) {
  if (!Step()) return false;
  ScanInt(Word(), value);
  return true;
}

bool CWordCursor::ReadUnsigned(uint32_t& value) {
  if (!Step()) return false;
  ScanUnsigned(Word(), value);
  return true;
}

bool CWordCursor::ReadFloat(float& value) {
  if (!Step()) return false;
  ScanFloat(Word(), value);
  return true;
}

bool CWordCursor::ReadVec3(plat::Vec3& value) {
  return ReadFloat(value.x) && ReadFloat(value.y) && ReadFloat(value.z);
}

void CWordCursor::ReadTable(std::vector<int>& table, int first, int limit, size_t size) {
  // size must be greater than limit: first 1, limit 3 and size 4 fill entries 1 to 3.
  table.resize(size, 0);
  for (int i = first; i <= limit; ++i) {
    if (!Step()) return;
    ScanInt(Word(), table[static_cast<size_t>(i)]);
  }
}
