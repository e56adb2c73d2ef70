/*
 * Converts plain text to a stored word file and back, with CDataFile doing the file work and CP932
 * as the encoding of the stored words. Line breaks and spacing are not kept, only the words.
 */
#include "data/WordFileConverter.h"

#include <vector>

#include "data/DataFile.h"
#include "platform/Encoding.h"
#include "platform/Result.h"

int EncipherPlainText(const std::string& plainText, PlainEncoding encoding, const std::string& storedPath) {
  // Converted before splitting, so that IsBlank sees the bytes that will be stored.
  const std::string text = encoding == PlainEncoding::Utf8 ? plat::Utf8ToCp932(plainText) : plainText;
  std::vector<std::string> items;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && CDataFile::IsBlank(static_cast<unsigned char>(text[i]))) ++i;
    const size_t start = i;
    while (i < text.size() && !CDataFile::IsBlank(static_cast<unsigned char>(text[i]))) ++i;
    // Trailing blanks leave i equal to start, and no empty word is added.
    if (i > start) items.emplace_back(text, start, i - start);
  }
  CDataFile file(1);
  return file.WriteStoredLines(storedPath, &items);
}

int DecipherToPlainText(const std::string& storedPath, PlainEncoding encoding, std::string* plainText) {
  CDataFile file(1);
  std::vector<std::string> words;
  plainText->clear();
  if (FAILED(file.ReadStoredWords(storedPath, &words))) return E_FAIL;
  std::string text;
  for (const std::string& w : words) {
    text += w;
    text += '\n';
  }
  *plainText = encoding == PlainEncoding::Utf8 ? plat::Cp932ToUtf8(text) : text;
  return 0;
}
