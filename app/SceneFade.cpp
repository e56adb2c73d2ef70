/*
 * Applies a fade move to CMsgBox, which the header only forward-declares.
 */
#include "app/SceneFade.h"

#include "script/MsgBox.h"

void FadeMove::operator()(CMsgBox* box) const {
  if (!box) return;
  if (set) box->SetAlphaAll(value);
  else box->AddAlphaAll(value);
}
