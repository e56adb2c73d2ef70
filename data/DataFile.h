// The one reader and writer of the game's word files: a whole file as a list of deciphered
// words without comment blocks, and a list of items written as enciphered lines.
#pragma once
#include <string>
#include <vector>

#include "data/LineCipher.h"

class CDataFile {
 public:
  explicit CDataFile(int encipheredFlag);
  ~CDataFile();
  CDataFile(const CDataFile&) = delete;
  CDataFile& operator=(const CDataFile&) = delete;

  // Reads the file of a game path into words: 0, or E_FAIL when the file does not exist
  // (the list is then empty).
  int ReadWords(std::string path, std::vector<std::string>* words);
  // Writes the items of a game path as lines: 0, or E_FAIL when nothing was written (the
  // list would not read back as written, or a step of the write failed; the old file then
  // stays as it was). After a write the caller's list holds the stored items.
  int WriteLines(std::string path, std::vector<std::string>* lines);

  // The same on the stored file itself, with no change to its name. ReadStoredWords keeps
  // comment blocks (the word-file tool uses it to give back a file as it was written).
  int ReadStoredWords(std::string storedPath, std::vector<std::string>* words);
  int WriteStoredLines(std::string storedPath, std::vector<std::string>* lines);

  // The name under which a game path is stored: enciphered files carry an "E" before the
  // first "." of the path.
  std::string StoredName(std::string path) const;
  static std::string EncipheredName(std::string path);

  // True when every item of the list comes back from the file as one word exactly as it
  // stands (an empty item comes back as no word, which keeps the key positions in step).
  bool ItemsReadBack(const std::vector<std::string>& lines) const;

  // Removes each block from a word "/*" up to and including the next word "*/".
  static void RemoveCommentBlocks(std::vector<std::string>* words);
  static bool IsBlank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
  }
  // The cipher key of the build.
  static const std::string& Key();

  CLineCipher* cipher;
  int enciphered;
};
