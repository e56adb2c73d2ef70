// Text encodings and file paths at the edges of the game: inside, all text is Shift-JIS
// (code page 932); paths, the screen and the terminal take UTF-8.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

namespace plat {

// Code page 932 <-> UTF-8 through iconv. 0x5C stays a backslash. Bytes that do not convert
// become '?' (one per unconvertible sequence).
std::string Cp932ToUtf8(std::string_view cp932);
// The same into `out`, whose storage is reused (nothing is allocated once it is large enough).
void Cp932ToUtf8(std::string_view cp932, std::string* out);
std::string Utf8ToCp932(std::string_view utf8);

// True when the byte starts a two-byte Shift-JIS character (0x81-0x9F, 0xE0-0xFC).
bool IsLeadByte(unsigned char c);

// A game path ("GameData\Save\SaveData1.Dat", Shift-JIS) as a file-system path: the whole
// string converted from code page 932, then every backslash made a slash. When the exact
// name does not exist, each component is looked up case-insensitively as Windows would; the
// result is the exact path when nothing matches.
std::string GamePathToFs(std::string_view cp932Path);

// True when the game path names an existing regular file.
bool GameFileExists(std::string_view cp932Path);

// Opens a game path with fopen's mode (always binary).
FILE* OpenGameFile(std::string_view cp932Path, const char* mode);

// Text for the terminal: Shift-JIS converted to UTF-8.
void PrintCp932(FILE* stream, std::string_view cp932);

}  // namespace plat
