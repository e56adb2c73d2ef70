// Cross-reference checks of a GameData folder, read back through the game's own readers:
// every file that the data, the scripts and the game's code name must be there, the
// combination master must cover every tank the player can build, stage chains must end and
// every word file must read back as it was written.
#pragma once
#include <string>
#include <vector>

namespace gamedatacheck {

// Checks the folder at root (a file-system path, the folder that the game calls "GameData").
// Each broken reference gives one message that starts with the file it concerns, named as
// the game names it below the folder ("Data\PartsMaster.Dat"), and says what is missing.
// Messages are Shift-JIS; none means the folder passes.
std::vector<std::string> CheckFolder(const std::string& root);

// Compares every plain word file under sourceDir (UTF-8 text, laid out as the folder is)
// with the words its stored file in the folder gives back, comment blocks included.
std::vector<std::string> CheckWordSources(const std::string& root, const std::string& sourceDir);

// The words of a Shift-JIS text, split at the blanks the word-file reader splits at.
std::vector<std::string> SplitWords(const std::string& text);

// The files that the game's code loads by fixed names, below the folder.
const std::vector<std::string>& FilesNamedByTheGame();

}  // namespace gamedatacheck
