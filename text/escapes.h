// Names the system hands over (interface names, descriptions, paths) may hold any byte: the
// kernel accepts an interface named with terminal escapes. Before such a name reaches a person
// it is written so that it shows as what it is: on a terminal or in a file read by one, its
// control characters as visible escapes; in a notification whose server renders markup, its
// markup characters as entities.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ombrisk {

// `text` with its control characters written as `\xHH` (two lowercase hex digits): the C0
// controls and DEL as their byte (ESC as `\x1b`, a line break as `\x0a`), the C1 controls
// U+0080..U+009F as `\u0080`..`\u009f`, and a byte that starts no sound UTF-8 sequence as
// `\xHH` of that byte; a backslash becomes `\\`, so that every escape reads back one way.
// Every other character, the Cyrillic among them, stays as it is.
std::string VisibleControls(std::string_view text);

// `text` with `%`, each of `marks` and every byte outside the visible ASCII characters (`!` to
// `~`) written `%XX` (uppercase hex), so that the marks can split texts that may hold any byte.
std::string PercentEncoded(std::string_view text, std::string_view marks);
// And back; nullopt for a `%` not followed by two hex digits.
std::optional<std::string> PercentDecoded(std::string_view text);

// `text` for a body the notification server reads as markup: `&`, `<` and `>` as `&amp;`,
// `&lt;` and `&gt;`, everything else as it is.
std::string MarkupEscaped(std::string_view text);

}  // namespace ombrisk
