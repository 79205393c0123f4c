// The tray record: its fixed fields and the 64-unit tip field; and the balloon's texts, fitted
// to their fields without a word shown in part, the longest the program writes among them.
#include "window/tray_icon.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "ledger/ledger_notice.h"
#include "ledger/plan_texts.h"
#include "text/locale.h"
#include "text/utf.h"

namespace ombrisk {
namespace {

using namespace std::string_literals;

// The field as text, every unit of it: NUL as '|', everything else as is.
std::u16string Field(const TrayIcon& icon) {
  std::u16string field(icon.szTip.begin(), icon.szTip.end());
  for (char16_t& unit : field) {
    if (unit == u'\0') unit = u'|';
  }
  return field;
}

std::u16string Blanks(std::size_t n) { return std::u16string(n, u' '); }

TEST(TrayIconTest, FixedFieldsOfTheRecord) {
  TrayIcon icon;
  EXPECT_EQ(icon.cbSize, 88u);
  EXPECT_EQ(icon.uID, 1u);
  EXPECT_EQ(icon.uFlags, 7u);
  EXPECT_EQ(icon.uCallbackMessage, 512u);
  EXPECT_EQ(icon.szTip.size(), 64u);
  icon.SetOwner(0x1234, 0x5678);
  EXPECT_EQ(icon.hWnd, 0x1234u);
  EXPECT_EQ(icon.hIcon, 0x5678u);
}

TEST(TrayIconTest, TipIsLeftJustifiedWithItsNulAndBlanksToSixtyFour) {
  TrayIcon icon;
  icon.SetTip("Vellicor\0"s);
  EXPECT_EQ(Field(icon), u"Vellicor|" + Blanks(55));
  EXPECT_EQ(icon.Tip(), "Vellicor");

  // Cyrillic letters take one unit each; a shorter tip leaves nothing of the longer one.
  icon.SetTip("0,13 руб.\0"s);
  EXPECT_EQ(Field(icon), u"0,13 руб.|" + Blanks(54));
  EXPECT_EQ(icon.Tip(), "0,13 руб.");
}

TEST(TrayIconTest, TipOfExactlySixtyFourUnitsWithItsNulIsKeptWhole) {
  TrayIcon icon;
  icon.SetTip(std::string(63, '7') + "\0"s);
  EXPECT_EQ(Field(icon), std::u16string(63, u'7') + u"|");
  EXPECT_EQ(icon.Tip(), std::string(63, '7'));
}

TEST(TrayIconTest, LongTipIsCutToSixtyThreeAndEndedWithANul) {
  TrayIcon icon;
  icon.SetTip(std::string(70, '9') + " руб.\0"s);
  EXPECT_EQ(Field(icon), std::u16string(63, u'9') + u"|");
  EXPECT_EQ(icon.Tip(), std::string(63, '9'));
}

TEST(TrayIconTest, TipWithoutANulGetsOne) {
  TrayIcon icon;
  icon.SetTip("abc");
  EXPECT_EQ(Field(icon), u"abc|" + Blanks(60));
  EXPECT_EQ(icon.Tip(), "abc");
}

TEST(TrayIconTest, CutNeverSplitsASurrogatePair) {
  TrayIcon icon;
  // 62 units, then a character of two units that would straddle the cut at 63.
  icon.SetTip(std::string(62, 'a') + "\xF0\x9F\x98\x80" + "\0"s);
  EXPECT_EQ(Field(icon), std::u16string(62, u'a') + u"| ");
  EXPECT_EQ(icon.Tip(), std::string(62, 'a'));
}

// Every place of a two-unit character about the cut, in tips of every length about it: the
// field keeps the most whole characters that fit in 63 units, then its NUL. The model counts
// whole characters, one or two units each, and never looks at the surrogates themselves.
TEST(TrayIconTest, EveryCutKeepsTheWholeCharactersThatFit) {
  const std::string smile = "\xF0\x9F\x98\x80";  // U+1F600, two units
  const std::u16string smile_units = u"\U0001F600";
  for (std::size_t length = 60; length <= 70; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      // `length` characters: 'a' everywhere but a smile at `at` and, for some, at `at` + 1.
      for (const bool two : {false, true}) {
        if (two && at + 1 >= length) continue;
        std::string text;
        std::vector<std::u16string> characters;
        for (std::size_t i = 0; i < length; ++i) {
          const bool is_smile = i == at || (two && i == at + 1);
          text += is_smile ? smile : "a";
          characters.push_back(is_smile ? smile_units : u"a");
        }
        std::u16string kept;
        for (const std::u16string& c : characters) {
          if (kept.size() + c.size() > 63) break;
          kept += c;
        }
        std::u16string expected = kept + u"|";
        expected += Blanks(64 - expected.size());
        TrayIcon icon;
        icon.SetTip(text);
        EXPECT_EQ(Field(icon), expected)
            << length << " characters, a smile at " << at << (two ? " and the next" : "");
      }
    }
  }
}

constexpr char16_t kNbsp = u'\u00A0';

bool Separator(char16_t unit) { return unit == u' ' || unit == u'\n'; }

// What a fitted text must be, checked against the text it came from: within the field; the
// whole text and a no-break space when that fits; else the longest run of whole words that
// leaves room for "…" and the space, then those two (the first word cut only when it alone is
// too long, and never between a surrogate pair's halves).
void ExpectFitted(const std::u16string& text, const std::u16string& fitted, std::size_t units) {
  ASSERT_LE(fitted.size(), units);
  ASSERT_FALSE(fitted.empty());
  EXPECT_EQ(fitted.back(), kNbsp);
  if (text.size() + 1 <= units) {
    EXPECT_EQ(fitted, text + kNbsp);
    return;
  }
  ASSERT_GE(fitted.size(), 2U);
  EXPECT_EQ(fitted[fitted.size() - 2], u'\u2026');
  const std::u16string kept = fitted.substr(0, fitted.size() - 2);
  ASSERT_EQ(text.compare(0, kept.size(), kept), 0) << "not the text's beginning";
  // The longest beginning that ends a word, with room for the two after it.
  std::size_t best = 0;
  for (std::size_t end = 1; end < text.size() && end + 2 <= units; ++end) {
    if (Separator(text[end]) && !Separator(text[end - 1])) best = end;
  }
  if (best > 0) {
    EXPECT_EQ(kept.size(), best);
  } else {
    std::size_t cut = units - 2;
    if (cut > 0 && text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF) --cut;
    EXPECT_EQ(kept.size(), cut);
  }
}

TEST(BalloonTextTest, FitsItsFieldWithoutAWordInPart) {
  struct Case {
    const char* what;
    std::u16string text;
    std::size_t units;
    std::u16string fitted;
  };
  const std::vector<Case> cases{
      {"short", u"Ombrisk", 63, u"Ombrisk\u00A0"},
      {"one short of the field", std::u16string(62, u'a'), 63, std::u16string(62, u'a') + kNbsp},
      {"as long as the field", u"aaa bbb", 7, u"aaa\u2026\u00A0"},
      {"the date goes whole or not at all", u"Израсходовано 80 % (04.01.2027)", 24,
       u"Израсходовано 80 %\u2026\u00A0"},
      {"a line break ends a word", u"один\nдва три", 10, u"один\nдва\u2026\u00A0"},
      {"spaces before the cut go", u"один   два", 8, u"один\u2026\u00A0"},
      {"one long word", u"C:\\Users\\abcdefgh", 8, u"C:\\Use\u2026\u00A0"},
      {"a pair kept whole", u"ab\U0001F600cd", 5, u"ab\u2026\u00A0"},
      {"empty", u"", 255, u"\u00A0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::u16string fitted = BalloonText(Utf16ToUtf8(c.text), c.units);
    EXPECT_EQ(fitted, c.fitted);
    ExpectFitted(c.text, fitted, c.units);
  }
}

// Texts of random words (Cyrillic, ASCII, a pair now and then, line breaks, runs of spaces)
// fitted to fields of every size from 1 to 80: each as the model above says.
TEST(BalloonTextTest, GeneratedTextsFitAsTheModelSays) {
  std::mt19937 random(37);
  const std::vector<std::u16string> pieces{u"a",          u"бв",        u"12,50", u"\U0001F600",
                                           u"04.01.2027", u"C:\\Users", u"x"};
  for (int round = 0; round < 400; ++round) {
    std::u16string text;
    const int words = std::uniform_int_distribution(1, 12)(random);
    for (int word = 0; word < words; ++word) {
      if (word > 0) {
        const int gap = std::uniform_int_distribution(0, 9)(random);
        text += gap == 0 ? u"\n" : gap == 1 ? u"   " : u" ";
      }
      const int parts = std::uniform_int_distribution(1, 4)(random);
      for (int part = 0; part < parts; ++part) {
        text += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
      }
    }
    for (std::size_t units = 2; units <= 80; ++units) {
      SCOPED_TRACE(Utf16ToUtf8(text) + " in " + std::to_string(units));
      ExpectFitted(text, BalloonText(Utf16ToUtf8(text), units), units);
    }
  }
}

// The longest texts the program puts in a balloon: its title; the plan's warnings at amounts
// beyond every limit, which fit whole, their date last; and the ledger's notices with a path as
// long as Windows makes them and a long reason, cut after a whole word within 255 units, the
// path shown whole or not at all.
TEST(BalloonTextTest, TheProgramsLongestTextsFit) {
  EXPECT_EQ(BalloonText("Ombrisk", kBalloonTitleUnits), u"Ombrisk\u00A0");
  for (const Locale& locale : {Locale::Russian(), Locale::English()}) {
    for (const PlanLimit limit : {PlanLimit::kBudget, PlanLimit::kIncluded}) {
      const PlanWarning warning{limit, 100, 98'765'432'109.87, 10'000'000'000.0, {2027, 12, 31}};
      const std::string text = WarningText(warning, locale);
      SCOPED_TRACE(text);
      const std::u16string fitted = BalloonText(text, kBalloonTextUnits);
      EXPECT_EQ(fitted, Utf8ToUtf16(text) + kNbsp);
      EXPECT_NE(text.find("2027)"), std::string::npos);
    }
  }
  const std::string path =
      "C:\\Users\\" + std::string(200, 'u') + "\\AppData\\Roaming\\Vellicor\\ledger.csv";
  const std::string reason =
      "Процесс не может получить доступ к файлу, так как этот файл занят другим процессом.";
  std::vector<std::string> texts;
  for (const LedgerTrouble trouble :
       {LedgerTrouble::kCannotRead, LedgerTrouble::kCannotKeepAside, LedgerTrouble::kCannotWrite,
        LedgerTrouble::kCannotLock, LedgerTrouble::kUntrusted, LedgerTrouble::kNotRecorded}) {
    for (bool writer : {false, true}) {
      LedgerStatus status;
      status.trouble = trouble;
      status.writer = writer;
      status.reason = reason;
      status.interface_name = std::string(120, 'e');
      texts.push_back(LedgerTroubleText(status, path));
    }
  }
  texts.push_back(LedgerRecoveredText(path));
  texts.push_back(LedgerKeptAsideText(path));
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const std::u16string wide = Utf8ToUtf16(text);
    const std::u16string fitted = BalloonText(text, kBalloonTextUnits);
    ExpectFitted(wide, fitted, kBalloonTextUnits);
    const std::u16string whole_path = Utf8ToUtf16(path);
    const bool path_begun = fitted.find(u"C:\\Users") != std::u16string::npos;
    EXPECT_EQ(path_begun, fitted.find(whole_path) != std::u16string::npos);
  }
}

}  // namespace
}  // namespace ombrisk
