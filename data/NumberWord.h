// Number words of the data files: the longest numeric prefix of a word counts and the rest
// is ignored ("12abc" is 12, "3.7" read as an integer is 3). A word with no numeric prefix
// leaves the value as it was and the scan reports false.
#pragma once
#include <cstdint>
#include <string_view>

// Optional blanks, optional sign, decimal digits; a 32-bit integer, taken modulo 2^32 as
// 32-bit formatted input does (so "4294967295" reads as -1).
bool ScanInt(std::string_view word, int& value);
// The same into an unsigned 32-bit field ("-1" reads as 4294967295).
bool ScanUnsigned(std::string_view word, uint32_t& value);
// Optional blanks, optional sign, digits with an optional point and fraction (at least one
// digit), then an optional exponent. Decimal only: no hex, no "inf", no "nan". Values past
// the float range are held at the largest finite float.
bool ScanFloat(std::string_view word, float& value);
