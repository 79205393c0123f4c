/*
 * Describes a paged dialog as constant tables of controls in dialog units, then works out from
 * them where the controls stand for a given client size and what data they show. The helpers at
 * the top build the rows of the control table at compile time, with pointers to members tying a
 * row to a string, flag or number in the dialog's fields. The accessors follow those pointers into
 * a caller's fields or view, while Arrange copies the table's rectangles and moves them for the
 * size now. Controls on a page are measured from the page's own corner, the others from the
 * dialog's. Pixels come in at the end, where units are scaled by the base units and the dpi.
 * Nothing here holds changing state, so the functions can be called in any order.
 */
#include "window/plan_dialog_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <type_traits>

namespace ombrisk::plan_layout {
namespace {

// The fields' rows on the plan's page: a box every 13 units from the top margin, its label two
// units lower than the box, so that the label's text stands level with the box's.
constexpr int kMargin = 6;
// FieldRow and LabelRow use this pitch, and so do the bands' rows on the tariff's page, so
// changing it moves both pages. It has to exceed kFieldHeight, or neighbouring boxes would touch:
// 13 against 11 leaves a gap of two units.
constexpr int kFieldPitch = 13;
constexpr int kLabelWidth = 100;
// Labels start at the margin, 6, and are 100 wide, so they end at 106 and leave four units before
// the boxes.
constexpr int kFieldLeft = 110;
constexpr int kFieldWidth = 48;
constexpr int kFieldHeight = 11;
constexpr int kLabelDrop = 2;
constexpr int kTextHeight = 8;
// A page's controls as wide as its area leaves inside its margins.
constexpr int kWide = kPageArea.width - 2 * kMargin;
// The chart is centred with half of kWide - kChartWidth added to the margin, so a chart wider than
// kWide would start left of the margin.
static_assert(kChartWidth <= kWide, "the chart's display list is worked out for its width here");
// The page control from the dialog's corner, the buttons under it.
constexpr int kEdge = 4;
// The 12 is the buttons' height, written out again in the rows of openFolder, ok and cancel; a new
// height has to change in all four places for the bottom margin to hold.
constexpr int kButtonTop = kClientHeight - kMargin - 12;
// The height is chosen so that the page control's lower edge falls at kButtonTop - 8. That gap of
// eight units is what PlaceFlow reads from the table and keeps when the dialog grows.
constexpr Rect kPagesRect{kEdge, kEdge, kClientWidth - 2 * kEdge, kButtonTop - 8 - kEdge};
// Both rectangles are measured from the dialog's corner, so they can be compared directly. The
// comparisons are strict because the page control's border and tabs need some room on each side of
// the page.
static_assert(kPageArea.left > kPagesRect.left && kPageArea.top > kPagesRect.top &&
                  kPageArea.left + kPageArea.width < kPagesRect.left + kPagesRect.width &&
                  kPageArea.top + kPageArea.height < kPagesRect.top + kPagesRect.height,
              "the page area lies inside the page control, under its tabs");

// The period's page: the figures on the left, the operator's figure in a column on the right,
// the days' table and the corrections' list side by side at the bottom.
constexpr int kColumnWidth = 80;
// The column's right edge falls on the right margin: kColumnLeft + kColumnWidth equals kMargin +
// kWide.
constexpr int kColumnLeft = kMargin + kWide - kColumnWidth;
// Leaves four units between the figures and the column. The days' table uses the same width, so it
// lines up with the figures above it.
constexpr int kFiguresWidth = kColumnLeft - 4 - kMargin;
// The 18 is the top of the figures' control, repeated in its row of the table. If the two differ,
// the notice, the chart and the tables below are placed from the wrong edge.
constexpr int kFiguresBottom = 18 + kFullFigureRows * kFigureRows.pitch;
// Room for the notice: it starts four units under the figures, takes two lines of 8, and two units
// follow, so the chart starts 22 units below the figures. Arrange gives the notice's part of this
// back when it is not shown.
constexpr int kChartTop = kFiguresBottom + 4 + 2 * kTextHeight + 2;
constexpr int kTablesTitleTop = kChartTop + kChartHeight + 4;

// The tariff's page: the bands' rows under their headers, then a row for each other field,
// its label at the left and its box or list at kFieldLeft.
constexpr int kBandLabelWidth = 32;
// The headers stand at 16 and are 8 high, so they end at 24, two units above the first band's
// boxes.
constexpr int kBandsTop = 26;
// Pairs of left edge and width for start, end, the two prices and the tick. The price columns
// begin at 110 and 162, the same as kFieldLeft and kSecondLeft, so the boxes of the rows below
// stand under them.
constexpr int kBandColumns[][2] = {{42, 30}, {76, 30}, {110, 48}, {162, 48}, {214, 68}};
// The fourth band's boxes start at 26 + 3 * 13 = 65 and end at 76, which leaves six units before
// the first row here. A further band, or a larger kFieldPitch, needs this moved down.
constexpr int kTariffTop = 82;
// One more than the bands' pitch, because these rows also hold lists of height 12; two units
// remain between one list and the next. The ninth row, number 8, starts at 82 + 8 * 14 = 194 and
// its list ends at 206.
constexpr int kTariffPitch = 14;
constexpr int kChoiceHeight = 12;
constexpr int kSecondLeft = 162;

// Band and column count from 0: band 1, column 3 gives left 162, top 26 + 13 = 39, width 48,
// height 11. The table is built at compile time, so a column outside kBandColumns stops the build
// instead of reading past the array.
constexpr Rect BandBoxAt(int band, int column) {
  return {kBandColumns[column][0], kBandsTop + band * kFieldPitch, kBandColumns[column][1],
          kFieldHeight};
}
// The label names the band's start box as the control it belongs to. That link is a plain string,
// so renaming the box means renaming it here too.
constexpr Control BandLabel(int band, std::string_view name, std::string_view start) {
  return {
      .name = name,
      .kind = Kind::kLabel,
      .text = tariff_dialog::kBandLabels[band],
      .rect = {kMargin, kBandsTop + band * kFieldPitch + kLabelDrop, kBandLabelWidth, kTextHeight},
      .page = Page::kTariff,
      .label_for = start};
}
// Ties one text box to a band by two values: the band's index and the member within it.
// TextInFields needs both to reach the string, which lets the four bands share the same member
// pointers.
constexpr Control BandBox(int band, int column, std::string_view name,
                          std::string BandFields::*part) {
  return {.name = name,
          .kind = Kind::kField,
          .text = "",
          .rect = BandBoxAt(band, column),
          .id = ids::kFirstBand + 5 * band + column,
          .page = Page::kTariff,
          .band = band,
          .band_field = part,
          .starts_group = band == 0 && column == 0};
}
// The tick is column 4 of its band, in place and in id, but is bound through band_tick because its
// member is a bool and not a string. Its caption is its own text, so it has no separate label.
constexpr Control BandTick(int band, std::string_view name) {
  return {.name = name,
          .kind = Kind::kTick,
          .text = tariff_dialog::kUsesPackage,
          .rect = BandBoxAt(band, 4),
          .id = ids::kFirstBand + 5 * band + 4,
          .page = Page::kTariff,
          .band = band,
          .band_tick = &BandFields::uses_package};
}
// The label sits kLabelDrop below its row's top: row 1 has its box at 82 + 14 = 96 and its label
// at 98. The defaults fit the first column; a second field on the same row passes its own left and
// width.
constexpr Rect TariffLabel(int row, int left = kMargin, int width = kLabelWidth) {
  return {left, kTariffTop + row * kTariffPitch + kLabelDrop, width, kTextHeight};
}
constexpr Rect TariffBox(int row, int left = kFieldLeft, int width = kFieldWidth) {
  return {left, kTariffTop + row * kTariffPitch, width, kFieldHeight};
}
// Shares its top with TariffBox, so a box and a list can stand on one row, as the rounding's do;
// the list is one unit taller.
constexpr Rect TariffChoice(int row, int left, int width) {
  return {left, kTariffTop + row * kTariffPitch, width, kChoiceHeight};
}
// The field is given by name and must match the name of a control in the table. Left and width are
// passed on to TariffLabel, which is how rows 6 and 7 get a second label beside the first field.
constexpr Control TariffLabelFor(int row, std::string_view name, std::string_view text,
                                 std::string_view field, int left = kMargin,
                                 int width = kLabelWidth) {
  return {.name = name,
          .kind = Kind::kLabel,
          .text = text,
          .rect = TariffLabel(row, left, width),
          .page = Page::kTariff,
          .label_for = field};
}
// Sets tariff_field, the second of the bindings TextInFields tries. The text is empty here because
// what the box shows comes from the fields, through TextOf.
constexpr Control TariffText(std::string_view name, const Rect& rect, int id,
                             std::string TariffFields::*part) {
  return {.name = name,
          .kind = Kind::kField,
          .text = "",
          .rect = rect,
          .id = id,
          .page = Page::kTariff,
          .tariff_field = part};
}
// The items are viewed and not copied, so the array behind them must have static storage; a
// constant table could not refer to it otherwise. The number bound by part is reached through
// ChoiceInFields.
constexpr Control TariffList(std::string_view name, const Rect& rect, int id,
                             int TariffFields::*part, std::span<const std::string_view> items) {
  return {.name = name,
          .kind = Kind::kChoice,
          .text = "",
          .rect = rect,
          .id = id,
          .page = Page::kTariff,
          .choice = part,
          .items = items};
}
// Takes left and width from kBandColumns, so moving a column moves its header with its boxes.
constexpr Control TariffHeader(std::string_view name, std::string_view text, int column, int id) {
  return {.name = name,
          .kind = Kind::kLabel,
          .text = text,
          .rect = {kBandColumns[column][0], 16, kBandColumns[column][1], kTextHeight},
          .id = id,
          .page = Page::kTariff};
}

// Row 1 puts the label at 6 + 13 + 2 = 21 while FieldRow puts its box at 19. Both take the same
// row number, and a label and its box must be given the same one to stand level.
constexpr Rect LabelRow(int row) {
  return {kMargin, kMargin + row * kFieldPitch + kLabelDrop, kLabelWidth, kTextHeight};
}
constexpr Rect FieldRow(int row) {
  return {kFieldLeft, kMargin + row * kFieldPitch, kFieldWidth, kFieldHeight};
}

// The networks under the plan's fields: their title, their list taking the page's height to
// spare, and the line that says what no tick means at the bottom.
constexpr int kNetworksTitleTop = kMargin + 4 * kFieldPitch + 6;
// Comes to 64 + 8 + 2 = 74. The list runs from here to four units above the note, so its height
// follows from both ends and needs no number of its own.
constexpr int kNetworksTop = kNetworksTitleTop + kTextHeight + 2;
// Measured up from the page's lower edge, leaving one margin under the line of text.
constexpr int kNoTicksTop = kPageArea.height - kMargin - kTextHeight;

// The order here is the order of the indices IndexOf returns. Arrange also walks this list, so a
// page left out of it would keep its controls at the table's rectangles whatever the dialog's
// size.
constexpr std::array kPageList{
    PageInfo{Page::kPlan, "План", "planPage"},
    PageInfo{Page::kTariff, "Тариф", "tariffPage"},
    PageInfo{Page::kPeriod, "Период", "periodPage"},
    PageInfo{Page::kPast, "Прошлые периоды", "pastPage"},
};

// Designated initialisers keep each row readable; every field left out keeps its default (the
// dialog itself, the dialog font, no id, fixed at the top, no group).
constexpr std::array kControls{
    // The plan's page: its four fields, then the networks.
    Control{.name = "startDayLabel",
            .kind = Kind::kLabel,
            .text = plan_dialog::kStartDayLabel,
            .rect = LabelRow(0),
            .page = Page::kPlan,
            .label_for = "startDay"},
    Control{.name = "startDay",
            .kind = Kind::kField,
            .text = "",
            .rect = FieldRow(0),
            .id = ids::kStartDay,
            .page = Page::kPlan,
            .field = &PlanFields::start_day,
            .starts_group = true},
    Control{.name = "feeLabel",
            .kind = Kind::kLabel,
            .text = plan_dialog::kFeeLabel,
            .rect = LabelRow(1),
            .page = Page::kPlan,
            .label_for = "fee"},
    Control{.name = "fee",
            .kind = Kind::kField,
            .text = "",
            .rect = FieldRow(1),
            .id = ids::kFee,
            .page = Page::kPlan,
            .field = &PlanFields::fee},
    Control{.name = "includedMbLabel",
            .kind = Kind::kLabel,
            .text = plan_dialog::kIncludedLabel,
            .rect = LabelRow(2),
            .page = Page::kPlan,
            .label_for = "includedMb"},
    Control{.name = "includedMb",
            .kind = Kind::kField,
            .text = "",
            .rect = FieldRow(2),
            .id = ids::kIncludedMb,
            .page = Page::kPlan,
            .field = &PlanFields::included_mb},
    Control{.name = "budgetLabel",
            .kind = Kind::kLabel,
            .text = plan_dialog::kBudgetLabel,
            .rect = LabelRow(3),
            .page = Page::kPlan,
            .label_for = "budget"},
    Control{.name = "budget",
            .kind = Kind::kField,
            .text = "",
            .rect = FieldRow(3),
            .id = ids::kBudget,
            .page = Page::kPlan,
            .field = &PlanFields::budget},
    Control{.name = "networksTitle",
            .kind = Kind::kLabel,
            .text = plan_dialog::kNetworksTitle,
            .rect = {kMargin, kNetworksTitleTop, kWide, kTextHeight},
            .id = ids::kNetworksTitle,
            .page = Page::kPlan,
            .font = FontRole::kFigures,
            .across = Across::kStretch},
    Control{.name = "networks",
            .kind = Kind::kTickTable,
            .text = "",
            .rect = {kMargin, kNetworksTop, kWide, kNoTicksTop - 4 - kNetworksTop},
            .id = ids::kNetworks,
            .page = Page::kPlan,
            .view_table = &PlanDialogView::networks,
            .row_ticks = &PlanFields::networks,
            .across = Across::kStretch,
            .down = Down::kFlow,
            .stretch = 1,
            .starts_group = true},
    Control{.name = "networksNote",
            .kind = Kind::kLabel,
            .text = plan_dialog::kNoTicks,
            .rect = {kMargin, kNoTicksTop, kWide, kTextHeight},
            .id = ids::kNetworksNote,
            .page = Page::kPlan,
            .across = Across::kStretch,
            .down = Down::kBottom},
    // The tariff's page: the bands under their headers, then the rest a row each.
    Control{.name = "bandsTitle",
            .kind = Kind::kLabel,
            .text = tariff_dialog::kBandsTitle,
            .rect = {kMargin, kMargin, kWide, kTextHeight},
            .id = ids::kBandsTitle,
            .page = Page::kTariff,
            .across = Across::kStretch},
    TariffHeader("startHeader", tariff_dialog::kStartHeader, 0, ids::kStartHeader),
    TariffHeader("endHeader", tariff_dialog::kEndHeader, 1, ids::kEndHeader),
    TariffHeader("priceInHeader", tariff_dialog::kPriceInHeader, 2, ids::kPriceInHeader),
    TariffHeader("priceOutHeader", tariff_dialog::kPriceOutHeader, 3, ids::kPriceOutHeader),
    BandLabel(0, "band1Label", "band1Start"),
    BandBox(0, 0, "band1Start", &BandFields::start),
    BandBox(0, 1, "band1End", &BandFields::end),
    BandBox(0, 2, "band1PriceIn", &BandFields::price_in),
    BandBox(0, 3, "band1PriceOut", &BandFields::price_out),
    BandTick(0, "band1Package"),
    BandLabel(1, "band2Label", "band2Start"),
    BandBox(1, 0, "band2Start", &BandFields::start),
    BandBox(1, 1, "band2End", &BandFields::end),
    BandBox(1, 2, "band2PriceIn", &BandFields::price_in),
    BandBox(1, 3, "band2PriceOut", &BandFields::price_out),
    BandTick(1, "band2Package"),
    BandLabel(2, "band3Label", "band3Start"),
    BandBox(2, 0, "band3Start", &BandFields::start),
    BandBox(2, 1, "band3End", &BandFields::end),
    BandBox(2, 2, "band3PriceIn", &BandFields::price_in),
    BandBox(2, 3, "band3PriceOut", &BandFields::price_out),
    BandTick(2, "band3Package"),
    BandLabel(3, "band4Label", "band4Start"),
    BandBox(3, 0, "band4Start", &BandFields::start),
    BandBox(3, 1, "band4End", &BandFields::end),
    BandBox(3, 2, "band4PriceIn", &BandFields::price_in),
    BandBox(3, 3, "band4PriceOut", &BandFields::price_out),
    BandTick(3, "band4Package"),
    TariffLabelFor(0, "roundingKbLabel", tariff_dialog::kRoundingLabel, "roundingKb"),
    TariffText("roundingKb", TariffBox(0), ids::kRoundingKb, &TariffFields::rounding_kb),
    TariffList("roundingScope", TariffChoice(0, kSecondLeft, 70), ids::kRoundingScope,
               &TariffFields::rounding_scope, tariff_dialog::kScopeChoices),
    TariffLabelFor(1, "directionsLabel", tariff_dialog::kDirectionsLabel, "directions"),
    TariffList("directions", TariffChoice(1, kFieldLeft, 130), ids::kDirections,
               &TariffFields::directions, tariff_dialog::kDirectionChoices),
    TariffLabelFor(2, "firstUnitKbLabel", tariff_dialog::kFirstUnitLabel, "firstUnitKb"),
    TariffText("firstUnitKb", TariffBox(2), ids::kFirstUnitKb, &TariffFields::first_unit_kb),
    TariffLabelFor(3, "countingLabel", tariff_dialog::kCountingLabel, "counting"),
    TariffList("counting", TariffChoice(3, kFieldLeft, 130), ids::kCounting,
               &TariffFields::counting, tariff_dialog::kCountingChoices),
    TariffLabelFor(4, "megabyteLabel", tariff_dialog::kMegabyteLabel, "megabyte"),
    TariffList("megabyte", TariffChoice(4, kFieldLeft, 90), ids::kMegabyte, &TariffFields::megabyte,
               tariff_dialog::kMegabyteChoices),
    TariffLabelFor(5, "afterPackageLabel", tariff_dialog::kAfterPackageLabel, "afterPackage"),
    TariffList("afterPackage", TariffChoice(5, kFieldLeft, 130), ids::kAfterPackage,
               &TariffFields::after_package, tariff_dialog::kAfterPackageChoices),
    TariffLabelFor(6, "blockMbLabel", tariff_dialog::kBlockMbLabel, "blockMb"),
    TariffText("blockMb", TariffBox(6), ids::kBlockMb, &TariffFields::block_mb),
    TariffLabelFor(6, "blockPriceLabel", tariff_dialog::kBlockPriceLabel, "blockPrice", kSecondLeft,
                   70),
    TariffText("blockPrice", TariffBox(6, kSecondLeft + 72, 48), ids::kBlockPrice,
               &TariffFields::block_price),
    TariffLabelFor(7, "blockCountLabel", tariff_dialog::kBlockCountLabel, "blockCount"),
    TariffText("blockCount", TariffBox(7), ids::kBlockCount, &TariffFields::block_count),
    TariffLabelFor(7, "afterBlocksLabel", tariff_dialog::kAfterBlocksLabel, "afterBlocks",
                   kSecondLeft, 30),
    TariffList("afterBlocks", TariffChoice(7, kSecondLeft + 32, 88), ids::kAfterBlocks,
               &TariffFields::after_blocks, tariff_dialog::kAfterBlocksChoices),
    TariffLabelFor(8, "feeRuleLabel", tariff_dialog::kFeeRuleLabel, "feeRule"),
    TariffList("feeRule", TariffChoice(8, kFieldLeft, 130), ids::kFeeRule, &TariffFields::fee_rule,
               tariff_dialog::kFeeRuleChoices),
    // The period's page: the period and its figures at the top, the operator's figure beside
    // them; then the notice, the chart, and the days with the corrections beside them, which
    // take what is left.
    Control{.name = "period",
            .kind = Kind::kLabel,
            .text = "",
            .rect = {kMargin, kMargin, kWide, 10},
            .id = ids::kPeriod,
            .page = Page::kPeriod,
            .font = FontRole::kPeriod,
            .view_text = &PlanDialogView::period,
            .across = Across::kStretch,
            .starts_group = true},
    Control{.name = "figures",
            .kind = Kind::kFigures,
            .text = "",
            .rect = {kMargin, 18, kFiguresWidth, kFullFigureRows* kFigureRows.pitch},
            .id = ids::kFirstFigure,
            .page = Page::kPeriod,
            .font = FontRole::kFigures,
            .across = Across::kStretch},
    Control{.name = "operatorTitle",
            .kind = Kind::kLabel,
            .text = plan_dialog::kOperatorTitle,
            .rect = {kColumnLeft, 18, kColumnWidth, kTextHeight},
            .id = ids::kOperatorTitle,
            .page = Page::kPeriod,
            .across = Across::kRight},
    Control{.name = "operatorMbLabel",
            .kind = Kind::kLabel,
            .text = plan_dialog::kOperatorMbLabel,
            .rect = {kColumnLeft, 30, 20, kTextHeight},
            .page = Page::kPeriod,
            .label_for = "operatorMb",
            .across = Across::kRight},
    Control{.name = "operatorMb",
            .kind = Kind::kField,
            .text = "",
            .rect = {kColumnLeft + 22, 28, kColumnWidth - 22, kFieldHeight},
            .id = ids::kOperatorMb,
            .page = Page::kPeriod,
            .correction_field = &CorrectionFields::megabytes,
            .across = Across::kRight,
            .starts_group = true},
    Control{.name = "operatorRoublesLabel",
            .kind = Kind::kLabel,
            .text = plan_dialog::kOperatorRoublesLabel,
            .rect = {kColumnLeft, 43, 20, kTextHeight},
            .page = Page::kPeriod,
            .label_for = "operatorRoubles",
            .across = Across::kRight},
    Control{.name = "operatorRoubles",
            .kind = Kind::kField,
            .text = "",
            .rect = {kColumnLeft + 22, 41, kColumnWidth - 22, kFieldHeight},
            .id = ids::kOperatorRoubles,
            .page = Page::kPeriod,
            .correction_field = &CorrectionFields::roubles,
            .across = Across::kRight},
    Control{.name = "correct",
            .kind = Kind::kButton,
            .text = plan_dialog::kCorrect,
            .rect = {kColumnLeft, 55, kColumnWidth / 2 - 1, 12},
            .id = ids::kCorrect,
            .page = Page::kPeriod,
            .across = Across::kRight},
    Control{.name = "takeBack",
            .kind = Kind::kButton,
            .text = plan_dialog::kTakeBack,
            .rect = {kColumnLeft + kColumnWidth / 2 + 1, 55, kColumnWidth / 2 - 1, 12},
            .id = ids::kTakeBack,
            .page = Page::kPeriod,
            .across = Across::kRight},
    // Why the ledger is not kept, when it is not: two lines above the chart.
    Control{.name = "ledgerNotice",
            .kind = Kind::kLabel,
            .text = "",
            .rect = {kMargin, kFiguresBottom + 4, kWide, 2 * kTextHeight},
            .id = ids::kLedgerNotice,
            .page = Page::kPeriod,
            .view_text = &PlanDialogView::ledger_notice,
            .across = Across::kStretch,
            .down = Down::kFlow,
            .word_wrap = true,
            .hidden_when_empty = true},
    // The period drawn, as large as its display list is worked out for, in the middle.
    Control{.name = "chart",
            .kind = Kind::kChart,
            .text = "",
            .rect = {kMargin + (kWide - kChartWidth) / 2, kChartTop, kChartWidth, kChartHeight},
            .id = ids::kChart,
            .page = Page::kPeriod,
            .across = Across::kStretch,
            .down = Down::kFlow},
    Control{.name = "daysTitle",
            .kind = Kind::kLabel,
            .text = plan_dialog::kDaysTitle,
            .rect = {kMargin, kTablesTitleTop, kFiguresWidth, kTextHeight},
            .id = ids::kDaysTitle,
            .page = Page::kPeriod,
            .font = FontRole::kFigures,
            .across = Across::kStretch,
            .down = Down::kFlow,
            .starts_group = true},
    Control{.name = "days",
            .kind = Kind::kTable,
            .text = "",
            .rect = {kMargin, kTablesTitleTop + kTextHeight, kFiguresWidth,
                     kPageArea.height - kMargin - kTablesTitleTop - kTextHeight},
            .id = ids::kDays,
            .page = Page::kPeriod,
            .view_table = &PlanDialogView::days,
            .across = Across::kStretch,
            .down = Down::kFlow,
            .stretch = 1},
    Control{.name = "correctionsTitle",
            .kind = Kind::kLabel,
            .text = plan_dialog::kCorrectionsTitle,
            .rect = {kColumnLeft, kTablesTitleTop, kColumnWidth, kTextHeight},
            .id = ids::kCorrectionsTitle,
            .page = Page::kPeriod,
            .font = FontRole::kFigures,
            .across = Across::kRight,
            .down = Down::kFlow},
    Control{.name = "corrections",
            .kind = Kind::kTable,
            .text = "",
            .rect = {kColumnLeft, kTablesTitleTop + kTextHeight, kColumnWidth,
                     kPageArea.height - kMargin - kTablesTitleTop - kTextHeight},
            .id = ids::kCorrections,
            .page = Page::kPeriod,
            .view_table = &PlanDialogView::corrections,
            .across = Across::kRight,
            .down = Down::kFlow,
            .stretch = 1},
    // The past periods' page: their table, as tall as the page leaves it.
    Control{.name = "periodsTitle",
            .kind = Kind::kLabel,
            .text = plan_dialog::kPeriodsTitle,
            .rect = {kMargin, kMargin, kWide, kTextHeight},
            .id = ids::kPeriodsTitle,
            .page = Page::kPast,
            .font = FontRole::kFigures,
            .across = Across::kStretch,
            .starts_group = true},
    Control{.name = "periods",
            .kind = Kind::kTable,
            .text = "",
            .rect = {kMargin, 14, kWide, 214},
            .id = ids::kPeriods,
            .page = Page::kPast,
            .view_table = &PlanDialogView::periods,
            .across = Across::kStretch,
            .down = Down::kFlow,
            .stretch = 1},
    // The buttons, on every page, left to right, the order Tab walks them in.
    Control{.name = "openFolder",
            .kind = Kind::kButton,
            .text = plan_dialog::kOpenFolder,
            .rect = {kMargin, kButtonTop, 90, 12},
            .id = ids::kOpenFolder,
            .down = Down::kBottom,
            .starts_group = true},
    Control{.name = "ok",
            .kind = Kind::kButton,
            .text = plan_dialog::kOk,
            .rect = {kClientWidth - kMargin - 88, kButtonTop, 42, 12},
            .id = ids::kOk,
            .across = Across::kRight,
            .down = Down::kBottom,
            .default_button = true},
    Control{.name = "cancel",
            .kind = Kind::kButton,
            .text = plan_dialog::kCancel,
            .rect = {kClientWidth - kMargin - 42, kButtonTop, 42, 12},
            .id = ids::kCancel,
            .across = Across::kRight,
            .down = Down::kBottom},
    // The page control around the pages, taking the dialog's height down to the buttons.
    Control{.name = "pages",
            .kind = Kind::kPages,
            .text = "",
            .rect = kPagesRect,
            .id = ids::kPages,
            .across = Across::kStretch,
            .down = Down::kFlow,
            .stretch = 1,
            .starts_group = true},
};

// Names the controls that Tab can stop at; labels, the figures and the chart are left out. The
// entries are matched by spelling with the names in kControls, so a new box needs a row in both.
// The size is written out: too many names would not compile, but too few would leave empty names
// at the end.
constexpr std::array<std::string_view, 48> kTabOrder{
    "startDay",    "fee",           "includedMb",   "budget",          "networks",
    "band1Start",  "band1End",      "band1PriceIn", "band1PriceOut",   "band1Package",
    "band2Start",  "band2End",      "band2PriceIn", "band2PriceOut",   "band2Package",
    "band3Start",  "band3End",      "band3PriceIn", "band3PriceOut",   "band3Package",
    "band4Start",  "band4End",      "band4PriceIn", "band4PriceOut",   "band4Package",
    "roundingKb",  "roundingScope", "directions",   "firstUnitKb",     "counting",
    "megabyte",    "afterPackage",  "blockMb",      "blockPrice",      "blockCount",
    "afterBlocks", "feeRule",       "operatorMb",   "operatorRoubles", "correct",
    "takeBack",    "days",          "corrections",  "periods",         "openFolder",
    "ok",          "cancel",        "pages",
};

// The edge is exclusive: a line at 6 with a height of 8 ends at 14, where the next control may
// start.
int Bottom(const Rect& rect) { return rect.top + rect.height; }

// The main window's control a role takes its font and colour from, or nullptr.
const layout::Control* SourceOf(FontRole role) {
  // There is no default case, so a compiler that warns about unhandled enumerators can point here
  // when a role is added. The dialog's own role has no source, and FontOf and ColourOf then return
  // an empty optional.
  switch (role) {
    case FontRole::kFigures:
      return layout::Find("Label3");
    case FontRole::kPeriod:
      return layout::Find("lblMoney1(0)");
    case FontRole::kDialog:
      break;
  }
  return nullptr;
}

// Horizontally four units make one base unit, vertically eight, and the base units are taken at 96
// dpi. With a base unit of 7 at 96 dpi, 3 units are 5.25 pixels and round to 5; at 192 dpi they
// are 10.5 and round to 11. The sum is done in double, so the products do not overflow an int.
int Scale(int units, int base_unit, int units_per_base, double dpi) {
  return static_cast<int>(
      std::lround(static_cast<double>(units) * base_unit * dpi / (units_per_base * 96.0)));
}

// Rounds down, so that the units found still fit in the pixels given: with a base unit of 7 at 96
// dpi, 15 pixels are 8.57 units and give 8, which is 14 pixels. For the same reason it does not
// undo Scale exactly: 3 units become 5 pixels, and those come back as 2 units. The dpi divides
// here, so it must not be zero.
int Unscale(int pixels, int base_unit, int units_per_base, double dpi) {
  return static_cast<int>(
      std::floor(static_cast<double>(pixels) * units_per_base * 96.0 / (base_unit * dpi)));
}

}  // namespace

// The span looks at a constant with static storage, so it and pointers to its controls stay valid
// for as long as the program runs.
std::span<const Control> Controls() { return kControls; }

std::span<const PageInfo> Pages() { return kPageList; }

// The result is an index into Pages(). Page::kNone, which stands for the dialog itself, is not in
// the list and gives -1, so callers have to check before using it as an index.
int IndexOf(Page page) {
  for (std::size_t i = 0; i < kPageList.size(); ++i) {
    if (kPageList[i].page == page) return static_cast<int>(i);
  }
  return -1;
}

std::span<const std::string_view> TabOrder() { return kTabOrder; }

const Control* Find(std::string_view name) { return layout::FindNamed(Controls(), name); }

// An empty optional has two causes: the role has no source control, or the source sets no font.
// The caller cannot tell them apart.
std::optional<layout::Font> FontOf(FontRole role) {
  const layout::Control* source = SourceOf(role);
  return source != nullptr ? source->font : std::nullopt;
}

std::optional<layout::Rgb> ColourOf(FontRole role) {
  const layout::Control* source = SourceOf(role);
  return source != nullptr ? source->fore_color : std::nullopt;
}

namespace {

// The one template behind the const and the plain accessors.
template <typename Fields>
auto* TextInFields(const Control& control, Fields& fields) {
  using Text = std::conditional_t<std::is_const_v<Fields>, const std::string, std::string>;
  // The typed null pointer keeps the deduced return type the same in every return: const
  // std::string* for const fields and std::string* for others. A bare nullptr would not deduce.
  Text* none = nullptr;
  if (control.kind != Kind::kField) return none;
  // The bindings are tried in turn and the first one set wins, so a row should set one of them.
  // The operator's two boxes set none of these three; they end at the last return, and their text
  // is reached through the overload for CorrectionFields.
  if (control.field != nullptr) return &(fields.*control.field);
  if (control.tariff_field != nullptr) return &(fields.tariff.*control.tariff_field);
  // The band is checked before it is cast, because a negative index cast to std::size_t would
  // become a huge one.
  if (control.band_field != nullptr && control.band >= 0 && control.band < kMaxTariffBands) {
    return &(fields.tariff.bands[static_cast<std::size_t>(control.band)].*control.band_field);
  }
  return none;
}

template <typename Fields>
auto* TickInFields(const Control& control, Fields& fields) {
  using Tick = std::conditional_t<std::is_const_v<Fields>, const bool, bool>;
  Tick* none = nullptr;
  // The kind is tested as well as the binding, so a caller can try this on a control of any kind
  // and take nullptr to mean that it has no tick.
  if (control.kind != Kind::kTick || control.band_tick == nullptr || control.band < 0 ||
      control.band >= kMaxTariffBands) {
    return none;
  }
  return &(fields.tariff.bands[static_cast<std::size_t>(control.band)].*control.band_tick);
}

template <typename Fields>
auto* ChoiceInFields(const Control& control, Fields& fields) {
  using Choice = std::conditional_t<std::is_const_v<Fields>, const int, int>;
  Choice* none = nullptr;
  // Needs no range check, unlike the bands: the list's number is a direct member of the tariff.
  if (control.kind != Kind::kChoice || control.choice == nullptr) return none;
  return &(fields.tariff.*control.choice);
}

}  // namespace

// Looks in the editable fields first, then the view's text, then the table's own caption. A box
// whose string is empty yields that empty string and does not fall through to the caption, since
// the test is on the pointer. The result refers to the view's strings without copying them, so it
// must not outlive the view or be kept across a change to it.
std::string_view TextOf(const Control& control, const PlanDialogView& view) {
  if (const std::string* text = TextIn(control, view.fields)) return *text;
  if (control.view_text != nullptr) return view.*control.view_text;
  return control.text;
}

// The pointer leads straight into the caller's fields, so writing through it changes them. The
// const overload below finds the same string for reading, and TextOf uses that one.
std::string* TextIn(const Control& control, PlanFields& fields) {
  return TextInFields(control, fields);
}
const std::string* TextIn(const Control& control, const PlanFields& fields) {
  return TextInFields(control, fields);
}
bool* TickIn(const Control& control, PlanFields& fields) { return TickInFields(control, fields); }
const bool* TickIn(const Control& control, const PlanFields& fields) {
  return TickInFields(control, fields);
}
int* ChoiceIn(const Control& control, PlanFields& fields) {
  return ChoiceInFields(control, fields);
}
const int* ChoiceIn(const Control& control, const PlanFields& fields) {
  return ChoiceInFields(control, fields);
}
// Gives the whole list of ticks, not one row's; the other accessors lead to a single value.
std::vector<NetworkTick>* TicksIn(const Control& control, PlanFields& fields) {
  if (control.kind != Kind::kTickTable || control.row_ticks == nullptr) return nullptr;
  return &(fields.*control.row_ticks);
}
const std::vector<NetworkTick>* TicksIn(const Control& control, const PlanFields& fields) {
  if (control.kind != Kind::kTickTable || control.row_ticks == nullptr) return nullptr;
  return &(fields.*control.row_ticks);
}
// The correction's strings live in a structure of their own, outside PlanFields, hence an overload
// with its own binding. For the plan's, tariff's and bands' boxes it returns nullptr, so a caller
// can go through the whole table with it.
std::string* TextIn(const Control& control, CorrectionFields& fields) {
  if (control.kind != Kind::kField || control.correction_field == nullptr) return nullptr;
  return &(fields.*control.correction_field);
}

// Splits a row of the figures into a name on the left and a value on the right, with a gap between
// them. The name's width is fixed by value_left, so when the area widens the value takes all of
// the extra. The row is not checked against the area's height; the caller passes the rows it
// shows.
FigureRow FigureRowAt(const Rect& area, int row) {
  const int top = area.top + row * kFigureRows.pitch;
  return {{area.left, top, kFigureRows.value_left - kFigureRows.gap, kFigureRows.height},
          {area.left + kFigureRows.value_left, top, area.width - kFigureRows.value_left,
           kFigureRows.height}};
}

// The page gains or loses as many units as the client area does: a client 30 wider and 10 lower
// than the table's gives a page 30 wider and 10 lower. Very small clients stop at zero and do not
// give negative sizes.
Size PageSize(int client_width, int client_height) {
  return {std::max(0, kPageArea.width + client_width - kClientWidth),
          std::max(0, kPageArea.height + client_height - kClientHeight)};
}

namespace {

// The controls of an area's flow placed below its top's (whose lowest edge is `top_end` in the
// table, `top_end_now` now) and above its bottom's (from `bottom_start` in the table, `taller`
// units lower now).
void PlaceFlow(std::vector<Placed*>& flow, int top_end, int top_end_now, int bottom_start,
               int taller) {
  // The flow, top to bottom as the table has it, in rows of the controls that share their top
  // (side by side): each row keeps the gap the table leaves under it, and a row of which
  // nothing is shown takes neither its height nor its gap.
  if (flow.empty()) return;
  // Rows are built by comparing neighbours, so controls with the same top have to come together
  // first. A stable sort also keeps such controls in the table's order. The tops compared are the
  // table's, since the current ones are about to be overwritten.
  std::stable_sort(flow.begin(), flow.end(), [](const Placed* a, const Placed* b) {
    return a->control->rect.top < b->control->rect.top;
  });
  struct Row {
    std::vector<Placed*> items;
    int table_top = 0;
    int table_bottom = 0;
    int height = 0;  // its shown controls' tallest, now
    int stretch = 0;
    bool shown = false;
  };
  std::vector<Row> rows;
  for (Placed* item : flow) {
    // Controls belong to one row only when their tops are exactly equal. The days' and the
    // corrections' titles share kTablesTitleTop for this reason, and moving one of them by a unit
    // would stack the two instead of setting them side by side.
    if (rows.empty() || rows.back().table_top != item->control->rect.top) {
      rows.push_back({{}, item->control->rect.top, item->control->rect.top, 0, 0, false});
    }
    Row& row = rows.back();
    row.items.push_back(item);
    // Done before the test for shown, so the row's extent in the table, and with it the gap below,
    // does not depend on what is hidden.
    row.table_bottom = std::max(row.table_bottom, Bottom(item->control->rect));
    if (!item->shown) continue;
    row.shown = true;
    row.height = std::max(row.height, item->rect.height);
    row.stretch = std::max(row.stretch, item->control->stretch);
  }
  const auto gap_under = [&](std::size_t i) {
    // The last row's gap reaches to the bottom's controls, or to the area's lower edge when there
    // are none. The page control ends at kButtonTop - 8, so its gap is 8.
    const int next_top = i + 1 < rows.size() ? rows[i + 1].table_top : bottom_start;
    return next_top - rows[i].table_bottom;
  };
  // Keeps the table's distance between the top's controls and the flow. If the figures lose a row
  // and still reach lowest, top_end_now is one pitch less and the whole flow starts that much
  // higher.
  const int start = top_end_now + (rows.front().table_top - top_end);
  const int end = bottom_start + taller;
  int needed = 0;
  int shares = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].shown) continue;
    // A hidden row counts for nothing, so its room turns into spare. Without the notice its 16
    // units and the gap of 2 are freed: the chart moves up by 18 and the tables at the bottom grow
    // by the same.
    needed += rows[i].height + gap_under(i);
    shares += rows[i].stretch;
  }
  // What is to spare (or short) goes to the stretching rows by their shares, the odd units to
  // the last of them; in a row, to each control that stretches.
  const int spare = end - start - needed;
  int handed_out = 0;
  int shares_left = shares;
  int y = start;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    Row& row = rows[i];
    // Hidden controls get a top too, the place where the row would have begun, but they do not
    // move y on.
    for (Placed* item : row.items) item->rect.top = y;
    if (!row.shown) continue;
    int height = row.height;
    // A row that passes this test has added its share to shares, so the division below cannot be
    // by zero.
    if (row.stretch > 0) {
      shares_left -= row.stretch;
      // Division drops the remainder, and the last stretching row takes whatever has not been
      // handed out. With 7 to spare and two rows of one share each, the first gets 3 and the
      // second 4, so the rows meet the end exactly.
      const int extra = shares_left == 0 ? spare - handed_out : spare * row.stretch / shares;
      handed_out += extra;
      height = std::max(0, height + extra);
      for (Placed* item : row.items) {
        // In a row where only some controls stretch, the others keep their own height and stay
        // level at the top.
        if (item->control->stretch > 0) item->rect.height = height;
      }
    }
    y += height + gap_under(i);
  }
}

