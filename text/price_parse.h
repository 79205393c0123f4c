// The lenient parse of a price box: blanks, tabs and line feeds ignored anywhere, an optional
// sign, digits with at most one decimal separator, and a text without a leading number gives 0.
// The separator is the point, or the user's own (the locale's, "," under Russian settings): the
// first one met starts the fraction and anything else, a second separator of either kind
// included, ends the number ("1,5.3" and "1.5,3" both read 1.5 under Russian settings). Where
// the locale's separator is the point, a comma ends the number ("1,5" reads 1). It never fails
// and never throws. Exponents and "&H"/"&O" forms are not read (the number ends before them); a
// number beyond the double range gives an infinity of its sign.
#pragma once

#include <string_view>

#include "text/locale.h"

namespace ombrisk {

double ParsePrice(std::string_view text, const Locale& locale) noexcept;

}  // namespace ombrisk
