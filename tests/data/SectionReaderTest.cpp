// The sections and records of the save and stage files: which words the passes see, where the
// cursor ends, and what a missing marker or a cut-off file leaves.
#include <gtest/gtest.h>

#include "DataTestUtil.h"
#include "data/SectionReader.h"

namespace {

// A pass that takes the key "k" with one value word and notes every word it starts on.
struct Passes {
  CWordCursor& c;
  std::string seen;
  void operator()() {
    seen += (seen.empty() ? "" : " ") + c.Word();
    if (c.Is("k")) c.Step();
  }
};

TEST(SectionReader, PassesRunOnTheWordsBetweenTheMarkersAndTheCursorEndsOnTheClosingOne) {
  struct Case {
    const char* name;
    const char* text;
    bool record;       // a record "／／" … "／／" instead of the section "／／A" … "／／A終わり"
    bool read;         // the opening marker was there
    const char* seen;  // the words the passes started on
    size_t end;        // where the cursor ends
  };
  const Case cases[] = {
      {"section", "／／A k 1 x ／／A終わり after", false, true, "k x", 4},
      {"a value word that is the closing marker is a value", "／／A k ／／A終わり y ／／A終わり", false, true, "k y", 4},
      {"empty section", "／／A ／／A終わり", false, true, "", 1},
      {"cut off by the end of the file", "／／A x k", false, true, "x k", 3},
      {"cut off inside a value", "／／A k", false, true, "k", 2},
      {"no opening marker", "x ／／A ／／A終わり", false, false, "", 0},
      {"another section's closing marker is a word", "／／A ／／B終わり ／／A終わり", false, true, "／／B終わり", 2},
      {"record", "／／ k 1 x ／／ after", true, true, "k x", 4},
      {"empty record", "／／ ／／", true, true, "", 1},
      {"record cut off", "／／ x", true, true, "x", 2},
      {"no record", "x ／／ ／／", true, false, "", 0},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    const std::vector<std::string> words = Words(t.text);
    CWordCursor c(words);
    Passes passes{c, {}};
    const bool read = t.record ? ReadRecord(c, std::ref(passes)) : ReadSection(c, "／／A", std::ref(passes));
    EXPECT_EQ(read, t.read);
    EXPECT_EQ(passes.seen, t.seen);
    EXPECT_EQ(c.Position(), t.end);
  }
}

TEST(SectionReader, PartListsInAnyOrderWithStrayWordsPassedOver) {
  const std::vector<std::string> words = Words(
      "／／P x ／／ボディ b1 b2 ／／ボディ終わり y ／／キャタピラ ／／キャタピラ終わり ／／武器 w1 ／／武器終わり "
      "／／P終わり after");
  CWordCursor c(words);
  std::string entries;
  // Each entry here is one word.
  ASSERT_TRUE(ReadPartLists(c, "／／P", [&](int kind) {
    entries += std::to_string(kind) + ":" + c.Word() + " ";
    c.Step();
  }));
  EXPECT_EQ(entries, "1:b1 1:b2 0:w1 ");
  EXPECT_TRUE(c.Is("／／P終わり"));

  // A list cut off by the end of the file ends the section there.
  const std::vector<std::string> cut = Words("／／P ／／武器 w1 w2");
  CWordCursor d(cut);
  int count = 0;
  ASSERT_TRUE(ReadPartLists(d, "／／P", [&](int) {
    ++count;
    d.Step();
  }));
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(d.AtEnd());
}

}  // namespace
