// The price question and its answers in both shops: the price as the clerk says it, the
// money test, what "はい" does, and the pages of "いいえ" and cancel.
#include "ShopTestUtil.h"
#include "scenes/PartBench.h"

namespace {

// Drives one price question per table row and checks how the shop settles it. A row gives the
// shop, price, money and answer; the test builds a weapon and an owned copy of it, walks the shop
// to its grid, opens the question and answers it by key. It then compares the clerk's page, the
// money left, and either the copy's level or the count of owned parts with the row. A second test
// checks the price text alone, which the questions carry in front of the currency word.
enum class Answer { Yes, No, Cancel };

struct AnswerCase {
  const ShopCase* shop;
  // Negative prices are asked as 0 and leave the money alone: -500 with 1000 in hand still
  // succeeds and keeps 1000.
  int price;  // the customize price of level 1, or the part's price
  int money;
  Answer answer;
  const char* question;  // the text after the name line
  const char* page;      // the page after the answer
  int moneyAfter;
  bool done;  // the level rose, or a copy was bought
};

const char kCustomizeThanks[] = "毎度！じゃあ、カスタマイズしておくぜ！";
const char kCustomizeShort[] = "金が、足りないようだな。";
const char kCustomizeNo[] = "やめとくか。他のパーツはどうだい？";
const char kPartsThanks[] = "おおきに！ほな、いつもの通りガレージに納品しとくでぇ！";
const char kPartsShort[] = "お金が、足らんでぇ。";
const char kPartsNo[] = "なんや、やめるんか・・・。";

// Each shop has rows on both sides of the money test: 1200 against 1200 succeeds and leaves 0,
// while 1199 is refused and stays 1199. The INT_MIN and INT_MAX rows hold the same rules at the
// ends of the range.
const AnswerCase kAnswers[] = {
    {&kCustomize, 300, 1000, Answer::Yes, "カスタマイズには、300 トブリかかるが、いいかい？", kCustomizeThanks, 700, true},
    {&kCustomize, 1200, 1200, Answer::Yes, "カスタマイズには、1200トブリかかるが、いいかい？", kCustomizeThanks, 0, true},
    {&kCustomize, 1200, 1199, Answer::Yes, "カスタマイズには、1200トブリかかるが、いいかい？", kCustomizeShort, 1199, false},
    {&kCustomize, 300, 1000, Answer::No, "カスタマイズには、300 トブリかかるが、いいかい？", kCustomizeNo, 1000, false},
    {&kCustomize, 300, 1000, Answer::Cancel, "カスタマイズには、300 トブリかかるが、いいかい？", kCustomizeNo, 1000, false},
    {&kCustomize, -500, 1000, Answer::Yes, "カスタマイズには、0 トブリかかるが、いいかい？", kCustomizeThanks, 1000, true},
    {&kCustomize, INT_MAX, 1000, Answer::Yes, "カスタマイズには、2147483647トブリかかるが、いいかい？", kCustomizeShort, 1000, false},
    {&kCustomize, INT_MIN, 1000, Answer::Yes, "カスタマイズには、0 トブリかかるが、いいかい？", kCustomizeThanks, 1000, true},
    {&kParts, 500, 500, Answer::Yes, "500 トブリになるけど、ええかぁ？", kPartsThanks, 0, true},
    {&kParts, 1500, 3000, Answer::Yes, "1500トブリになるけど、ええかぁ？", kPartsThanks, 1500, true},
    {&kParts, 1500, 1499, Answer::Yes, "1500トブリになるけど、ええかぁ？", kPartsShort, 1499, false},
    {&kParts, 500, 1000, Answer::No, "500 トブリになるけど、ええかぁ？", kPartsNo, 1000, false},
    {&kParts, 500, 1000, Answer::Cancel, "500 トブリになるけど、ええかぁ？", kPartsNo, 1000, false},
    {&kParts, -100, 1000, Answer::Yes, "0 トブリになるけど、ええかぁ？", kPartsThanks, 1000, true},
    {&kParts, INT_MAX, INT_MAX, Answer::Yes, "2147483647トブリになるけど、ええかぁ？", kPartsThanks, 0, true},
    {&kParts, INT_MAX, INT_MAX - 1, Answer::Yes, "2147483647トブリになるけど、ええかぁ？", kPartsShort, INT_MAX - 1, false},
    {&kParts, INT_MIN, 0, Answer::Yes, "0 トブリになるけど、ええかぁ？", kPartsThanks, 0, true},
};

using ShopAnswer = ShopTest;

TEST_F(ShopAnswer, PriceQuestionAndAnswers) {
  for (const AnswerCase& c : kAnswers) {
    SCOPED_TRACE(std::string(c.shop->name) + ", price " + std::to_string(c.price) + ", money " + std::to_string(c.money) +
                 ", answer " + std::to_string(static_cast<int>(c.answer)));
    // This compares addresses, so rows must point at kCustomize itself; the entries of kShops are
    // copies and would not match.
    const bool customize = c.shop == &kCustomize;
    // The price not under test gets a different value, 1000 for buying or 600 for customizing, so
    // charging from the wrong one shows in the page and the money. The limit of 3 leaves level 1
    // room to rise.
    const PartPtr master = MakePart(2, PartKind::Weapon, "ミサイル砲", "WpnMissile", 3, customize ? 1000 : c.price,
                                    {customize ? c.price : 600, 900});
    const PartPtr owned = Copy(master);
    UseMaster({master});
    UseOwned({owned}, c.money);
    ReachGrid(*c.shop, 1);
    Tap(ActionIndex::Decide);
    // Fatal, because the selected right button is dereferenced below.
    ASSERT_EQ(app.sceneStep, ShopStep::PriceQuestion);
    EXPECT_EQ(Page(), std::string(c.shop->nameLine) + c.question);
    EXPECT_EQ((*app.partBench->selectedRightButton)->second.caption, "はい");
    DrawFrame();
    EXPECT_EQ(recorder->DrawsOf("Button\\YesButton.dds").size(), 1u);
    EXPECT_EQ(recorder->DrawsOf("Button\\NoButton.dds").size(), 1u);

    switch (c.answer) {
      case Answer::Yes:
        Tap(ActionIndex::Decide);
        break;
      case Answer::No:
        // The question opens on "はい", so one step down reaches "いいえ".
        Tap(ActionIndex::Back);
        EXPECT_EQ((*app.partBench->selectedRightButton)->second.caption, "いいえ");
        EXPECT_EQ(app.mouseCursor->GetPosition(), plat::Vec3(310, 162, 1.0f)) << "on the centre of いいえ";
        Tap(ActionIndex::Decide);
        break;
      case Answer::Cancel:
        Tap(ActionIndex::Cancel);
        break;
    }
    EXPECT_EQ(app.sceneStep, ShopStep::ChoosePart);
    // Pointers are compared, not contents: the customize grid holds the player's own record, the
    // parts grid the master's.
    EXPECT_EQ(SelectedPart(), customize ? owned.get() : master.get()) << "the same part stays selected";
    EXPECT_EQ(Page(), std::string(c.shop->nameLine) + c.page);
    EXPECT_EQ(app.GetMoney(), c.moneyAfter);
    if (customize) {
      EXPECT_EQ(owned->level, c.done ? 2 : 1);
    } else {
      // A bought copy must enter both indexes, by name and by price, even though an owned part
      // already has that same name and price.
      EXPECT_EQ(app.liveRecord.partsByName[0].size(), c.done ? 2u : 1u);
      EXPECT_EQ(app.liveRecord.partsByPrice[0].size(), c.done ? 2u : 1u);
    }
    EXPECT_EQ(master->level, 1) << "the master is never changed";
    // The part information does not come back until the selection moves.
    Updates(20);
    EXPECT_EQ(Page(), std::string(c.shop->nameLine) + c.page);
  }
}

// Only digits count, not the sign: -300 has three and gets the space, INT_MIN has ten and gets
// none.
TEST(ShopPriceText, OddDigitCountsAreFollowedByASpace) {
  const struct {
    int price;
    const char* text;
  } kCases[] = {{0, "0 "}, {5, "5 "}, {10, "10"}, {300, "300 "}, {1200, "1200"}, {99999, "99999 "},
                {1000000, "1000000 "}, {INT_MAX, "2147483647"}, {-300, "-300 "}, {INT_MIN, "-2147483648"}};
  for (const auto& c : kCases) EXPECT_EQ(ShopPriceText(c.price), c.text) << c.price;
}

}  // namespace
