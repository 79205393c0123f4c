#include "text/utf.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ios>
#include <string>
#include <vector>

namespace ombrisk {
namespace {

using namespace std::string_literals;

// A scalar value in UTF-16: one unit, or a surrogate pair past the basic plane.
void AppendScalar(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
  }
}

TEST(UtfTest, WellFormedTextBothWays) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
  };
  const std::vector<Case> cases = {
      {"", u""},
      {"abc", u"abc"},
      {"a\0b"s, u"a\0b"s},  // NULs are kept
      {"Цена", u"\u0426\u0435\u043d\u0430"},
      {"\xe2\x82\xac", u"\u20ac"},
      {"\xef\xbf\xbf", u"\uffff"},
      {"\xf0\x9f\x98\x80", u"\xd83d\xde00"},  // U+1F600 as a surrogate pair
      {"\xf4\x8f\xbf\xbf", u"\xdbff\xdfff"},  // U+10FFFF
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
  }
}

TEST(UtfTest, BadUtf8BecomesReplacementCharacters) {
  struct Case {
    std::string utf8;
    std::u16string expected;
  };
  // A valid sequence cut short counts as one error, so E2 82 before "z" gives a single U+FFFD and
  // the "z" survives. Bytes that cannot begin or continue a valid sequence are replaced one by
  // one: C0 AF gives two.
  const std::vector<Case> cases = {
      {"\xff", u"\ufffd"},
      {"a\x80z", u"a\ufffdz"},                            // a stray continuation byte
      {"\xd0", u"\ufffd"},                                // cut at the end
      {"\xe2\x82z", u"\ufffdz"},                          // cut before the next character
      {"\xc0\xaf", u"\ufffd\ufffd"},                      // overlong
      {"\xe0\x80\xaf", u"\ufffd\ufffd\ufffd"},            // overlong
      {"\xed\xa0\x80", u"\ufffd\ufffd\ufffd"},            // an encoded surrogate
      {"\xf4\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd"},  // above U+10FFFF
      {"\xf0\x9f\x98", u"\ufffd"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.expected) << c.utf8.size();
  }
}

TEST(UtfTest, LoneSurrogatesBecomeReplacementCharacters) {
  // The literal is split because a hex escape takes every hex digit that follows, and "a" would be
  // read as part of it.
  EXPECT_EQ(Utf16ToUtf8(u"\xd800"
                        u"a"),
            "\xef\xbf\xbd"
            "a");
  EXPECT_EQ(Utf16ToUtf8(u"\xdc00"), "\xef\xbf\xbd");
  EXPECT_EQ(Utf16ToUtf8(u"a\xd83d"), "a\xef\xbf\xbd");
}

TEST(UtfTest, EveryScalarValueRoundTrips) {
  std::u16string all;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    AppendScalar(all, c);
  }
  const std::string utf8 = Utf16ToUtf8(all);
  // 128 one-byte, 1920 two-byte, 63488 - 2048 surrogates three-byte, 1048576 four-byte
  EXPECT_EQ(utf8.size(), 128u + 1920u * 2 + (63488u - 2048u) * 3 + 1048576u * 4);
  EXPECT_EQ(Utf8ToUtf16(utf8), all);
}

// The length of the sequence at the start: every scalar value's own encoding is one whole
// sequence, whatever follows it; what no encoder writes is none.
TEST(UtfTest, SequenceLengthOfEveryScalarValueAndOfWhatIsNone) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::u16string one;
    AppendScalar(one, c);
    const std::string encoded = Utf16ToUtf8(one);
    ASSERT_EQ(Utf8SequenceLength(encoded + "\x80z"), encoded.size())
        << std::hex << static_cast<std::uint32_t>(c);
  }
  const std::vector<std::string> none{"",
                                      "\x80",
                                      "\xbf",
                                      "\xc0\x80",
                                      "\xc1\xbf",
                                      "\xe2\x82",
                                      "\xe0\x80\x80",
                                      "\xed\xa0\x80",
                                      "\xf0\x80\x80\x80",
                                      "\xf4\x90\x80\x80",
                                      "\xf5\x80\x80\x80",
                                      "\xe2\x28\xa1",
                                      "\xf0\x9f\x98",
                                      "\xff"};
  for (const std::string& text : none) EXPECT_EQ(Utf8SequenceLength(text), 0u) << text.size();
}

}  // namespace
}  // namespace ombrisk
