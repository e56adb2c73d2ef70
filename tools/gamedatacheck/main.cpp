// gamedatacheck: reads a GameData folder back through the game's readers and fails when a
// cross-reference is broken, with one line per problem on the standard error stream.
//   gamedatacheck <GameData folder> [--words <plain word-file folder>]...
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Encoding.h"
#include "tools/gamedatacheck/Check.h"

int main(int argc, char** argv) {
  std::string root;
  std::vector<std::string> sources;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--words") == 0 && i + 1 < argc) sources.emplace_back(argv[++i]);
    else if (root.empty()) root = argv[i];
    else root.clear(), i = argc;  // a second folder: usage
  }
  if (root.empty()) {
    std::fputs("usage: gamedatacheck <GameData folder> [--words <plain word-file folder>]...\n", stderr);
    return 2;
  }
  std::vector<std::string> messages = gamedatacheck::CheckFolder(root);
  for (const std::string& source : sources) {
    std::vector<std::string> more = gamedatacheck::CheckWordSources(root, source);
    messages.insert(messages.end(), more.begin(), more.end());
  }
  for (const std::string& message : messages) plat::PrintCp932(stderr, "gamedatacheck: " + message + "\n");
  if (!messages.empty()) {
    std::fprintf(stderr, "gamedatacheck: %s: %zu problem%s\n", root.c_str(), messages.size(),
                 messages.size() == 1 ? "" : "s");
    return 1;
  }
  return 0;
}
