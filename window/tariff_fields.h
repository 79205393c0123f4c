// The tariff as the plan's dialog shows it on its page of its own: up to four bands of hours
// with their prices, the rounding, which octets count, the megabyte's size, what comes after
// the package and how often the fee is charged. Numbers are texts as the user types them, with
// the user's decimal separator; each choice is the position of its item in the lists below, as
// the dialog's drop-down lists keep it. The fields of no tariff are all empty, every choice its
// first item, and read back as no tariff: the plan without one prices as it always did.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "ledger/tariff.h"
#include "text/locale.h"

namespace ombrisk {

namespace tariff_dialog {
inline constexpr std::string_view kBandsTitle = "Часы со своей ценой (руб за Мб):";
inline constexpr std::string_view kStartHeader = "С";
inline constexpr std::string_view kEndHeader = "До";
inline constexpr std::string_view kPriceInHeader = "Принято";
inline constexpr std::string_view kPriceOutHeader = "Отправлено";
// "Часы 1:" to "Часы 4:".
inline constexpr std::string_view kBandLabels[kMaxTariffBands] = {
    "Часы 1:", "Часы 2:", "Часы 3:", "Часы 4:"};
inline constexpr std::string_view kUsesPackage = "из пакета";
inline constexpr std::string_view kRoundingLabel = "Округление (Кб):";
inline constexpr std::string_view kDirectionsLabel = "Направления:";
inline constexpr std::string_view kFirstUnitLabel = "Первая единица (Кб):";
inline constexpr std::string_view kCountingLabel = "Считать трафик:";
inline constexpr std::string_view kMegabyteLabel = "Мегабайт:";
inline constexpr std::string_view kAfterPackageLabel = "Сверх пакета:";
inline constexpr std::string_view kBlockMbLabel = "Блок (Мб):";
inline constexpr std::string_view kBlockPriceLabel = "Цена блока (руб):";
inline constexpr std::string_view kBlockCountLabel = "Блоков за период:";
inline constexpr std::string_view kAfterBlocksLabel = "Затем:";
inline constexpr std::string_view kFeeRuleLabel = "Плата берётся:";

// The drop-down lists' items, in the order of the tariff's enumerations, today's rule first.
inline constexpr std::string_view kScopeChoices[] = {"за сессию", "за час", "за день"};
inline constexpr std::string_view kDirectionChoices[] = {"приём и передача вместе",
                                                         "каждое направление отдельно"};
inline constexpr std::string_view kCountingChoices[] = {"принятое и отправленное",
                                                        "только принятое", "большее из двух"};
inline constexpr std::string_view kMegabyteChoices[] = {"1 048 576 байт", "1 000 000 байт"};
inline constexpr std::string_view kAfterPackageChoices[] = {"каждый мегабайт по цене",
                                                            "блоки трафика", "скорость снижается"};
inline constexpr std::string_view kAfterBlocksChoices[] = {"каждый мегабайт по цене", "ничего"};
inline constexpr std::string_view kFeeRuleChoices[] = {"раз за период", "за день с трафиком",
                                                       "за каждый день"};

// The messages, each naming its field; a band's name its row's label ("Часы 2").
inline constexpr std::string_view kBadBandTime =
    ": начало и конец - время ЧЧ:ММ от 00:00 до 23:59, не одно и то же.";
inline constexpr std::string_view kBadBandPrice =
    ": цены - числа от 0 до 10 000 000 руб. (0 - бесплатно).";
inline constexpr std::string_view kBadRounding =
    "Округление - число килобайт от 0 до 1 048 576 (0 - без округления).";
inline constexpr std::string_view kBadFirstUnit =
    "Первая единица - число килобайт от 0 до 1 048 576 (0 - как остальные).";
inline constexpr std::string_view kFirstUnitAlone = "Первая единица - только вместе с округлением.";
inline constexpr std::string_view kBadBlockMb =
    "Блок - число мегабайт больше нуля, не больше 1 000 000 000.";
inline constexpr std::string_view kBadBlockPrice = "Цена блока - число от 0 до 10 000 000 руб.";
inline constexpr std::string_view kBadBlockCount = "Блоков за период - целое число от 1 до 1000.";
inline constexpr std::string_view kBadChoice = ": выберите одно из списка.";
}  // namespace tariff_dialog

// One band's row: empty in all four texts, it is no band.
struct BandFields {
  std::string start;  // "ЧЧ:ММ"
  std::string end;
  std::string price_in;
  std::string price_out;
  bool uses_package = true;

  friend bool operator==(const BandFields&, const BandFields&) = default;
};

struct TariffFields {
  std::array<BandFields, kMaxTariffBands> bands{};
  std::string rounding_kb;  // empty or 0: no rounding
  int rounding_scope = 0;   // kScopeChoices
  int directions = 0;       // kDirectionChoices
  std::string first_unit_kb;
  int counting = 0;       // kCountingChoices
  int megabyte = 0;       // kMegabyteChoices
  int after_package = 0;  // kAfterPackageChoices
  std::string block_mb;
  std::string block_price;
  std::string block_count;
  int after_blocks = 0;  // kAfterBlocksChoices
  int fee_rule = 0;      // kFeeRuleChoices

  friend bool operator==(const TariffFields&, const TariffFields&) = default;
};

// The tariff's fields, numbers with the user's decimal separator; a band that is not set, a
// rounding of none and blocks not chosen leave their boxes empty.
TariffFields FieldsOf(const Tariff& tariff, const Locale& locale);
// The fields read back, every one checked: false with the message for the user, naming the
// field, when one is not what the tariff takes (numbers as the plan's fields take them:
// window/plan_dialog.h). A band row with any text is a band: both times "ЧЧ:ММ" and apart,
// both prices from 0 to kMaxPlanRoubles. Units from 0 to kMaxRoundingKb, and a first unit only
// with a unit. Blocks, when chosen, need a size above 0, a price and a whole count from 1 to
// kMaxBlocks; their boxes are checked whenever they hold text. A choice outside its list is
// refused. Nothing is written to `tariff` unless all is well.
bool ParseTariffFields(const TariffFields& fields, const Locale& locale, Tariff& tariff,
                       std::string& error);

}  // namespace ombrisk
