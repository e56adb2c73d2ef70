// The sections and records of the save and stage files, read over a word cursor. A section is
// an opening marker, its words and the closing marker, which is the opening one followed by
// "終わり" ("／／ステージ情報" … "／／ステージ情報終わり"); a record stands between two words
// "／／". Each reader below starts with the opening marker under the cursor and ends with the
// cursor on the closing one, or at the end of the list when the file ends first; with any
// other word under the cursor it reads nothing, leaves the cursor and returns false.
#pragma once
#include <string>
#include <string_view>

#include "data/GameRecord.h"
#include "data/WordCursor.h"

// The word that opens and closes a record.
extern const std::string kRecordMarker;

// The closing marker of the section that `marker` opens.
std::string SectionEnd(std::string_view marker);

// Entries that move the cursor on by themselves: `read` runs while the word under the cursor
// is neither the closing marker nor the end of the list, starting on the word after the
// opening marker. Each call must take at least one word.
template <typename Read>
bool ReadEntriesBetween(CWordCursor& c, std::string_view open, std::string_view close, Read read) {
  if (!c.Is(open)) return false;
  c.Step();
  while (!c.AtEnd() && !c.Is(close)) read();
  return true;
}

// Key passes: `pass` runs on every word after the opening marker up to the closing one and
// leaves the cursor on the last word it used; the cursor then steps one word on. A word no key
// takes is passed over so.
template <typename Pass>
bool ReadPassesBetween(CWordCursor& c, std::string_view open, std::string_view close, Pass pass) {
  return ReadEntriesBetween(c, open, close, [&] {
    pass();
    c.Step();
  });
}

// A section by key passes.
template <typename Pass>
bool ReadSection(CWordCursor& c, std::string_view marker, Pass pass) {
  return ReadPassesBetween(c, marker, SectionEnd(marker), pass);
}

// A section of entries (see ReadEntriesBetween).
template <typename Read>
bool ReadSectionEntries(CWordCursor& c, std::string_view marker, Read read) {
  return ReadEntriesBetween(c, marker, SectionEnd(marker), read);
}

// A record by key passes.
template <typename Pass>
bool ReadRecord(CWordCursor& c, Pass pass) {
  return ReadPassesBetween(c, kRecordMarker, kRecordMarker, pass);
}

// The opening marker of the list of one part kind: "／／武器", "／／ボディ", "／／キャタピラ".
const std::string& PartListMarker(int kind);

// A section of part lists (a save's owned parts, a stage's enemy parts): each kind's list is a
// section of entries, each read by `readEntry(kind)`; a word outside the lists is passed over.
template <typename ReadEntry>
bool ReadPartLists(CWordCursor& c, std::string_view marker, ReadEntry readEntry) {
  return ReadSection(c, marker, [&] {
    for (int kind = 0; kind < kPartKindCount; ++kind)
      if (ReadSectionEntries(c, PartListMarker(kind), [&] { readEntry(kind); })) return;
  });
}
