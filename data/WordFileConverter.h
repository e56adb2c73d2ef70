// Plain word files and their stored form: the word-file tool and the tests make the game's
// enciphered files from plain text with it, through the game's own CDataFile.
#pragma once
#include <string>

enum class PlainEncoding { Utf8, Cp932 };

// Splits plain text into words (comment blocks included) and writes them, one a line, as
// the stored file at storedPath (a game path, written exactly as named). 0, or E_FAIL when
// the file was not written (a word that would not read back as written, or a failed write).
int EncipherPlainText(const std::string& plainText, PlainEncoding encoding, const std::string& storedPath);
// Reads the stored file and gives its words back as plain text, one word a line, comment
// blocks kept. 0, or E_FAIL when the file does not exist.
int DecipherToPlainText(const std::string& storedPath, PlainEncoding encoding, std::string* plainText);
