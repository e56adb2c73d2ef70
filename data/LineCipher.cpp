/*
 * Shifts each byte down by the low four bits of a key character, and back up. The position n runs
 * on from item to item, so one missing or extra byte puts every later byte out of step with the
 * key.
 */
#include "data/LineCipher.h"

#include <cstdio>

#include "platform/Encoding.h"

namespace {

void Trace(const char* label, const std::string& text) {
  std::string line = label;
  line += text;
  line += '\n';
  plat::PrintCp932(stdout, line);
  std::fflush(stdout);
}

}  // namespace

unsigned char CLineCipher::EncipherByte(unsigned char p, const std::string& key, size_t n) {
  // Key character '3' (0x33) takes 3 off, so 'A' (0x41) becomes '>' (0x3E); results below 0 wrap
  // modulo 256, which DecipherByte undoes.
  return static_cast<unsigned char>(p - (static_cast<unsigned char>(key[n % key.size()]) & 0x0F));
}

unsigned char CLineCipher::DecipherByte(unsigned char e, const std::string& key, size_t n) {
  return static_cast<unsigned char>(e + (static_cast<unsigned char>(key[n % key.size()]) & 0x0F));
}

int CLineCipher::Encipher(std::vector<std::string>* lines, std::string key) {
  if (key.empty()) key.push_back(' ');  // an empty key changes nothing (low bits of a space are 0)
  size_t n = 0;
  for (std::string& item : *lines) {
    if (traceOn) Trace("元の文字列：", item);
    for (char& c : item) c = static_cast<char>(EncipherByte(static_cast<unsigned char>(c), key, n++));
    // Added after the byte loop, so it uses no key position.
    item += ' ';
    if (traceOn) Trace("暗号後：", item);
  }
  return 1;
}

int CLineCipher::Decipher(std::vector<std::string>* words, std::string key) {
  if (key.empty()) key.push_back(' ');
  size_t n = 0;
  for (std::string& word : *words) {
    for (char& c : word) c = static_cast<char>(DecipherByte(static_cast<unsigned char>(c), key, n++));
    if (traceOn) Trace("復号後：", word);
  }
  return 1;
}
