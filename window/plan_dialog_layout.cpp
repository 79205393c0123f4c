#include "window/plan_dialog_layout.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ombrisk::plan_layout {
namespace {

// The fields' rows on the plan's page: a box every 13 units from the top margin, its label two
// units lower than the box, so that the label's text stands level with the box's.
constexpr int kMargin = 6;
constexpr int kFieldPitch = 13;
constexpr int kLabelWidth = 100;
constexpr int kFieldLeft = 110;
constexpr int kFieldWidth = 48;
constexpr int kFieldHeight = 11;
constexpr int kLabelDrop = 2;
constexpr int kTextHeight = 8;
// A page's controls as wide as its area leaves inside its margins.
constexpr int kWide = kPageArea.width - 2 * kMargin;
static_assert(kChartWidth == kWide, "the chart's display list is worked out for its width here");
// The page control from the dialog's corner, the buttons under it.
constexpr int kEdge = 4;
constexpr int kButtonTop = kClientHeight - kMargin - 12;
constexpr Rect kPagesRect{kEdge, kEdge, kClientWidth - 2 * kEdge, kButtonTop - 8 - kEdge};
static_assert(kPageArea.left > kPagesRect.left && kPageArea.top > kPagesRect.top &&
                  kPageArea.left + kPageArea.width < kPagesRect.left + kPagesRect.width &&
                  kPageArea.top + kPageArea.height < kPagesRect.top + kPagesRect.height,
              "the page area lies inside the page control, under its tabs");

constexpr Rect LabelRow(int row) {
  return {kMargin, kMargin + row * kFieldPitch + kLabelDrop, kLabelWidth, kTextHeight};
}
constexpr Rect FieldRow(int row) {
  return {kFieldLeft, kMargin + row * kFieldPitch, kFieldWidth, kFieldHeight};
}

constexpr std::array kPageList{
    PageInfo{Page::kPlan, "План", "planPage"},
    PageInfo{Page::kPeriod, "Период", "periodPage"},
    PageInfo{Page::kPast, "Прошлые периоды", "pastPage"},
};

// Designated initialisers keep each row readable; every field left out keeps its default (the
// dialog itself, the dialog font, no id, fixed at the top, no group).
constexpr std::array kControls{
    // The plan's page: its four fields.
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
    // The period's page: the period and its figures at the top, then the notice, the chart and
    // the days, the days' table taking what is left.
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
            .rect = {kMargin, 18, kWide, kFullFigureRows* kFigureRows.pitch},
            .id = ids::kFirstFigure,
            .page = Page::kPeriod,
            .font = FontRole::kFigures,
            .across = Across::kStretch},
    // Why the ledger is not kept, when it is not: two lines above the chart.
    Control{.name = "ledgerNotice",
            .kind = Kind::kLabel,
            .text = "",
            .rect = {kMargin, 85, kWide, 2 * kTextHeight},
            .id = ids::kLedgerNotice,
            .page = Page::kPeriod,
            .view_text = &PlanDialogView::ledger_notice,
            .across = Across::kStretch,
            .down = Down::kFlow,
            .word_wrap = true,
            .hidden_when_empty = true},
    // The period drawn, as large as its display list is worked out for.
    Control{.name = "chart",
            .kind = Kind::kChart,
            .text = "",
            .rect = {kMargin, 103, kChartWidth, kChartHeight},
            .id = ids::kChart,
            .page = Page::kPeriod,
            .across = Across::kStretch,
            .down = Down::kFlow},
    Control{.name = "daysTitle",
            .kind = Kind::kLabel,
            .text = plan_dialog::kDaysTitle,
            .rect = {kMargin, 187, kWide, kTextHeight},
            .id = ids::kDaysTitle,
            .page = Page::kPeriod,
            .font = FontRole::kFigures,
            .across = Across::kStretch,
            .down = Down::kFlow,
            .starts_group = true},
    Control{.name = "days",
            .kind = Kind::kTable,
            .text = "",
            .rect = {kMargin, 195, kWide, 33},
            .id = ids::kDays,
            .page = Page::kPeriod,
            .view_table = &PlanDialogView::days,
            .across = Across::kStretch,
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

constexpr std::array<std::string_view, 10> kTabOrder{"startDay", "fee",     "includedMb", "budget",
                                                     "days",     "periods", "openFolder", "ok",
                                                     "cancel",   "pages"};

int Bottom(const Rect& rect) { return rect.top + rect.height; }

// The main window's control a role takes its font and colour from, or nullptr.
const layout::Control* SourceOf(FontRole role) {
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

int Scale(int units, int base_unit, int units_per_base, double dpi) {
  return static_cast<int>(
      std::lround(static_cast<double>(units) * base_unit * dpi / (units_per_base * 96.0)));
}

int Unscale(int pixels, int base_unit, int units_per_base, double dpi) {
  return static_cast<int>(
      std::floor(static_cast<double>(pixels) * units_per_base * 96.0 / (base_unit * dpi)));
}

}  // namespace

std::span<const Control> Controls() { return kControls; }

std::span<const PageInfo> Pages() { return kPageList; }

int IndexOf(Page page) {
  for (std::size_t i = 0; i < kPageList.size(); ++i) {
    if (kPageList[i].page == page) return static_cast<int>(i);
  }
  return -1;
}

std::span<const std::string_view> TabOrder() { return kTabOrder; }

const Control* Find(std::string_view name) { return layout::FindNamed(Controls(), name); }

std::optional<layout::Font> FontOf(FontRole role) {
  const layout::Control* source = SourceOf(role);
  return source != nullptr ? source->font : std::nullopt;
}

std::optional<layout::Rgb> ColourOf(FontRole role) {
  const layout::Control* source = SourceOf(role);
  return source != nullptr ? source->fore_color : std::nullopt;
}

std::string_view TextOf(const Control& control, const PlanDialogView& view) {
  if (control.field != nullptr) return view.fields.*control.field;
  if (control.view_text != nullptr) return view.*control.view_text;
  return control.text;
}

FigureRow FigureRowAt(const Rect& area, int row) {
  const int top = area.top + row * kFigureRows.pitch;
  return {{area.left, top, kFigureRows.value_left - kFigureRows.gap, kFigureRows.height},
          {area.left + kFigureRows.value_left, top, area.width - kFigureRows.value_left,
           kFigureRows.height}};
}

Size PageSize(int client_width, int client_height) {
  return {std::max(0, kPageArea.width + client_width - kClientWidth),
          std::max(0, kPageArea.height + client_height - kClientHeight)};
}

namespace {

// The controls of one area (the dialog's client area or a page's) placed in it: `table` is the
// area's size in the table, `now` its size now.
void ArrangeArea(std::vector<Placed>& placed, Page page, Size table, Size now, int figure_rows,
                 bool notice_shown) {
  const int wider = now.width - table.width;
  const int taller = now.height - table.height;
  // Across, and the top's and the bottom's controls down. In the table, the top's lowest edge
  // and the bottom's highest one frame the flow between them.
  int top_end = 0;
  int top_end_now = 0;
  int bottom_start = table.height;
  std::vector<Placed*> flow;
  for (Placed& item : placed) {
    const Control& control = *item.control;
    if (control.page != page) continue;
    Rect& rect = item.rect;
    if (control.across == Across::kStretch) rect.width = std::max(0, rect.width + wider);
    if (control.across == Across::kRight) rect.left += wider;
    if (control.kind == Kind::kFigures) rect.height = std::max(0, figure_rows) * kFigureRows.pitch;
    if (control.down == Down::kTop) {
      top_end = std::max(top_end, Bottom(control.rect));
      top_end_now = std::max(top_end_now, Bottom(rect));
    }
    if (control.down == Down::kBottom) {
      bottom_start = std::min(bottom_start, control.rect.top);
      rect.top += taller;
    }
    if (control.down == Down::kFlow) flow.push_back(&item);
    item.shown = !control.hidden_when_empty || notice_shown;
  }

  // The flow, top to bottom as the table has it: each control keeps the gap the table leaves
  // under it, and one that is not shown takes neither its height nor its gap.
  if (flow.empty()) return;
  std::stable_sort(flow.begin(), flow.end(), [](const Placed* a, const Placed* b) {
    return a->control->rect.top < b->control->rect.top;
  });
  const auto gap_under = [&](std::size_t i) {
    const int next_top = i + 1 < flow.size() ? flow[i + 1]->control->rect.top : bottom_start;
    return next_top - Bottom(flow[i]->control->rect);
  };
  const int start = top_end_now + (flow.front()->control->rect.top - top_end);
  const int end = bottom_start + taller;
  int needed = 0;
  int shares = 0;
  for (std::size_t i = 0; i < flow.size(); ++i) {
    if (!flow[i]->shown) continue;
    needed += flow[i]->rect.height + gap_under(i);
    shares += flow[i]->control->stretch;
  }
  // What is to spare (or short) goes to the stretching controls by their shares, the odd units
  // to the last of them.
  const int spare = end - start - needed;
  int handed_out = 0;
  int shares_left = shares;
  int y = start;
  for (std::size_t i = 0; i < flow.size(); ++i) {
    Placed& item = *flow[i];
    item.rect.top = y;
    if (!item.shown) continue;
    if (const int share = item.control->stretch; share > 0) {
      shares_left -= share;
      const int extra = shares_left == 0 ? spare - handed_out : spare * share / shares;
      handed_out += extra;
      item.rect.height = std::max(0, item.rect.height + extra);
    }
    y += item.rect.height + gap_under(i);
  }
}

}  // namespace

std::vector<Placed> Arrange(int figure_rows, bool notice_shown, int client_width, int client_height,
                            std::optional<Size> page) {
  std::vector<Placed> placed;
  placed.reserve(kControls.size());
  for (const Control& control : kControls) placed.push_back({&control, control.rect, true});
  ArrangeArea(placed, Page::kNone, {kClientWidth, kClientHeight}, {client_width, client_height},
              figure_rows, notice_shown);
  const Size page_now = page.value_or(PageSize(client_width, client_height));
  for (const PageInfo& info : kPageList) {
    ArrangeArea(placed, info.page, {kPageArea.width, kPageArea.height}, page_now, figure_rows,
                notice_shown);
  }
  return placed;
}

int ToPixelsX(int units, double dpi) { return Scale(units, kBaseUnitX, 4, dpi); }

int ToPixelsY(int units, double dpi) { return Scale(units, kBaseUnitY, 8, dpi); }

Rect ToPixels(const Rect& units, double dpi_x, double dpi_y) {
  const int left = ToPixelsX(units.left, dpi_x);
  const int top = ToPixelsY(units.top, dpi_y);
  return {left, top, ToPixelsX(units.left + units.width, dpi_x) - left,
          ToPixelsY(units.top + units.height, dpi_y) - top};
}

int FromPixelsX(int pixels, double dpi) { return Unscale(pixels, kBaseUnitX, 4, dpi); }

int FromPixelsY(int pixels, double dpi) { return Unscale(pixels, kBaseUnitY, 8, dpi); }

}  // namespace ombrisk::plan_layout
