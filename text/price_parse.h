// The lenient parse of a price box: blanks, tabs and line feeds ignored anywhere, an optional
// sign, digits with at most one point (the only decimal separator, whatever the locale), a
// comma or any other character ends the number, and a text without a leading number gives 0.
// It never fails and never throws. Exponents and "&H"/"&O" forms are not read (the number ends
// before them); a number beyond the double range gives an infinity of its sign.
#pragma once

#include <string_view>

namespace ombrisk {

double ParsePrice(std::string_view text) noexcept;

}  // namespace ombrisk
