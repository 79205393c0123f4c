// The plan's dialog on a real window under Wine, over a model faked with a view written out by
// hand: the dialog shows the view's texts, hands the user's fields to the model on OK and
// nothing on Cancel, keeps the user's text when the model refuses it, opens the ledger's
// folder, walks its controls with Tab, and shows the model's new view by itself. Runs on a
// virtual display (with-xvfb.sh).
#include <algorithm>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

// commctrl.h builds on windows.h
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include "base/scoped_win32.h"
#include "tests/support/chart_ledger.h"
#include "ui/win32/plan_dialog.h"
#include "window/plan_dialog.h"

namespace ombrisk {
namespace {

namespace ids = win32::plan_dialog_ids;

class FakePlanModel final : public PlanDialogModel {
 public:
  PlanDialogView View() override { return view; }
  bool Apply(const PlanFields& fields, std::string& error) override {
    applied.push_back(fields);
    if (refusal.empty()) return true;
    error = refusal;
    return false;
  }
  void OpenLedgerFolder() override { ++folders_opened; }

  PlanDialogView view;
  std::string refusal;  // none: every plan is taken
  std::vector<PlanFields> applied;
  int folders_opened = 0;
};

// A plan from the 15th, 350,5 roubles a month with 2048 Mb in it and a budget of 600, on the
// 16th of November 2026: two days of the period so far, and the period before it.
PlanDialogView HandWrittenView() {
  PlanDialogView view;
  view.fields = {"15", "350,5", "2048", "600"};
  view.period = "Период: 15.11.2026 - 14.12.2026";
  view.figures = {{"Интерфейс:", "Ethernet adapter"},
                  {"Принято:", "150 Мб."},
                  {"Отправлено:", "12 Мб."},
                  {"Стоимость за период:", "350,5 руб."},
                  {"Осталось включённого трафика:", "1886 Мб."},
                  {"Осталось бюджета:", "249,5 руб."}};
  view.days.headers = {"Дата", "Принято", "Отправлено", "Стоимость"};
  view.days.rows = {{"15.11.2026", "100 Мб.", "8 Мб.", "350,5 руб."},
                    {"16.11.2026", "50 Мб.", "4 Мб.", "0 руб."}};
  view.periods.headers = {"Период", "Принято", "Отправлено", "Стоимость"};
  view.periods.rows = {{"15.10.2026 - 14.11.2026", "2100 Мб.", "90 Мб.", "453,6 руб."}};
  return view;
}

std::wstring Text(HWND hwnd) {
  wchar_t text[256] = {};
  GetWindowTextW(hwnd, text, 256);
  return text;
}

std::wstring Cell(HWND list, int row, int column) {
  wchar_t text[256] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 256;
  SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return text;
}

std::wstring Header(HWND list, int column) {
  wchar_t text[256] = {};
  LVCOLUMNW item{};
  item.mask = LVCF_TEXT;
  item.pszText = text;
  item.cchTextMax = 256;
  SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
  return text;
}

int Rows(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

int Columns(HWND list) {
  auto* header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  return static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
}

DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)); }

// The message box the dialog shows, or null.
HWND MessageBoxWindow() { return FindWindowW(L"#32770", L"Ombrisk"); }

// EnumChildWindows' callback: a named CALLBACK function, since a lambda would not have the
// stdcall convention the 32-bit build needs.
BOOL CALLBACK AddChildText(HWND child, LPARAM into) {
  reinterpret_cast<std::vector<std::wstring>*>(into)->push_back(Text(child));
  return TRUE;
}

// The texts of a window's children (a message box's text is one of them).
std::vector<std::wstring> ChildTexts(HWND parent) {
  std::vector<std::wstring> texts;
  EnumChildWindows(parent, AddChildText, reinterpret_cast<LPARAM>(&texts));
  return texts;
}

// What the user does, a step at a time from a thread timer while the test's message loop (or a
// message box's over it) runs. Steps post what the user does instead of sending it, so that
// none of them runs inside a loop of its own; a step that returns false waits and is run again
// on the next tick. A script that waits too long, or whose dialog stays open after its last
// step, fails the test and destroys the dialog so that the test ends.
class Script {
 public:
  using Step = std::function<bool()>;

