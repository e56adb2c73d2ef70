#include "script/MsgBox.h"

CMsgBox* g_msgBox = nullptr;

int CMsgBox::RegisterTextureAlias(std::string alias, std::string textureFile) {
  textureAliases.emplace(std::move(alias), std::move(textureFile));
  return 0;
}
