// The plan's dialog laid out once, for both front ends: every control with its kind, text,
// rectangle in dialog units, font, the id the Windows front end gives it, the page it stands on
// and how it follows the dialog when the figures, the notice or the dialog's size change. The
// dialog is four pages (the plan's fields and its networks; its tariff's; the period's figures, the
// operator's figure, the chart and the days; the past periods) in a page control, with the buttons
// below it on every page. A control on a page has its rectangle in the page's own area, from its
// top left corner; the page control and the buttons have theirs in the dialog's client area. The
// rectangles are those of the fullest dialog (every figure a view can have, the notice shown) at
// its client size, with the page area the page control leaves at kPageArea; Arrange() works out the
// rectangles of any other state, so that neither front end keeps numbers of its own. The figure
// rows come and go with the view: the table gives their area and pitch, and the front end makes a
// row for each figure there.
//
// A dialog unit is a quarter of the dialog's base width across and an eighth of its base height
// down. The base units are fixed at Windows' standard 8 x 16 pixels at 96 dpi (two pixels a
// unit) and scaled by the screen's dpi, rather than measured from the system's font: the
// measure differs between systems (Wine's fonts give 7 x 16 and 6 x 12), and the dialog is to
// have the same size and proportions on every desktop.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "window/layout.h"
#include "window/plan_dialog.h"

