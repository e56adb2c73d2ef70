// wordfile: turns a plain word file into the game's stored (enciphered) form and back.
//   wordfile encipher [--utf8|--cp932] <plain-in> <stored-out>
//   wordfile decipher [--utf8|--cp932] <stored-in> <plain-out>
// The plain side is UTF-8 by default; the stored side is always Shift-JIS with the cipher.
// Paths are taken as they stand (a game file's stored name carries an "E" before its
// first ".": GameData/Data/PartsMasterE.Dat).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data/LineCipher.h"
#include "data/WordFileConverter.h"
#include "platform/Encoding.h"
#include "platform/Result.h"

namespace {

int Usage() {
  std::fputs(
      "usage: wordfile encipher [--utf8|--cp932] <plain-in> <stored-out>\n"
      "       wordfile decipher [--utf8|--cp932] <stored-in> <plain-out>\n",
      stderr);
  return 2;
}

bool ReadAll(const std::string& path, std::string* out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out->append(buffer, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

bool WriteAll(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  CLineCipher::SetTrace(false);
  std::vector<std::string> args;
  PlainEncoding encoding = PlainEncoding::Utf8;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--utf8") == 0) encoding = PlainEncoding::Utf8;
    else if (std::strcmp(argv[i], "--cp932") == 0) encoding = PlainEncoding::Cp932;
    else args.emplace_back(argv[i]);
  }
  if (args.size() != 3) return Usage();
  const std::string& mode = args[0];
  if (mode == "encipher") {
    std::string plain;
    if (!ReadAll(args[1], &plain)) {
      std::fprintf(stderr, "wordfile: cannot read %s\n", args[1].c_str());
      return 1;
    }
    if (FAILED(EncipherPlainText(plain, encoding, plat::Utf8ToCp932(args[2])))) {
      std::fprintf(stderr,
                   "wordfile: %s not written (a word would not read back as written, or the write failed)\n",
                   args[2].c_str());
      return 1;
    }
    return 0;
  }
  if (mode == "decipher") {
    std::string plain;
    if (FAILED(DecipherToPlainText(plat::Utf8ToCp932(args[1]), encoding, &plain))) {
      std::fprintf(stderr, "wordfile: no file %s\n", args[1].c_str());
      return 1;
    }
    if (!WriteAll(args[2], plain)) {
      std::fprintf(stderr, "wordfile: cannot write %s\n", args[2].c_str());
      return 1;
    }
    return 0;
  }
  return Usage();
}