  explicit Script(std::vector<Step> steps) : steps_(std::move(steps)) {}
  Script(const Script&) = delete;
  Script& operator=(const Script&) = delete;
  ~Script() {
    if (timer_ != 0) KillTimer(nullptr, timer_);
    current_ = nullptr;
  }

  void Start(HWND dialog) {
    dialog_ = dialog;
    current_ = this;
    timer_ = SetTimer(nullptr, 0, 10, Tick);
    ASSERT_NE(timer_, 0u);
  }
  bool Finished() const { return next_ == steps_.size(); }

 private:
  static constexpr int kPatience = 500;  // ticks

  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (current_ != nullptr) current_->Next();
  }

  void Next() {
    if (next_ < steps_.size() && steps_[next_]()) {
      ++next_;
      waited_ = 0;
      return;
    }
    if (++waited_ <= kPatience) return;
    if (Finished()) {
      ADD_FAILURE() << "the dialog stayed open after the last step";
    } else {
      ADD_FAILURE() << "step " << next_ << " waited in vain";
    }
    KillTimer(nullptr, timer_);
    timer_ = 0;
    if (HWND box = MessageBoxWindow()) SendMessageW(box, WM_COMMAND, IDOK, 0);
    DestroyWindow(dialog_);
  }

  static inline Script* current_ = nullptr;
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  int waited_ = 0;
  HWND dialog_ = nullptr;
  UINT_PTR timer_ = 0;
};

// A step that does something and goes on.
template <typename Action>
Script::Step Do(Action action) {
  return [action] {
    action();
    return true;
  };
}