// The controls of one area (the dialog's client area or a page's) placed in it: `table` is the
// area's size in the table, `now` its size now.
void ArrangeArea(std::vector<Placed>& placed, Page page, Size table, Size now, int figure_rows,
                 bool notice_shown) {
  // Differences from the table, and negative when the area is smaller now. At the table's own size
  // both are zero, and what then moves is due to the figures' rows or the notice.
  const int wider = now.width - table.width;
  const int taller = now.height - table.height;
  // Across, and the top's and the bottom's controls down. In the table, the top's lowest edge
  // and the bottom's highest one frame the flow between them.
  int top_end = 0;
  // Two edges are kept, one from the table's rectangles and one from the current ones, because
  // PlaceFlow needs the distance in the table and the position now.
  int top_end_now = 0;
  int bottom_start = table.height;
  std::vector<Placed*> flow;
  for (Placed& item : placed) {
    const Control& control = *item.control;
    // An area touches only its own controls, so the calls Arrange makes for the dialog and for the
    // pages do not affect one another.
    if (control.page != page) continue;
    Rect& rect = item.rect;
    if (control.across == Across::kStretch) rect.width = std::max(0, rect.width + wider);
    if (control.across == Across::kRight) rect.left += wider;
    // Has to come before the test for kTop below, which reads this height to find where the flow
    // may start. A negative count is taken as no rows.
    if (control.kind == Kind::kFigures) rect.height = std::max(0, figure_rows) * kFigureRows.pitch;
    if (control.down == Down::kTop) {
      top_end = std::max(top_end, Bottom(control.rect));
      // The lowest of the top's controls decides. When few figures are shown, the operator's
      // buttons, which end at 55 + 12 = 67, hold the flow down so that it does not run under them.
      top_end_now = std::max(top_end_now, Bottom(rect));
    }
    if (control.down == Down::kBottom) {
      // Uses the control's place in the table, not the moved one: PlaceFlow adds taller itself,
      // and taking the moved top would count it twice.
      bottom_start = std::min(bottom_start, control.rect.top);
      rect.top += taller;
    }
    // The pointers refer to elements of placed, so that vector must not grow until PlaceFlow has
    // returned.
    if (control.down == Down::kFlow) flow.push_back(&item);
    // Must be settled before PlaceFlow runs, as it decides which rows take up room. The ledger's
    // notice is the one control in the table that can be hidden this way.
    item.shown = !control.hidden_when_empty || notice_shown;
  }

  PlaceFlow(flow, top_end, top_end_now, bottom_start, taller);
}

}  // namespace

