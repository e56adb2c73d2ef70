/*
 * Turns stored word files into word lists and back. Reading splits the raw bytes at blanks,
 * deciphers the words and then drops comment blocks; writing checks the list, enciphers it in
 * place, joins it into lines and swaps the finished file in. The order matters because the key
 * position counts word bytes only, never the blanks between them, and both directions must count
 * alike.
 */
#include "data/DataFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/Encoding.h"
#include "platform/Result.h"

#ifndef TP_CIPHER_KEY
#error "TP_CIPHER_KEY (the word-file cipher key) must be defined by the build"
#endif

namespace {

constexpr const char kKey[] = TP_CIPHER_KEY;

// Six lower-case letters and four digits, and no byte of " ", "!", "$", "*", "-", "." or "/"
// may encipher to a space (a word holding one would fall apart on reading).
constexpr bool KeyIsWellFormed() {
  // sizeof includes the closing zero byte, so 11 means ten key characters.
  if (sizeof(kKey) != 11) return false;
  for (int i = 0; i < 6; ++i)
    if (kKey[i] < 'a' || kKey[i] > 'z') return false;
  for (int i = 6; i < 10; ++i)
    if (kKey[i] < '0' || kKey[i] > '9') return false;
  // For example '*' is 0x2A, so a key character with low bits 10, such as 'j' (0x6A), would turn
  // it into 0x20, a space.
  for (int i = 0; i < 10; ++i)
    for (char c : {' ', '!', '$', '*', '-', '.', '/'})
      if (static_cast<unsigned char>(c - (kKey[i] & 0x0F)) == ' ') return false;
  return true;
}
static_assert(KeyIsWellFormed(),
              "TP_CIPHER_KEY: six lower-case letters then four digits, none of whose low four bits "
              "turn one of \" !$*-./\" into a space");

int ReadFileBytes(const std::string& storedPath, std::string& bytes) {
  bytes.clear();
  FILE* f = plat::OpenGameFile(storedPath, "rb");
  if (!f) return 0;  // exists but cannot be opened: an empty list
  char buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, got);
  std::fclose(f);
  return 0;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A signal broke in before a byte was written, so the same range is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // write may take fewer bytes than offered; the next round goes on from there.
    done += static_cast<size_t>(n);
  }
  return true;
}

// Writes the bytes to a new file beside the target, syncs it and renames it over the
// target, so a failed write never leaves a damaged or shortened file behind.
bool ReplaceFile(const std::string& fsPath, const std::string& bytes) {
  static unsigned counter = 0;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = fsPath + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    // O_EXCL refuses a name that exists, so no other file is overwritten; EEXIST leads to the next
    // counter value, for up to 100 names.
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  // Synced before the rename, so that the target name does not come to stand for data that has not
  // reached the disk.
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  // close stands first in the condition so that the descriptor is released even after a failed
  // write.
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(temp.c_str(), fsPath.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // Make the rename itself durable; a folder that cannot be synced does not undo the write.
  const size_t slash = fsPath.find_last_of('/');
  // "a/b.txt" gives "a", "/b.txt" gives "/" and "b.txt" gives ".".
  const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : fsPath.substr(0, slash));
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

}  // namespace

CDataFile::CDataFile(int encipheredFlag) : cipher(new CLineCipher), enciphered(encipheredFlag) {}

CDataFile::~CDataFile() { delete cipher; }

const std::string& CDataFile::Key() {
  static const std::string key(kKey);
  return key;
}

std::string CDataFile::EncipheredName(std::string path) {
  // "data/unit.txt" becomes "data/unitE.txt"; a path without a dot is returned unchanged.
  const size_t dot = path.find('.');
  if (dot == std::string::npos) return path;
  std::string stored(path, 0, dot);
  stored += 'E';
  stored.append(path, dot, std::string::npos);
  return stored;
}

std::string CDataFile::StoredName(std::string path) const {
  return enciphered ? EncipheredName(std::move(path)) : path;
}

int CDataFile::ReadWords(std::string path, std::vector<std::string>* words) {
  words->clear();
  const std::string stored = StoredName(std::move(path));
  if (!plat::GameFileExists(stored)) return E_FAIL;
  ReadStoredWords(stored, words);
  // Must follow the deciphering: the marks are enciphered in the file too, and the bytes inside a
  // block use up key positions that the later words depend on.
  RemoveCommentBlocks(words);
  return 0;
}

int CDataFile::ReadStoredWords(std::string storedPath, std::vector<std::string>* words) {
  words->clear();
  if (!plat::GameFileExists(storedPath)) return E_FAIL;
  std::string bytes;
  ReadFileBytes(storedPath, bytes);
  size_t i = 0;
  while (i < bytes.size()) {
    while (i < bytes.size() && IsBlank(static_cast<unsigned char>(bytes[i]))) ++i;
    const size_t start = i;
    while (i < bytes.size() && !IsBlank(static_cast<unsigned char>(bytes[i]))) ++i;
    // Blanks at the end of the file leave i equal to start, and no empty word is added.
    if (i > start) words->emplace_back(bytes, start, i - start);
  }
  if (enciphered) cipher->Decipher(words, Key());
  return 0;
}

void CDataFile::RemoveCommentBlocks(std::vector<std::string>* words) {
  std::vector<std::string>& w = *words;
  size_t out = 0;
  size_t i = 0;
  while (i < w.size()) {
    if (w[i] == "/*") {
      while (i < w.size() && w[i] != "*/") ++i;
      if (i < w.size()) ++i;  // the closing "*/" goes too
      continue;
    }
    // The test avoids moving a string onto itself, which could lose its text.
    if (out != i) w[out] = std::move(w[i]);
    ++out;
    ++i;
  }
  w.resize(out);
}

bool CDataFile::ItemsReadBack(const std::vector<std::string>& lines) const {
  size_t n = 0;
  const std::string& key = Key();
  for (const std::string& item : lines) {
    for (char c : item) {
      const unsigned char b = static_cast<unsigned char>(c);
      // The stored byte is tested, not the plain one: under the key character '5' a space (0x20)
      // is stored as 0x1B, which is no blank, so the item stays one word.
      const unsigned char stored = enciphered ? CLineCipher::EncipherByte(b, key, n++) : b;
      if (IsBlank(stored)) return false;
    }
  }
  return true;
}

int CDataFile::WriteLines(std::string path, std::vector<std::string>* lines) {
  return WriteStoredLines(StoredName(std::move(path)), lines);
}

int CDataFile::WriteStoredLines(std::string storedPath, std::vector<std::string>* lines) {
  // Checked before Encipher, which overwrites the caller's list; a refused list keeps its plain
  // text.
  if (!ItemsReadBack(*lines)) return E_FAIL;
  if (enciphered) cipher->Encipher(lines, Key());
  std::string bytes;
  for (const std::string& item : *lines) {
    bytes += item;
    bytes += "\r\n";
  }
  return ReplaceFile(plat::GamePathToFs(storedPath), bytes) ? 0 : E_FAIL;
}