void Click(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

void Key(UINT key) { PostMessageW(GetFocus(), WM_KEYDOWN, key, 0); }

class PlanDialogWiring : public ::testing::Test {
 protected:
  void SetUp() override {
    model_.view = HandWrittenView();
    // Hidden, as the program's own owner of the dialog is: the dialog is the one window the
    // desktop can give the focus to.
    owner_.Reset(CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW, 40, 40, 320, 200,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
    ASSERT_NE(owner_.Get(), nullptr);
  }

  void TearDown() override {
    // A WM_QUIT left by a test must not reach the next one.
    MSG message;
    PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
  }

  // Runs the dialog as the program's loop runs it: `shown` looks at it once it is up, then
  // the script plays until the dialog is closed.
  void Run(Script& script, const std::function<void(win32::PlanDialog&)>& shown = {}) {
    win32::PlanDialog dialog(owner_.Get(), model_);
    ASSERT_TRUE(dialog.Create());
    dialog.Show();
    dialog_ = dialog.Handle();
    for (int id : {ids::kStartDay, ids::kFee, ids::kIncludedMb, ids::kBudget}) {
      fields_.push_back(dialog.Control(id));
    }
    if (shown) shown(dialog);
    script.Start(dialog_);
    MSG message{};
    while (dialog.IsOpen() && GetMessageW(&message, nullptr, 0, 0) > 0) {
      if (dialog.PreTranslate(message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    EXPECT_TRUE(script.Finished());
    EXPECT_FALSE(IsWindow(dialog_));
    EXPECT_TRUE(IsWindowEnabled(owner_.Get()));
  }

  void Type(const std::vector<std::wstring>& texts) {
    for (std::size_t field = 0; field < texts.size(); ++field) {
      SetWindowTextW(fields_[field], texts[field].c_str());
    }
  }

  std::vector<std::wstring> FieldTexts() const {
    std::vector<std::wstring> texts;
    for (HWND field : fields_) texts.push_back(Text(field));
    return texts;
  }

  HWND Control(int id) const { return GetDlgItem(dialog_, id); }

  FakePlanModel model_;
  win32::ScopedWindow owner_;
  HWND dialog_ = nullptr;
  std::vector<HWND> fields_;
};

TEST_F(PlanDialogWiring, ShowsTheViewAndLeavesItsOwnerEnabled) {
  Script script({Do([this] { Click(Control(IDCANCEL)); })});
  Run(script, [this](win32::PlanDialog& dialog) {
    HWND hwnd = dialog.Handle();
    EXPECT_EQ(Text(hwnd), L"Тариф и расходы");
    EXPECT_EQ(GetWindow(hwnd, GW_OWNER), owner_.Get());
    // Not modal: the rest of the program stays in reach.
    EXPECT_TRUE(IsWindowEnabled(owner_.Get()));
    // Nothing to say about the ledger: no notice.
    EXPECT_FALSE(IsWindowVisible(dialog.Control(ids::kLedgerNotice)));
    EXPECT_TRUE(IsWindowVisible(hwnd));
    // 520 x 728 pixels at 96 dpi.
    RECT client{};
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, 520);
    EXPECT_EQ(client.bottom, 728);

    // Each field with its label just before it, the first one with the focus.
    EXPECT_EQ(FieldTexts(), (std::vector<std::wstring>{L"15", L"350,5", L"2048", L"600"}));
    const std::vector<std::wstring> labels{L"День начала периода:", L"Абонентская плата (руб):",
                                           L"Включено в плату (Мб):", L"Бюджет на период (руб):"};
    for (std::size_t field = 0; field < fields_.size(); ++field) {
      EXPECT_EQ(Text(GetWindow(fields_[field], GW_HWNDPREV)), labels[field]);
      EXPECT_TRUE(Style(fields_[field]) & WS_TABSTOP);
    }
    EXPECT_EQ(GetFocus(), fields_[0]);

    EXPECT_EQ(Text(Control(ids::kPeriod)), L"Период: 15.11.2026 - 14.12.2026");
    const std::vector<std::pair<std::wstring, std::wstring>> figures{
        {L"Интерфейс:", L"Ethernet adapter"},
        {L"Принято:", L"150 Мб."},
        {L"Отправлено:", L"12 Мб."},
        {L"Стоимость за период:", L"350,5 руб."},
        {L"Осталось включённого трафика:", L"1886 Мб."},
        {L"Осталось бюджета:", L"249,5 руб."}};
    for (std::size_t row = 0; row < figures.size(); ++row) {
      const int id = ids::kFirstFigure + 2 * static_cast<int>(row);
      EXPECT_EQ(Text(Control(id)), figures[row].first);
      EXPECT_EQ(Text(Control(id + 1)), figures[row].second);
    }
    EXPECT_EQ(Control(ids::kFirstFigure + 12), nullptr);

    EXPECT_EQ(Text(Control(ids::kDaysTitle)), L"По дням");
    HWND days = Control(ids::kDays);
    ASSERT_EQ(Columns(days), 4);
    EXPECT_EQ(Header(days, 0), L"Дата");
    EXPECT_EQ(Header(days, 1), L"Принято");
    EXPECT_EQ(Header(days, 2), L"Отправлено");
    EXPECT_EQ(Header(days, 3), L"Стоимость");
    ASSERT_EQ(Rows(days), 2);
    EXPECT_EQ(Cell(days, 0, 0), L"15.11.2026");
    EXPECT_EQ(Cell(days, 0, 1), L"100 Мб.");
    EXPECT_EQ(Cell(days, 0, 2), L"8 Мб.");
    EXPECT_EQ(Cell(days, 0, 3), L"350,5 руб.");
    EXPECT_EQ(Cell(days, 1, 0), L"16.11.2026");
    EXPECT_EQ(Cell(days, 1, 3), L"0 руб.");

    EXPECT_EQ(Text(Control(ids::kPeriodsTitle)), L"Последние периоды");
    HWND periods = Control(ids::kPeriods);
    ASSERT_EQ(Columns(periods), 4);
    EXPECT_EQ(Header(periods, 0), L"Период");
    EXPECT_EQ(Header(periods, 3), L"Стоимость");
    ASSERT_EQ(Rows(periods), 1);
    EXPECT_EQ(Cell(periods, 0, 0), L"15.10.2026 - 14.11.2026");
    EXPECT_EQ(Cell(periods, 0, 1), L"2100 Мб.");
    EXPECT_EQ(Cell(periods, 0, 2), L"90 Мб.");
    EXPECT_EQ(Cell(periods, 0, 3), L"453,6 руб.");

    // Report lists the user reads and never edits or sorts.
    for (HWND list : {days, periods}) {
      wchar_t list_class[64] = {};
      GetClassNameW(list, list_class, 64);
      EXPECT_EQ(std::wstring(list_class), WC_LISTVIEWW);
      const DWORD style = Style(list);
      EXPECT_EQ(style & LVS_TYPEMASK, static_cast<DWORD>(LVS_REPORT));
      EXPECT_TRUE(style & LVS_SINGLESEL);
      EXPECT_TRUE(style & LVS_NOSORTHEADER);
      EXPECT_FALSE(style & LVS_EDITLABELS);
    }

    EXPECT_EQ(Text(Control(ids::kOpenFolder)), L"Открыть папку журнала");
    EXPECT_EQ(Text(Control(IDOK)), L"OK");
    EXPECT_EQ(Text(Control(IDCANCEL)), L"Отмена");
    EXPECT_EQ(Style(Control(IDOK)) & BS_TYPEMASK, static_cast<DWORD>(BS_DEFPUSHBUTTON));
    EXPECT_EQ(Style(Control(IDCANCEL)) & BS_TYPEMASK, static_cast<DWORD>(BS_PUSHBUTTON));
  });
  EXPECT_TRUE(model_.applied.empty());
  EXPECT_EQ(model_.folders_opened, 0);
}

TEST_F(PlanDialogWiring, OkHandsTheEditedFieldsToTheModelAndCloses) {
  Script script({Do([this] {
    Type({L"1", L"199,99", L"пятьсот", L"0"});
    Click(Control(IDOK));
  })});
  Run(script);
  const std::vector<PlanFields> expected{{"1", "199,99", "пятьсот", "0"}};
  EXPECT_EQ(model_.applied, expected);
}

TEST_F(PlanDialogWiring, EnterInAFieldIsOk) {
  Script script({Do([this] {
    Type({L"7", L"100", L"0", L"250,5"});
    SetFocus(fields_[3]);
    Key(VK_RETURN);
  })});
  Run(script);
  const std::vector<PlanFields> expected{{"7", "100", "0", "250,5"}};
  EXPECT_EQ(model_.applied, expected);
}

TEST_F(PlanDialogWiring, ARefusedPlanKeepsTheDialogWithTheUsersText) {
  model_.refusal = "День начала периода - число от 1 до 31.";
  std::vector<std::wstring> box_texts;
  HWND box_owner = nullptr;
  bool dialog_enabled_under_box = true;
  std::vector<std::wstring> texts_after;
  HWND focus_after = nullptr;
  Script script({
      Do([this] {
        Type({L"32", L"350,5", L"триста", L"600"});
        SetFocus(fields_[2]);
        Click(Control(IDOK));
      }),
      [&] {
        HWND box = MessageBoxWindow();
        if (box == nullptr) return false;
        box_texts = ChildTexts(box);
        box_owner = GetWindow(box, GW_OWNER);
        dialog_enabled_under_box = IsWindowEnabled(dialog_) != FALSE;
        SendMessageW(box, WM_COMMAND, IDOK, 0);
        return true;
      },
      [&] {
        if (MessageBoxWindow() != nullptr) return false;
        texts_after = FieldTexts();
        focus_after = GetFocus();
        Click(Control(IDCANCEL));
        return true;
      },
  });
  Run(script);

  const std::vector<PlanFields> expected{{"32", "350,5", "триста", "600"}};
  EXPECT_EQ(model_.applied, expected);  // once: Cancel applied nothing more
  EXPECT_NE(
      std::find(box_texts.begin(), box_texts.end(), L"День начала периода - число от 1 до 31."),
      box_texts.end());
  EXPECT_EQ(box_owner, dialog_);
  EXPECT_FALSE(dialog_enabled_under_box);
  EXPECT_EQ(texts_after, (std::vector<std::wstring>{L"32", L"350,5", L"триста", L"600"}));
  EXPECT_EQ(focus_after, fields_[0]);
}

TEST_F(PlanDialogWiring, CancelEscAndTheCloseButtonApplyNothing) {
  const std::vector<std::pair<const char*, std::function<void()>>> ways{
      {"Cancel", [this] { Click(Control(IDCANCEL)); }},
      {"Esc", [] { Key(VK_ESCAPE); }},
      {"close button", [this] { PostMessageW(dialog_, WM_CLOSE, 0, 0); }},
  };
  for (const auto& [name, close] : ways) {
    SCOPED_TRACE(name);
    fields_.clear();
    Script script({Do([this, close = close] {
      Type({L"3", L"1", L"2", L"3"});
      close();
    })});
    Run(script);
    EXPECT_TRUE(model_.applied.empty());
  }
}

TEST_F(PlanDialogWiring, TheFolderButtonOpensTheLedgersFolderAndTheDialogStays) {
  bool open_after = false;
  Script script({
      Do([this] { Click(Control(ids::kOpenFolder)); }),
      [&] {
        if (model_.folders_opened == 0) return false;
        open_after = IsWindow(dialog_) && IsWindowVisible(dialog_);
        Click(Control(IDCANCEL));
        return true;
      },
  });
  Run(script);
  EXPECT_EQ(model_.folders_opened, 1);
  EXPECT_TRUE(open_after);
  EXPECT_TRUE(model_.applied.empty());
}

TEST_F(PlanDialogWiring, TabWalksTheFieldsThenTheButtonsThenTheLists) {
  std::vector<int> focus;  // the focused control's id, at the start and after each Tab
  std::vector<Script::Step> steps;
  for (int press = 0; press <= 9; ++press) {
    steps.push_back(Do([&focus, press] {
      focus.push_back(GetDlgCtrlID(GetFocus()));
      if (press < 9) Key(VK_TAB);
    }));
  }
  steps.push_back(Do([this] { Click(Control(IDCANCEL)); }));
  Script script(std::move(steps));
  Run(script);

  // Nine presses: the whole round and back to the first field.
  const std::vector<int> expected{ids::kStartDay,   ids::kFee,     ids::kIncludedMb, ids::kBudget,
                                  ids::kOpenFolder, IDOK,          IDCANCEL,         ids::kDays,
                                  ids::kPeriods,    ids::kStartDay};
  EXPECT_EQ(focus, expected);
  EXPECT_TRUE(model_.applied.empty());
}

// The model's view moves on (a day's traffic, a new row, a figure that appears, a notice): a
// refresh shows it all and leaves the user's half-typed fields and selected row alone.
TEST_F(PlanDialogWiring, ARefreshShowsTheNewViewButNotOverTheUsersFields) {
  win32::PlanDialog* shown_dialog = nullptr;
  std::vector<std::wstring> fields_after;
  std::vector<std::pair<std::wstring, std::wstring>> figures_after;
  std::wstring period_after;
  std::vector<std::wstring> days_after;
  int selected_after = -1;
  bool notice_shown = false;
  std::wstring notice_text;
  LONG days_top_before = 0;
  LONG days_top_with_notice = 0;
  bool notice_hidden_again = false;
  const auto days_top = [this] {
    RECT box{};
    GetWindowRect(Control(ids::kDays), &box);
    return box.top;
  };
  Script script({
      Do([&] {
        Type({L"15", L"999"});
        HWND days = Control(ids::kDays);
        LVITEMW select{};
        select.stateMask = LVIS_SELECTED;
        select.state = LVIS_SELECTED;
        SendMessageW(days, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&select));
        days_top_before = days_top();

        model_.view.fields = {"1", "1", "1", "1"};
        model_.view.period = "Период: 15.12.2026 - 14.01.2027";
        model_.view.figures.push_back({"Прогноз до конца периода:", "420 руб."});
        model_.view.figures[1].second = "151 Мб.";
        model_.view.days.rows[1] = {"16.11.2026", "51 Мб.", "4 Мб.", "0 руб."};
        model_.view.days.rows.push_back({"17.11.2026", "1 Мб.", "0 байт.", "0 руб."});
        model_.view.ledger_notice = "Журнал не записывается: нет места на диске.";
        shown_dialog->Refresh();

        fields_after = FieldTexts();
        period_after = Text(Control(ids::kPeriod));
        for (int row = 0; row < 7; ++row) {
          figures_after.emplace_back(Text(Control(ids::kFirstFigure + 2 * row)),
                                     Text(Control(ids::kFirstFigure + 2 * row + 1)));
        }
        for (int row = 0; row < Rows(days); ++row) days_after.push_back(Cell(days, row, 1));
        selected_after = static_cast<int>(
            SendMessageW(days, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
        notice_shown = IsWindowVisible(Control(ids::kLedgerNotice)) != FALSE;
        notice_text = Text(Control(ids::kLedgerNotice));
        days_top_with_notice = days_top();

        model_.view.ledger_notice.clear();
        shown_dialog->Refresh();
        notice_hidden_again = !IsWindowVisible(Control(ids::kLedgerNotice));
        Click(Control(IDCANCEL));
      }),
  });
  Run(script, [&](win32::PlanDialog& dialog) { shown_dialog = &dialog; });

  EXPECT_EQ(fields_after, (std::vector<std::wstring>{L"15", L"999", L"2048", L"600"}));
  EXPECT_EQ(period_after, L"Период: 15.12.2026 - 14.01.2027");
  const std::vector<std::pair<std::wstring, std::wstring>> figures{
      {L"Интерфейс:", L"Ethernet adapter"},
      {L"Принято:", L"151 Мб."},
      {L"Отправлено:", L"12 Мб."},
      {L"Стоимость за период:", L"350,5 руб."},
      {L"Осталось включённого трафика:", L"1886 Мб."},
      {L"Осталось бюджета:", L"249,5 руб."},
      {L"Прогноз до конца периода:", L"420 руб."}};
  EXPECT_EQ(figures_after, figures);
  EXPECT_EQ(days_after, (std::vector<std::wstring>{L"100 Мб.", L"51 Мб.", L"1 Мб."}));
  EXPECT_EQ(selected_after, 1);
  EXPECT_TRUE(notice_shown);
  EXPECT_EQ(notice_text, L"Журнал не записывается: нет места на диске.");
  // The notice and the seventh figure push the tables down.
  EXPECT_GT(days_top_with_notice, days_top_before);
  EXPECT_TRUE(notice_hidden_again);
  EXPECT_TRUE(model_.applied.empty());
}

// The dialog reads the model again by itself, once a second.
TEST_F(PlanDialogWiring, TheDialogRefreshesItself) {
  Script script({
      Do([this] { model_.view.figures[1].second = "160 Мб."; }),
      [this] { return Text(Control(ids::kFirstFigure + 3)) == L"160 Мб."; },
      Do([this] { Click(Control(IDCANCEL)); }),
  });
  Run(script);
}

// The chart's pixels, as it draws itself into a device context of ours (WM_PRINTCLIENT): a
// 32-bit top-down bitmap of its client area, blue, green, red and a spare byte a pixel.
class ChartPicture {
 public:
  explicit ChartPicture(HWND chart) {
    RECT client{};
    GetClientRect(chart, &client);
    width_ = client.right;
    height_ = client.bottom;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -height_;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const win32::ScopedGdiObject<HBITMAP> bitmap(
        CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    HDC dc = CreateCompatibleDC(nullptr);
    if (bitmap && dc != nullptr) {
      HGDIOBJ previous = SelectObject(dc, bitmap.Get());
      SendMessageW(chart, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
      GdiFlush();
      const auto* pixels = static_cast<const std::uint32_t*>(bits);
      pixels_.assign(pixels, pixels + static_cast<std::size_t>(width_) * height_);
      SelectObject(dc, previous);
    }
    if (dc != nullptr) DeleteDC(dc);
  }

  int Width() const { return width_; }
  int Height() const { return height_; }
  // A point of the chart's coordinates (dialog units, two pixels each at 96 dpi).
  COLORREF At(double x, double y) const {
    const int px = static_cast<int>(x * width_ / kChartWidth);
    const int py = static_cast<int>(y * height_ / kChartHeight);
    if (px < 0 || py < 0 || px >= width_ || py >= height_ || pixels_.empty()) return CLR_INVALID;
    const std::uint32_t pixel = pixels_[static_cast<std::size_t>(py) * width_ + px];
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
  }
  // Whether the ink is anywhere within two pixels of the point.
  bool Near(double x, double y, ChartInk ink) const {
    for (double dx = -1.0; dx <= 1.0; dx += 0.5) {
      for (double dy = -1.0; dy <= 1.0; dy += 0.5) {
        if (At(x + dx, y + dy) == Colour(ink)) return true;
      }
    }
    return false;
  }
  static COLORREF Colour(ChartInk ink) {
    const layout::Rgb rgb = InkColour(ink, win32::SystemChartPalette());
    return RGB(rgb.r, rgb.g, rgb.b);
  }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

// The chart drawn for the ledger of tests/support/chart_ledger.h. Worked out from the figures:
// 2010 MB so far over 20 of 31 days project 1105.5 MB more at a rouble each, 2391.5 roubles:
// the period's axis to 3000 with the budget of 1000 a third of the way up; the days' axis to
// 150 MB (the 14th's, the busiest). A bar stands in the middle 70 % of its day's slot of the
// days' plot, from its bottom up: 120 MB on each of the 1st to the 8th, within the allowance,
// solid; as many megabytes as roubles after, hatched.
TEST_F(PlanDialogWiring, TheChartDrawsEveryDayWithTraffic) {
  model_.view = MakePlanDialogView(testing::ChartLedger(), "eth0", testing::kChartPlan,
                                   testing::kChartToday, 1.0, 1.0, Locale::Russian());
  const ChartBox plot = model_.view.chart.day_plot;
  const ChartBox cost = model_.view.chart.plot;
  Script script({Do([this] { Click(Control(IDCANCEL)); })});
  Run(script, [&](win32::PlanDialog& dialog) {
    HWND chart = dialog.Control(ids::kChart);
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(IsWindowVisible(chart));
    // Between the figures and the days' table, the layout's 248 x 80 units at 96 dpi.
    RECT box{};
    GetWindowRect(chart, &box);
    RECT days{};
    GetWindowRect(dialog.Control(ids::kDays), &days);
    EXPECT_LE(box.bottom, days.top);
    const ChartPicture picture(chart);
    ASSERT_EQ(picture.Width(), 496);
    ASSERT_EQ(picture.Height(), 160);

    const double slot = plot.width / 31.0;
    const COLORREF received = ChartPicture::Colour(ChartInk::kReceived);
    for (int day = 1; day <= 31; ++day) {
      SCOPED_TRACE("December " + std::to_string(day));
      double mb = day <= 8 ? 120.0 : (day == 9 ? 100.0 : 0.0);
      for (const auto& [paid_day, roubles] : testing::ChartPaidDays()) {
        if (paid_day == day && day != 9) mb = roubles;
      }
      const double x = plot.left + (day - 0.5) * slot;
      if (mb == 0.0) {
        EXPECT_FALSE(picture.Near(x, plot.Bottom() - 2.0, ChartInk::kReceived));
        continue;
      }
      const double height = mb / 150.0 * plot.height;
      EXPECT_TRUE(picture.Near(x, plot.Bottom() - height / 2.0, ChartInk::kReceived));
      if (day <= 8) {
        EXPECT_EQ(picture.At(x, plot.Bottom() - height / 2.0), received);
        EXPECT_EQ(picture.At(x, plot.Bottom() - height + 1.0), received);
        EXPECT_NE(picture.At(x, plot.Bottom() - height - 2.0), received);
        EXPECT_NE(picture.At(plot.left + day * slot, plot.Bottom() - 2.0), received);
      }
    }
    // The budget's line a third of the way up the cost's plot, over the days to come.
    EXPECT_TRUE(picture.Near(cost.left + 25.5 * slot, cost.Bottom() - cost.height / 3.0,
                             ChartInk::kBudget));

    // The tooltip over the chart says its figures.
    HWND tooltip = dialog.ChartTooltip();
    ASSERT_NE(tooltip, nullptr);
    wchar_t text[512] = {};
    TOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = dialog.Handle();
    tool.uId = reinterpret_cast<UINT_PTR>(chart);
    tool.lpszText = text;
    SendMessageW(tooltip, TTM_GETTEXTW, 512, reinterpret_cast<LPARAM>(&tool));
    EXPECT_EQ(std::wstring(text),
              L"Расходы за период 01.12.2026 - 31.12.2026: 1\u00A0286,00 руб. из бюджета "
              L"1\u00A0000,00 руб., бюджет превышен на 286,00 руб.; прогноз до конца периода: "
              L"2\u00A0391,50 руб.; включённый трафик исчерпан 09.12.2026; день 20 из 31; больше "
              L"всего за день: 150,00 руб. (14.12.2026).");
    // The mouse over the 9th's bar: the tip says that day; over the 12th, the chart's again.
    const auto point_at = [&](double x, double y) {
      const POINT at{static_cast<LONG>(x * 2.0), static_cast<LONG>(y * 2.0)};
      SendMessageW(chart, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
      text[0] = L'\0';
      SendMessageW(tooltip, TTM_GETTEXTW, 512, reinterpret_cast<LPARAM>(&tool));
      return std::wstring(text);
    };
    EXPECT_EQ(point_at(plot.left + 8.5 * slot, plot.Bottom() - 2.0),
              L"09.12.2026: получено 100 Мб, отправлено 0,0 Мб, 36,00 руб.");
    EXPECT_EQ(point_at(plot.left + 11.5 * slot, plot.Bottom() - 2.0).rfind(L"Расходы за период", 0),
              0U);
  });
}

// At twice the pixels (a screen at 200 %) the chart draws the same bars at twice the
// coordinates, each edge on its pixel; and it leaves its background to its painting, so that a
// refresh does not flash it empty first.
TEST_F(PlanDialogWiring, TheChartScalesAndDoesNotEraseItsBackground) {
  model_.view = MakePlanDialogView(testing::ChartLedger(), "eth0", testing::kChartPlan,
                                   testing::kChartToday, 1.0, 1.0, Locale::Russian());
  const ChartBox plot = model_.view.chart.day_plot;
  const ChartBox cost = model_.view.chart.plot;
  Script script({Do([this] { Click(Control(IDCANCEL)); })});
  Run(script, [&](win32::PlanDialog& dialog) {
    HWND chart = dialog.Control(ids::kChart);
    ASSERT_NE(chart, nullptr);
    EXPECT_NE(SendMessageW(chart, WM_ERASEBKGND, 0, 0), 0);
    MoveWindow(chart, 0, 0, 2 * 496, 2 * 160, FALSE);
    const ChartPicture picture(chart);
    ASSERT_EQ(picture.Width(), 992);
    const double slot = plot.width / 31.0;
    const double pixel = 248.0 / 992.0;  // a pixel in dialog units
    const COLORREF received = ChartPicture::Colour(ChartInk::kReceived);
    // The 3rd's bar (120 MB, solid): its left edge at 0.15 of its slot, its top 0.8 up.
    const double left = plot.left + (2.0 + 0.15) * slot;
    const double middle = plot.Bottom() - plot.height * 0.4;
    EXPECT_EQ(picture.At(left + 1.5 * pixel, middle), received);
    EXPECT_NE(picture.At(left - 1.5 * pixel, middle), received);
    const double top = plot.Bottom() - 0.8 * plot.height;
    const double x = plot.left + 2.5 * slot;
    EXPECT_EQ(picture.At(x, top + 1.5 * pixel), received);
    EXPECT_NE(picture.At(x, top - 1.5 * pixel), received);
    // The budget's line, 0.75 units thick: three pixels at four a unit.
    int budget_rows = 0;
    for (int row = 0; row < picture.Height(); ++row) {
      if (picture.At(cost.left + 25.5 * slot, (row + 0.5) * 80.0 / picture.Height()) ==
          ChartPicture::Colour(ChartInk::kBudget)) {
        ++budget_rows;
      }
    }
    EXPECT_EQ(budget_rows, 3);
  });
}

// The next day's traffic: a refresh draws its bar, and the tooltip says the new day.
TEST_F(PlanDialogWiring, TheChartFollowsTheFigures) {
  model_.view = MakePlanDialogView(testing::ChartLedger(), "eth0", testing::kChartPlan,
                                   testing::kChartToday, 1.0, 1.0, Locale::Russian());
  const ChartBox plot = model_.view.chart.day_plot;
  const double x = plot.left + 20.5 * plot.width / 31.0;  // the 21st's middle
  bool before = true;
  bool after = false;
  Script script(
      {Do([&] {
         HWND chart = Control(ids::kChart);
         before = ChartPicture(chart).Near(x, plot.Bottom() - 2.0, ChartInk::kReceived);
         LedgerContent ledger = testing::ChartLedger();
         ledger.days["eth0"][LocalDate{2026, 12, 21}] = {50 * 1048576ULL, 0, 50.0};
         model_.view = MakePlanDialogView(ledger, "eth0", testing::kChartPlan, {2026, 12, 21}, 1.0,
                                          1.0, Locale::Russian());
       }),
       [&] {
         // The dialog's own refresh, within a second or two.
         after =
             ChartPicture(Control(ids::kChart)).Near(x, plot.Bottom() - 2.0, ChartInk::kReceived);
         return after;
       },
       Do([this] { Click(Control(IDCANCEL)); })});
  Run(script);
  EXPECT_FALSE(before);
  EXPECT_TRUE(after);
}

}  // namespace
}  // namespace ombrisk
