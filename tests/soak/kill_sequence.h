// The known sequence of settings writes that the kill test's driver makes: write number w
// goes to key kKeys[w % 3] with ValueFor(w), a text that names w and carries the characters an
// INI file must escape or quote (= ; # " \ [ ] , blanks, Cyrillic). Any stored text can thus be
// traced back to the one write that made it, or recognised as garbage.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ombrisk::testing::kill {

inline constexpr std::array<std::string_view, 3> kKeys = {"interf1", "text1.text", "text2.text"};

struct Affixes {
  std::string_view before;
  std::string_view after;
};
inline constexpr std::array<Affixes, 3> kAffixes = {{
    {"", ""},                             // a chooser position: plain digits
    {" цена=", ",5 руб; #\"q\" [x]\\ "},  // a price as typed, every awkward character
    {"\"", " \\n=; ==[Config]"},          // a price that looks like INI syntax
}};

inline std::string ValueFor(std::int64_t w) {
  const Affixes& a = kAffixes[static_cast<std::size_t>(w % 3)];
  return std::string(a.before) + std::to_string(w) + std::string(a.after);
}

// The write number a stored text of key `key_slot` came from, or nothing (garbage).
inline std::optional<std::int64_t> WriteOf(std::size_t key_slot, std::string_view text) {
  const Affixes& a = kAffixes[key_slot];
  if (text.size() <= a.before.size() + a.after.size()) return std::nullopt;
  if (text.substr(0, a.before.size()) != a.before) return std::nullopt;
  if (text.substr(text.size() - a.after.size()) != a.after) return std::nullopt;
  const std::string_view digits =
      text.substr(a.before.size(), text.size() - a.before.size() - a.after.size());
  std::int64_t w = 0;
  for (char c : digits) {
    if (c < '0' || c > '9' || digits.size() > 15) return std::nullopt;
    w = w * 10 + (c - '0');
  }
  if (static_cast<std::size_t>(w % 3) != key_slot || ValueFor(w) != text) return std::nullopt;
  return w;
}

}  // namespace ombrisk::testing::kill
