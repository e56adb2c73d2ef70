// The message box of the story scripts. For now it holds the picture aliases that the
// character-texture master and the scripts register.
#pragma once
#include <map>
#include <string>

class CMsgBox {
 public:
  // Adds the alias with its texture file (relative to the texture folder); an alias that is
  // already registered keeps its file. Returns 0.
  int RegisterTextureAlias(std::string alias, std::string textureFile);

  std::map<std::string, std::string> textureAliases;
};

// The one message box of the game, made by OneTimeInit and deleted by OneTimeCleanup.
extern CMsgBox* g_msgBox;
