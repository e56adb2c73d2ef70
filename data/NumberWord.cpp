#include "data/NumberWord.h"

#include <charconv>
#include <cfloat>
#include <string>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The integer prefix as an unsigned value modulo 2^32; false without a digit.
bool ScanBits(std::string_view w, uint32_t& bits) {
  size_t i = 0;
  while (i < w.size() && IsSpace(w[i])) ++i;
  bool negative = false;
  if (i < w.size() && (w[i] == '+' || w[i] == '-')) negative = w[i++] == '-';
  if (i >= w.size() || !IsDigit(w[i])) return false;
  uint32_t v = 0;
  for (; i < w.size() && IsDigit(w[i]); ++i) v = v * 10u + static_cast<uint32_t>(w[i] - '0');
  bits = negative ? 0u - v : v;
  return true;
}

}  // namespace

bool ScanInt(std::string_view word, int& value) {
  uint32_t bits = 0;
  if (!ScanBits(word, bits)) return false;
  value = static_cast<int>(bits);
  return true;
}

bool ScanUnsigned(std::string_view word, uint32_t& value) { return ScanBits(word, value); }

bool ScanFloat(std::string_view w, float& value) {
  size_t i = 0;
  while (i < w.size() && IsSpace(w[i])) ++i;
  bool negative = false;
  if (i < w.size() && (w[i] == '+' || w[i] == '-')) negative = w[i++] == '-';
  const size_t mantissa = i;
  size_t digits = 0;
  while (i < w.size() && IsDigit(w[i])) ++i, ++digits;
  if (i < w.size() && w[i] == '.') {
    ++i;
    while (i < w.size() && IsDigit(w[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  size_t end = i;
  if (i < w.size() && (w[i] == 'e' || w[i] == 'E')) {
    size_t j = i + 1;
    if (j < w.size() && (w[j] == '+' || w[j] == '-')) ++j;
    if (j < w.size() && IsDigit(w[j])) {
      while (j < w.size() && IsDigit(w[j])) ++j;
      end = j;
    }
  }
  // The prefix is plain decimal now: from_chars reads it without locale or hex forms.
  float v = 0.0f;
  const char* first = w.data() + mantissa;
  const char* last = w.data() + end;
  auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Too large or too small for a float: hold it at the largest finite value, or zero.
    double d = 0.0;
    auto r = std::from_chars(first, last, d, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
      // Beyond even a double: the exponent's sign tells which way.
      const std::string_view s(first, static_cast<size_t>(last - first));
      const size_t e = s.find_first_of("eE");
      d = (e != std::string_view::npos && e + 1 < s.size() && s[e + 1] == '-') ? 0.0 : DBL_MAX;
    }
    v = d > FLT_MAX ? FLT_MAX : (d < FLT_MIN ? 0.0f : static_cast<float>(d));
  } else if (ec != std::errc()) {
    return false;
  }
  (void)ptr;
  value = negative ? -v : v;
  return true;
}
