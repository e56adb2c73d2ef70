#include "platform/Encoding.h"

#include <dirent.h>
#include <iconv.h>
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <vector>

namespace plat {
namespace {

// One direction of conversion, its iconv descriptor opened once per thread.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (Ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // The text converted into `out` (its storage reused); the text as it is when iconv has no
  // such conversion.
  void Run(std::string_view in, std::string* out) {
    out->clear();
    if (!Ok()) {
      out->assign(in);
      return;
    }
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    out->reserve(in.size() * 3 / 2 + 8);
    const char* src = in.data();
    size_t srcLeft = in.size();
    char buffer[512];
    while (srcLeft > 0) {
      char* dst = buffer;
      size_t dstLeft = sizeof buffer;
      size_t r = iconv(cd_, const_cast<char**>(&src), &srcLeft, &dst, &dstLeft);
      out->append(buffer, dst - buffer);
      if (r == static_cast<size_t>(-1)) {
        if (errno == E2BIG) continue;
        // An invalid or incomplete sequence: one '?' for it, then go on after its first byte.
        out->push_back('?');
        ++src;
        --srcLeft;
      }
    }
  }

 private:
  bool Ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t cd_;
};

Converter& FromCp932() {
  thread_local Converter converter("UTF-8", "CP932");
  return converter;
}

Converter& ToCp932() {
  thread_local Converter converter("CP932", "UTF-8");
  return converter;
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Finds each component of `path` case-insensitively (ASCII letters), as a Windows file name
// lookup would. Returns the empty string when some component has no match.
std::string ResolveCaseInsensitive(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  std::string current = path.starts_with('/') ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (part.empty() || part == ".") continue;
    std::string candidate = current + part;
    if (!Exists(candidate)) {
      DIR* dir = opendir(current.empty() ? "." : current.c_str());
      if (!dir) return {};
      std::string found;
      while (dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, part.c_str()) == 0) {
          found = entry->d_name;
          break;
        }
      }
      closedir(dir);
      if (found.empty()) return {};
      candidate = current + found;
    }
    current = candidate;
    if (i + 1 < parts.size()) current += '/';
  }
  return current;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
  std::string out;
  FromCp932().Run(cp932, &out);
  return out;
}

void Cp932ToUtf8(std::string_view cp932, std::string* out) { FromCp932().Run(cp932, out); }

std::string Utf8ToCp932(std::string_view utf8) {
  std::string out;
  ToCp932().Run(utf8, &out);
  return out;
}

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

std::string GamePathToFs(std::string_view cp932Path) {
  std::string path = Cp932ToUtf8(cp932Path);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  if (path.empty() || Exists(path)) return path;
  std::string resolved = ResolveCaseInsensitive(path);
  return resolved.empty() ? path : resolved;
}

bool GameFileExists(std::string_view cp932Path) { return IsRegularFile(GamePathToFs(cp932Path)); }

FILE* OpenGameFile(std::string_view cp932Path, const char* mode) {
  std::string m = mode;
  if (m.find('b') == std::string::npos) m += 'b';
  return std::fopen(GamePathToFs(cp932Path).c_str(), m.c_str());
}

void PrintCp932(FILE* stream, std::string_view cp932) {
  std::string text = Cp932ToUtf8(cp932);
  std::fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace plat