// Returns the controls in the table's order, one entry for each, hidden ones included, with their
// rectangles in dialog units. A caller that knows the real size of a page passes it in page;
// otherwise it is worked out from the client size.
std::vector<Placed> Arrange(int figure_rows, bool notice_shown, int client_width, int client_height,
                            std::optional<Size> page) {
  std::vector<Placed> placed;
  placed.reserve(kControls.size());
  // Starts from the table's rectangles on each call, so results do not depend on earlier sizes and
  // repeated resizing cannot build up errors. The pointer to the control stays valid, as kControls
  // is static.
  for (const Control& control : kControls) placed.push_back({&control, control.rect, true});
  // Page::kNone picks the controls that stand on the dialog itself: the buttons and the page
  // control. With no top controls there, the page control stretches down to its gap above the
  // buttons.
  ArrangeArea(placed, Page::kNone, {kClientWidth, kClientHeight}, {client_width, client_height},
              figure_rows, notice_shown);
  const Size page_now = page.value_or(PageSize(client_width, client_height));
  // Pages that are not in front are arranged too, with the same size, so switching between them
  // needs no new layout.
  for (const PageInfo& info : kPageList) {
    ArrangeArea(placed, info.page, {kPageArea.width, kPageArea.height}, page_now, figure_rows,
                notice_shown);
  }
  return placed;
}

int ToPixelsX(int units, double dpi) { return Scale(units, kBaseUnitX, 4, dpi); }

int ToPixelsY(int units, double dpi) { return Scale(units, kBaseUnitY, 8, dpi); }

// Converts the edges and subtracts, instead of converting the width and height. With a base unit
// of 7 at 96 dpi, a left of 1 and a width of 2 give edges at 2 and 5, so a width of 3; converting
// the width alone would give 4 and end at 6. Rectangles that share an edge in units therefore
// share it in pixels.
Rect ToPixels(const Rect& units, double dpi_x, double dpi_y) {
  const int left = ToPixelsX(units.left, dpi_x);
  const int top = ToPixelsY(units.top, dpi_y);
  return {left, top, ToPixelsX(units.left + units.width, dpi_x) - left,
          ToPixelsY(units.top + units.height, dpi_y) - top};
}

// Meant for turning a size in pixels into units for Arrange; as it rounds down, the layout does
// not come out larger than the pixels it was given.
int FromPixelsX(int pixels, double dpi) { return Unscale(pixels, kBaseUnitX, 4, dpi); }

int FromPixelsY(int pixels, double dpi) { return Unscale(pixels, kBaseUnitY, 8, dpi); }

}  // namespace ombrisk::plan_layout
