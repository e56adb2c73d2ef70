// A cursor on one word of a word list, for the key passes of the data readers. It never
// steps past the last word: at the end of the list it rests on an empty word that matches
// no key and no marker, so a section or record cut off by the end of a file ends there.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

class CWordCursor {
 public:
  explicit CWordCursor(const std::vector<std::string>& words, size_t pos = 0)
      : words_(&words), pos_(pos) {}

  bool AtEnd() const { return pos_ >= words_->size(); }
  size_t Position() const { return pos_; }
  // The word under the cursor, empty at the end.
  const std::string& Word() const;
  bool Is(std::string_view word) const { return !AtEnd() && (*words_)[pos_] == word; }
  // Moves one word on; false once the cursor stands at the end.
  bool Step() {
    if (!AtEnd()) ++pos_;
    return !AtEnd();
  }

  // Steps onto the next word and takes it as a word value, an integer ("%d", "%ld"), an
  // unsigned integer or a float ("%f"). At the end of the list the value stays as it was;
  // a number word without a numeric prefix leaves it too.
  bool ReadWord(std::string& value);
  bool ReadInt(int& value);
  bool ReadUnsigned(uint32_t& value);
  bool ReadFloat(float& value);
  // Three floats x, y, z.
  bool ReadVec3(plat::Vec3& value);

  // A per-level table of a part: resized to limit + 1 entries (new entries 0), then the
  // entries first … limit read from the next words.
  void ReadTable(std::vector<int>& table, int first, int limit, size_t size);

  // A bracketed list: when the word after the key is the bracket word, every word up to
  // the next bracket word is handed to add, and the cursor rests on the closing bracket;
  // otherwise the cursor rests on that word and no list is read.
  template <typename Add>
  void ReadList(std::string_view bracket, Add add) {
    if (!Step() || Word() != bracket) return;
    while (Step() && Word() != bracket) add(Word());
  }

 private:
  const std::vector<std::string>* words_;
  size_t pos_;
};
