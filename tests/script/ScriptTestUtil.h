// A message box laid out as the game lays it out, with its own word-file reader and an
// unconnected sound manager, for the script tests.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "data/DataFile.h"
#include "data/LineCipher.h"
#include "engine/SoundManager.h"
#include "engine/TextFont.h"
#include "engine/TexturedObject.h"
#include "platform/Result.h"
#include "script/MsgBox.h"
#include "tests/data/DataTestUtil.h"

// The layout of every scene start: the game's own.
inline void GameLayout(CMsgBox& box, int alpha = 255) { LayOutMsgBox(box, alpha); }

class ScriptBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CLineCipher::SetTrace(false);
    box_ = std::make_unique<CMsgBox>();
    box_->Create(&dataFile_, nullptr, actionState_, &sound_, "ＭＳ Ｐゴシック", 12, 1);
    GameLayout(*box_);
    box_->SetAlphaAll(255);
  }
  void TearDown() override {
    box_.reset();
    CLineCipher::SetTrace(true);
  }
  int Start(const std::string& text, int wrap = 1) {
    return box_->StartScriptWords(Words(text), wrap);
  }
  // Updates until the page is typed out (bounded).
  void TypeOut() {
    for (int i = 0; i < 1000 && (box_->revealPos < box_->pageText.size() || box_->revealing); ++i)
      box_->UpdateFrame();
  }

  CDataFile dataFile_{1};
  CSoundManager sound_;
  int actionState_[kActionStateCount] = {};
  std::unique_ptr<CMsgBox> box_;
};