namespace ombrisk::plan_layout {

// The ids the Windows front end gives the controls (GetDlgItem). OK and Cancel are the dialog
// manager's IDOK and IDCANCEL; each figure row is a label and its value, at kFirstFigure +
// 2 * row and the id after it.
namespace ids {
inline constexpr int kNone = -1;  // a label no code looks up
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kStartDay = 101;
inline constexpr int kFee = 102;
inline constexpr int kIncludedMb = 103;
inline constexpr int kBudget = 104;
inline constexpr int kOpenFolder = 110;
inline constexpr int kDays = 120;
inline constexpr int kPeriods = 121;
inline constexpr int kPeriod = 130;
inline constexpr int kDaysTitle = 131;
inline constexpr int kPeriodsTitle = 132;
inline constexpr int kLedgerNotice = 133;
inline constexpr int kChart = 134;
inline constexpr int kPages = 135;
// The networks on the plan's page.
inline constexpr int kNetworks = 136;
inline constexpr int kNetworksTitle = 137;
inline constexpr int kNetworksNote = 138;
// The tariff's page: band b's start, end, prices and tick at kFirstBand + 5 * b and the four
// ids after it; then the rest of its fields, and its titles and headers.
inline constexpr int kFirstBand = 140;
inline constexpr int kRoundingKb = 160;
inline constexpr int kRoundingScope = 161;
inline constexpr int kDirections = 162;
inline constexpr int kFirstUnitKb = 163;
inline constexpr int kCounting = 164;
inline constexpr int kMegabyte = 165;
inline constexpr int kAfterPackage = 166;
inline constexpr int kBlockMb = 167;
inline constexpr int kBlockPrice = 168;
inline constexpr int kBlockCount = 169;
inline constexpr int kAfterBlocks = 170;
inline constexpr int kFeeRule = 171;
inline constexpr int kBandsTitle = 172;
inline constexpr int kStartHeader = 173;
inline constexpr int kEndHeader = 174;
inline constexpr int kPriceInHeader = 175;
inline constexpr int kPriceOutHeader = 176;
// The operator's figure on the period's page.
inline constexpr int kOperatorTitle = 180;
inline constexpr int kOperatorMb = 181;
inline constexpr int kOperatorRoubles = 182;
inline constexpr int kCorrect = 183;
inline constexpr int kTakeBack = 184;
inline constexpr int kCorrectionsTitle = 185;
inline constexpr int kCorrections = 186;
inline constexpr int kFirstFigure = 200;
}  // namespace ids

enum class Kind {
  kLabel,    // a text the user reads
  kField,    // a one-line text box the user edits
  kFigures,  // the area of the figure rows
  kTable,    // a read-only table of texts, whole rows selected
  kChart,    // the view's chart (PlanDialogView::chart), drawn from its display list
  kButton,
  kPages,   // the page control: a tab for each page over the page area
  kChoice,  // a drop-down list the user picks one of its items from, never types into
  kTick,    // a check box with its caption
  // A read-only table of texts with a tick on each row that the user sets (the networks): its
  // texts the view's, its ticks the fields'.
  kTickTable,
};

// Where a control stands: on the dialog itself (the page control and the buttons, seen on every
// page) or on one of the pages, shown while its page is.
enum class Page {
  kNone,
  kPlan,    // the plan's fields and the networks it is sold for
  kTariff,  // the tariff's fields
  kPeriod,  // the period now: its figures, the operator's figure, its chart, its days
  kPast,    // the periods before
};

struct PageInfo {
  Page page;
  std::string_view caption;  // its tab's text
  std::string_view name;     // the Qt front end's object name of the page's widget
};

// The fonts and colours are the main window's, so that the dialog reads as part of it.
enum class FontRole {
  kDialog,   // the front end's dialog font
  kFigures,  // the figures' font (Label3, "Принято:"): the figures and the tables' titles
  kPeriod,   // the cost line's font and colour (lblMoney1(0)): the period
};

// How a control follows the width of its area (the dialog's or its page's) when that is wider
// than the table's.
enum class Across {
  kFixed,    // stays where it is
  kStretch,  // keeps both margins and grows
  kRight,    // keeps its width and its right margin
};

// Where a control stands down its area.
enum class Down {
  kTop,     // at the top, where the table puts it; the figures' area as tall as its rows
  kFlow,    // below the top's controls, one under the other; the stretching ones take the rest
  kBottom,  // keeps its distance from the bottom edge
};

struct Rect {
  int left, top, width, height;  // dialog units
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Control {
  std::string_view name;  // the Qt front end's object name
  Kind kind;
  std::string_view text;  // its fixed text; empty where the view gives it
  Rect rect;              // in the fullest dialog at kClientWidth x kClientHeight
  int id = ids::kNone;
  Page page = Page::kNone;
  FontRole font = FontRole::kDialog;
  // A label: the field it names, just after it in the table. A screen reader names the field by
  // it, and a Qt label forwards its mnemonic there.
  std::string_view label_for = {};
  // A field: the part of the plan's fields it shows and hands back; on the tariff's page, the
  // part of the tariff's fields, or of its band's (`band` 0..3) for a band's boxes and tick; on
  // the period's page, the part of the operator's figure.
  std::string PlanFields::*field = nullptr;
  std::string TariffFields::*tariff_field = nullptr;
  int band = -1;
  std::string BandFields::*band_field = nullptr;
  bool BandFields::*band_tick = nullptr;
  std::string CorrectionFields::*correction_field = nullptr;
  // A choice: the position it keeps in the tariff's fields, and its items in order.
  int TariffFields::*choice = nullptr;
  std::span<const std::string_view> items = {};
  // A label whose text is the view's, not the table's (the period, the notice).
  std::string PlanDialogView::*view_text = nullptr;
  // A table: the view's table it shows; a tick table, also the fields' ticks of its rows.
  TextTable PlanDialogView::*view_table = nullptr;
  std::vector<NetworkTick> PlanFields::*row_ticks = nullptr;
  Across across = Across::kFixed;
  Down down = Down::kTop;
  int stretch = 0;            // kFlow: its share of the height to spare
  bool starts_group = false;  // the arrow keys stay within a group
  bool word_wrap = false;
  bool default_button = false;     // the button Enter presses
  bool hidden_when_empty = false;  // shown only while its view text says something
};

// The figure rows inside their area: each a label and its value, one under the other.
struct FigureRowMetrics {
  int pitch;       // from one row's top to the next
  int height;      // a row's text
  int value_left;  // the values' column, from the area's left edge
  int gap;         // between the labels' column and the values'
};
inline constexpr FigureRowMetrics kFigureRows{9, 8, 104, 4};
// The most figures a view has: four always, and the projection, the included traffic left and
// the budget left when the plan has them, the operator's figure when one was typed, and what
// came after the package.
inline constexpr int kFullFigureRows = 9;

// Small enough for a 1366 x 768 screen at 100 % and a 1920 x 1080 one at 150 %, each with a
// panel of 48 pixels and the window's frame around it.
inline constexpr int kClientWidth = 300;   // dialog units: 600 pixels at 96 dpi
inline constexpr int kClientHeight = 280;  // 560 pixels
// The page area inside the page control of the table's dialog, below its tabs and inside its
// frame: a front end puts a page's controls in the area its page control leaves, which is near
// this. It grows with the dialog.
inline constexpr Rect kPageArea{6, 18, 288, 234};
// Around a table cell's text, across.
inline constexpr int kTableCellPadding = 8;
// The dialog's base units at 96 dpi, in pixels: four dialog units across, eight down.
inline constexpr int kBaseUnitX = 8;
inline constexpr int kBaseUnitY = 16;

// Every control, in the order the front ends make them: page by page, each field label just
// before its field, then the buttons and last the page control (the Windows front end's
// z-order, under which the page control stands below the pages' controls); the controls that
// take the focus in the tab order. Controls of the flow that share their top in the table
// stand side by side, each keeping its own column.
std::span<const Control> Controls();
// The pages, in the order of their tabs; the first is the one the dialog opens on.
std::span<const PageInfo> Pages();
// The index of a page in Pages(), or -1 for Page::kNone.
int IndexOf(Page page);
// The controls that take the focus, in the order Tab walks them: those of the page shown (the
// four fields and the networks, or a table, for scrolling it from the keyboard), the buttons, the
// page control. A front end skips those of the pages not shown.
std::span<const std::string_view> TabOrder();
// The control of that name, or nullptr.
const Control* Find(std::string_view name);

// The main window's font or colour for a role; none where the front end's dialog font or the
// system's colour is meant.
std::optional<layout::Font> FontOf(FontRole role);
std::optional<layout::Rgb> ColourOf(FontRole role);

// What a control shows first: the view's text or field for the period, the notice and the
// fields, the table's own text for the rest (a tick's caption; nothing for a choice, whose
// items are its list, nor for the operator's boxes, which start empty).
std::string_view TextOf(const Control& control, const PlanDialogView& view);
// Where a control's value lives in the fields: a text box's text, a tick's state, a choice's
// position; nullptr where it is not that kind of control of the plan's or the tariff's fields.
std::string* TextIn(const Control& control, PlanFields& fields);
const std::string* TextIn(const Control& control, const PlanFields& fields);
bool* TickIn(const Control& control, PlanFields& fields);
const bool* TickIn(const Control& control, const PlanFields& fields);
int* ChoiceIn(const Control& control, PlanFields& fields);
const int* ChoiceIn(const Control& control, const PlanFields& fields);
// A tick table's ticks, a row each, or nullptr.
std::vector<NetworkTick>* TicksIn(const Control& control, PlanFields& fields);
const std::vector<NetworkTick>* TicksIn(const Control& control, const PlanFields& fields);
// An operator's box's text, or nullptr.
std::string* TextIn(const Control& control, CorrectionFields& fields);

struct FigureRow {
  Rect label;
  Rect value;
};
// Where the row'th figure stands in the figures' area (the first row is 0).
FigureRow FigureRowAt(const Rect& area, int row);

struct Placed {
  const Control* control;
  Rect rect;
  bool shown;
};
struct Size {
  int width, height;  // dialog units
  friend bool operator==(const Size&, const Size&) = default;
};
// The page area of a dialog of that client size: kPageArea's, grown as the dialog is.
Size PageSize(int client_width, int client_height);

// Every control of Controls(), in its order, where it stands with that many figure rows, the
// notice shown or not, in a client area of that size (dialog units), the pages' controls in a
// page area of `page` (by default PageSize() of the client area), from its corner. The notice,
// when not shown, takes no room; the controls below the figures move up into what the figures
// and the notice leave, and the tables share what is left to spare; the page control takes
// what the buttons leave. In the fullest dialog at the table's size every control stands where
// the table says. `shown` says whether the view leaves the control shown at all: a front end
// shows a page's controls only while that page is the current one.
std::vector<Placed> Arrange(int figure_rows, bool notice_shown, int client_width = kClientWidth,
                            int client_height = kClientHeight,
                            std::optional<Size> page = std::nullopt);

// Dialog units to pixels at a dpi, rounded to the nearest pixel (half a pixel up).
int ToPixelsX(int units, double dpi);
int ToPixelsY(int units, double dpi);
// A rectangle in pixels: its edges converted, so that controls that meet still meet.
Rect ToPixels(const Rect& units, double dpi_x, double dpi_y);
// The whole dialog units that fit in that many pixels.
int FromPixelsX(int pixels, double dpi);
int FromPixelsY(int pixels, double dpi);

}  // namespace ombrisk::plan_layout
