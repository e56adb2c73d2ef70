// Builds binary .x files token by token for the loader tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Appends tokens to one string that starts with a 16-byte header. A token is a 16-bit code,
// followed for names, strings and lists by a 32-bit length and the contents, low byte first on any
// host. Calls chain, and the caller must pair Open with Close, as nesting is not checked.
class XBinaryWriter {
 public:
  XBinaryWriter() : bytes_("xof 0303bin 0032") {}
  XBinaryWriter& Name(const std::string& s) { Word(1); Dword(uint32_t(s.size())); bytes_ += s; return *this; }
  XBinaryWriter& String(const std::string& s) {
    Word(2); Dword(uint32_t(s.size())); bytes_ += s; Word(20); return *this;
  }
  XBinaryWriter& Ints(const std::vector<uint32_t>& v) {
    Word(6); Dword(uint32_t(v.size()));
    for (uint32_t x : v) Dword(x);
    return *this;
  }
  XBinaryWriter& Floats(const std::vector<float>& v) {
    Word(7); Dword(uint32_t(v.size()));
    // Copies the float's bits, since an integer cast would change them.
    for (float f : v) { uint32_t x; std::memcpy(&x, &f, 4); Dword(x); }
    return *this;
  }
  XBinaryWriter& Open() { Word(10); return *this; }
  XBinaryWriter& Close() { Word(11); return *this; }
  const std::string& Bytes() const { return bytes_; }

 private:
  void Word(uint16_t w) { bytes_.push_back(char(w & 0xff)); bytes_.push_back(char(w >> 8)); }
  void Dword(uint32_t d) { for (int i = 0; i < 4; ++i) bytes_.push_back(char((d >> (8 * i)) & 0xff)); }
  std::string bytes_;
};
