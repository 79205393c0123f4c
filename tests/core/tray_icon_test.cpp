// The tray record: its fixed fields and the 64-unit tip field.
#include "window/tray_icon.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace ombrisk
