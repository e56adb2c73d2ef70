// The additive line cipher of the word files: one key position runs over every byte of a
// whole list, across item boundaries; only the low four bits of each key character count.
#pragma once
#include <string>
#include <vector>

class CLineCipher {
 public:
  // Enciphers every item in place and appends the unenciphered trailing space. Returns 1.
  int Encipher(std::vector<std::string>* lines, std::string key);
  // Deciphers every word in place. Returns 1.
  int Decipher(std::vector<std::string>* words, std::string key);

  // The enciphered byte of plain byte p at key position n, and back.
  static unsigned char EncipherByte(unsigned char p, const std::string& key, size_t n);
  static unsigned char DecipherByte(unsigned char e, const std::string& key, size_t n);

  // Both operations print a trace of every item to standard output; benchmarks and tools
  // switch it off. On by default.
  static void SetTrace(bool on) { traceOn = on; }
  static bool TraceOn() { return traceOn; }

 private:
  inline static bool traceOn = true;
};
