// The plan's dialog on a real window under Wine, over a model faked with a view written out by
// hand: the dialog shows the view's texts, hands the user's fields to the model on OK and
// nothing on Cancel, keeps the user's text when the model refuses it, opens the ledger's
// folder, walks its controls with Tab, turns its pages by their tabs and with Ctrl+Tab, lays
// each page out inside the tab control at its smallest size and larger, sizes the tables'
// columns to their headers and cells, and shows the model's new view by itself. The tariff's
// page builds its drop-down lists and ticks and hands them back on OK; the operator's figure
// reaches the model, and through the real form the ledger, and is taken back. The networks'
// list has a tick a row, handed back on OK, and a tick reaches the real form's plan. Runs on a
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
#include "ledger/local_date.h"
#include "ledger/plan_figures.h"
#include "tests/support/chart_ledger.h"
#include "tests/wine/system_table_form.h"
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
  bool Correct(const CorrectionFields& fields, std::string& error) override {
    corrected.push_back(fields);
    if (refusal.empty()) return true;
    error = refusal;
    return false;
  }
  void TakeBackCorrection(std::size_t index) override { taken_back.push_back(index); }

  PlanDialogView view;
  std::string refusal;  // none: every plan and figure is taken
  std::vector<PlanFields> applied;
  int folders_opened = 0;
  std::vector<CorrectionFields> corrected;
  std::vector<std::size_t> taken_back;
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

// Holds Ctrl (and Shift) down as the thread's keyboard state says, for the keys posted next.
void Hold(bool control, bool shift) {
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[VK_CONTROL] = control ? 0x80 : 0;
  keys[VK_SHIFT] = shift ? 0x80 : 0;
  SetKeyboardState(keys);
}

// The user clicks a tab of the tab control.
void ClickTab(HWND tabs, int index) {
  RECT item{};
  SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
  PostMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(tabs, WM_LBUTTONUP, 0, at);
}

RECT ClientRectIn(HWND window, HWND parent) {
  RECT box{};
  GetWindowRect(window, &box);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&box), 2);
  return box;
}

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

bool Overlap(const RECT& a, const RECT& b) {
  RECT both{};
  return IntersectRect(&both, &a, &b) != FALSE;
}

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
  void Run(Script& script, const std::function<void(win32::PlanDialog&)>& shown = {},
           PlanDialogModel* model = nullptr) {
    win32::PlanDialog dialog(owner_.Get(), model != nullptr ? *model : model_);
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
    // 600 x 560 pixels at 96 dpi.
    RECT client{};
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, 600);
    EXPECT_EQ(client.bottom, 560);
    // Four pages under their tabs, the plan's shown: its fields, not the tables.
    HWND tabs = dialog.Control(ids::kPages);
    wchar_t tabs_class[64] = {};
    GetClassNameW(tabs, tabs_class, 64);
    EXPECT_EQ(std::wstring(tabs_class), WC_TABCONTROLW);
    ASSERT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 4);
    const std::vector<std::wstring> captions{L"План", L"Тариф", L"Период", L"Прошлые периоды"};
    for (int page = 0; page < 4; ++page) {
      wchar_t caption[64] = {};
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = caption;
      item.cchTextMax = 64;
      SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(page), reinterpret_cast<LPARAM>(&item));
      EXPECT_EQ(std::wstring(caption), captions[static_cast<std::size_t>(page)]);
    }
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(dialog.CurrentPage(), 0);
    EXPECT_TRUE(IsWindowVisible(fields_[0]));
    for (int id : {ids::kDays, ids::kPeriods, ids::kChart, ids::kPeriod, ids::kFirstFigure,
                   ids::kFirstBand, ids::kFeeRule, ids::kOperatorMb, ids::kCorrections}) {
      EXPECT_FALSE(IsWindowVisible(dialog.Control(id))) << id;
    }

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
    // Each header's text with a space after it, which keeps its last letter inside the header's
    // clip.
    EXPECT_EQ(Header(days, 0), L"Дата ");
    EXPECT_EQ(Header(days, 1), L"Принято ");
    EXPECT_EQ(Header(days, 2), L"Отправлено ");
    EXPECT_EQ(Header(days, 3), L"Стоимость ");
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
    EXPECT_EQ(Header(periods, 0), L"Период ");
    EXPECT_EQ(Header(periods, 3), L"Стоимость ");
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

// Over the system's own table the dialog names the interface as the system's lists do (Wine
// describes a host interface by the host's name for it), never by its device path.
TEST_F(PlanDialogWiring, NamesTheInterfaceAsTheSystemsListsDo) {
  testing::SystemTableForm system;
  const testing::Loopback loopback = testing::FindLoopback(system.table);
  ASSERT_GE(loopback.entry, 0) << "no loopback in the system's table";
  ASSERT_EQ(loopback.name.rfind("\\DEVICE\\TCPIP_{", 0), 0u) << loopback.name;
  system.Start(loopback.entry, loopback.name);
  model_.view = system.DialogView();
  Script script({Do([this] { Click(Control(IDCANCEL)); })});
  Run(script, [this](win32::PlanDialog&) {
    EXPECT_EQ(Text(Control(ids::kFirstFigure)), L"Интерфейс:");
    EXPECT_EQ(Text(Control(ids::kFirstFigure + 1)), L"lo");
  });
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
  // On the period's page: from its table to the buttons and the tabs.
  steps.push_back(Do([this] { ClickTab(Control(ids::kPages), 2); }));
  steps.push_back([this] { return IsWindowVisible(Control(ids::kDays)) != FALSE; });
  steps.push_back(Do([this] { SetFocus(Control(ids::kDays)); }));
  for (int press = 0; press <= 6; ++press) {
    steps.push_back(Do([&focus, press] {
      focus.push_back(GetDlgCtrlID(GetFocus()));
      if (press < 6) Key(VK_TAB);
    }));
  }
  steps.push_back(Do([this] { Click(Control(IDCANCEL)); }));
  Script script(std::move(steps));
  Run(script);

  // Nine presses: the whole round and back to the first field; then six on the period's page,
  // from the days to the corrections, the buttons, the tabs and the page's first box.
  const std::vector<int> expected{ids::kStartDay,
                                  ids::kFee,
                                  ids::kIncludedMb,
                                  ids::kBudget,
                                  ids::kNetworks,
                                  ids::kOpenFolder,
                                  IDOK,
                                  IDCANCEL,
                                  ids::kPages,
                                  ids::kStartDay,
                                  ids::kDays,
                                  ids::kCorrections,
                                  ids::kOpenFolder,
                                  IDOK,
                                  IDCANCEL,
                                  ids::kPages,
                                  ids::kOperatorMb};
  EXPECT_EQ(focus, expected);
  EXPECT_TRUE(model_.applied.empty());
}

// A click on a tab shows its page; Ctrl+Tab turns to the next page and Ctrl+Shift+Tab to the one
// before, round at either end, the focus following onto the new page when it was on the page
// left and staying on a button. Only the page's own controls are shown, the buttons always.
TEST_F(PlanDialogWiring, ThePagesTurnByTheirTabsAndCtrlTab) {
  win32::PlanDialog* shown_dialog = nullptr;
  std::vector<std::pair<int, int>> seen;  // the page and the focused control's id
  std::vector<std::vector<bool>> visible;
  const std::vector<int> probes{ids::kStartDay,  ids::kFirstBand, ids::kPeriod,  ids::kFirstFigure,
                                ids::kChart,     ids::kDays,      ids::kPeriods, IDOK,
                                ids::kOpenFolder};
  const auto note = [&] {
    seen.emplace_back(shown_dialog->CurrentPage(), GetDlgCtrlID(GetFocus()));
    std::vector<bool> row;
    for (int id : probes) row.push_back(IsWindowVisible(Control(id)) != FALSE);
    visible.push_back(row);
  };
  const auto on_page = [&](int page) {
    return [&, page] { return shown_dialog->CurrentPage() == page; };
  };
  const auto turn = [&](bool back) {
    return Do([&, back] {
      note();
      Hold(true, back);
      Key(VK_TAB);
    });
  };
  Script script({
      Do([&] { ClickTab(Control(ids::kPages), 3); }),
      on_page(3),
      Do([&] {
        note();
        SetFocus(Control(ids::kPeriods));
        Hold(true, false);
        Key(VK_TAB);
      }),
      on_page(0),
      turn(false),
      on_page(1),
      turn(false),
      on_page(2),
      turn(true),
      on_page(1),
      Do([&] {
        note();
        SetFocus(Control(IDOK));
        Key(VK_TAB);
      }),
      on_page(0),
      Do([&] {
        note();
        Hold(false, false);
        Click(Control(IDCANCEL));
      }),
  });
  Run(script, [&](win32::PlanDialog& dialog) { shown_dialog = &dialog; });
  Hold(false, false);
  const std::vector<std::pair<int, int>> expected{{3, ids::kPages},     {0, ids::kStartDay},
                                                  {1, ids::kFirstBand}, {2, ids::kOperatorMb},
                                                  {1, ids::kFirstBand}, {0, IDOK}};
  EXPECT_EQ(seen, expected);
  //                                start  band   period figure chart  days   periods OK    folder
  const std::vector<std::vector<bool>> expected_visible{
      {false, false, false, false, false, false, true, true, true},
      {true, false, false, false, false, false, false, true, true},
      {false, true, false, false, false, false, false, true, true},
      {false, false, true, true, true, true, false, true, true},
      {false, true, false, false, false, false, false, true, true},
      {true, false, false, false, false, false, false, true, true},
  };
  EXPECT_EQ(visible, expected_visible);
  EXPECT_TRUE(model_.applied.empty());
}

// Each page's shown controls inside the area the tab control leaves and none over another, the
// tab control and the buttons inside the dialog and apart, at the smallest size and drawn
// larger by the user, where the tables take the room; smaller than the smallest, it stays.
TEST_F(PlanDialogWiring, ThePagesFitAtTheSmallestSizeAndGrow) {
  model_.view.ledger_notice = "Журнал не записывается: нет места на диске.";
  model_.view.figures.push_back({"Прогноз до конца периода:", "420 руб."});
  win32::PlanDialog* shown_dialog = nullptr;
  std::vector<std::string> faults;
  std::vector<int> days_heights;
  std::vector<int> periods_heights;
  std::vector<SIZE> frames;
  const auto check = [&] {
    HWND dialog = shown_dialog->Handle();
    RECT client{};
    GetClientRect(dialog, &client);
    HWND tabs = Control(ids::kPages);
    const RECT tab_box = ClientRectIn(tabs, dialog);
    RECT area = tab_box;
    SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    if (!Inside(tab_box, client)) faults.push_back("the tab control is outside the dialog");
    for (int id : {ids::kOpenFolder, IDOK, IDCANCEL}) {
      const RECT button = ClientRectIn(Control(id), dialog);
      if (!Inside(button, client) || Overlap(button, tab_box) || !IsWindowVisible(Control(id))) {
        faults.push_back("button " + std::to_string(id) + " is not clear in the dialog");
      }
    }
    std::vector<std::pair<int, RECT>> shown;
    for (HWND child = GetWindow(tabs, GW_HWNDFIRST); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
      const int id = GetDlgCtrlID(child);
      if (child == tabs || id == IDOK || id == IDCANCEL || id == ids::kOpenFolder) continue;
      if (IsWindowVisible(child) == FALSE) continue;
      shown.emplace_back(id, ClientRectIn(child, dialog));
    }
    if (shown.size() < 2) faults.push_back("the page shows nothing");
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const std::string name = "control " + std::to_string(shown[i].first) + " on page " +
                               std::to_string(shown_dialog->CurrentPage());
      if (!Inside(shown[i].second, area)) faults.push_back(name + " is outside the page");
      for (std::size_t j = i + 1; j < shown.size(); ++j) {
        if (Overlap(shown[i].second, shown[j].second)) {
          faults.push_back(name + " overlaps " + std::to_string(shown[j].first));
        }
      }
    }
  };
  const auto heights = [&] {
    days_heights.push_back(ClientRectIn(Control(ids::kDays), shown_dialog->Handle()).bottom -
                           ClientRectIn(Control(ids::kDays), shown_dialog->Handle()).top);
    periods_heights.push_back(ClientRectIn(Control(ids::kPeriods), shown_dialog->Handle()).bottom -
                              ClientRectIn(Control(ids::kPeriods), shown_dialog->Handle()).top);
  };
  const auto frame = [&] {
    RECT box{};
    GetWindowRect(shown_dialog->Handle(), &box);
    frames.push_back({box.right - box.left, box.bottom - box.top});
  };
  const auto every_page = [&] {
    for (int page = 0; page < 4; ++page) {
      shown_dialog->TurnPage(page == 0 ? 0 : 1);
      check();
    }
    shown_dialog->TurnPage(1);  // back to the first
  };
  Script script({
      Do([&] {
        frame();
        every_page();
        heights();
        SetWindowPos(shown_dialog->Handle(), nullptr, 0, 0, frames[0].cx + 120, frames[0].cy + 200,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }),
      Do([&] {
        every_page();
        heights();
        SetWindowPos(shown_dialog->Handle(), nullptr, 0, 0, 300, 300,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }),
      Do([&] {
        frame();
        Click(Control(IDCANCEL));
      }),
  });
  Run(script, [&](win32::PlanDialog& dialog) { shown_dialog = &dialog; });
  EXPECT_EQ(faults, std::vector<std::string>{});
  ASSERT_EQ(days_heights.size(), 2U);
  EXPECT_GE(days_heights[1], days_heights[0] + 190);
  EXPECT_GE(periods_heights[1], periods_heights[0] + 190);
  ASSERT_EQ(frames.size(), 2U);
  EXPECT_GE(frames[1].cx, frames[0].cx);
  EXPECT_GE(frames[1].cy, frames[0].cy);
}

// The dark pixels of a window's drawing of itself (WM_PRINTCLIENT) in a rectangle of its
// client area, or of a text drawn whole in the window's font on white.
class Ink {
 public:
  Ink(int width, int height) : width_(width), height_(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    bitmap_.Reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits_, nullptr, 0));
    dc_ = CreateCompatibleDC(nullptr);
    previous_ = SelectObject(dc_, bitmap_.Get());
    RECT all{0, 0, width, height};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  Ink(const Ink&) = delete;
  Ink& operator=(const Ink&) = delete;
  ~Ink() {
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
  }
  HDC Dc() const { return dc_; }
  // The pixels darker than mid-grey in the rectangle.
  int Dark(const RECT& box) const {
    GdiFlush();
    const auto* pixels = static_cast<const std::uint32_t*>(bits_);
    int dark = 0;
    for (LONG y = std::max(0L, box.top); y < std::min<LONG>(height_, box.bottom); ++y) {
      for (LONG x = std::max(0L, box.left); x < std::min<LONG>(width_, box.right); ++x) {
        const std::uint32_t pixel = pixels[static_cast<std::size_t>(y) * width_ + x];
        if (((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) < 3 * 128) ++dark;
      }
    }
    return dark;
  }

 private:
  int width_;
  int height_;
  void* bits_ = nullptr;
  win32::ScopedGdiObject<HBITMAP> bitmap_;
  HDC dc_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

// Each header's text drawn whole: as many dark pixels in its item as the same text has drawn
// in the header's font with nothing to clip it ("Датɛ" and "Отправленс" are not).
TEST_F(PlanDialogWiring, TheHeadersDrawTheirTextsWhole) {
  std::vector<std::string> faults;
  Script script({Do([this] { Click(Control(IDCANCEL)); })});
  Run(script, [&](win32::PlanDialog& dialog) {
    for (int id : {ids::kDays, ids::kPeriods}) {
      HWND list = dialog.Control(id);
      auto* header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
      RECT client{};
      GetClientRect(header, &client);
      const Ink drawn(client.right, client.bottom);
      SendMessageW(header, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(drawn.Dc()), PRF_CLIENT);
      for (int column = 0; column < Columns(list); ++column) {
        RECT item{};
        SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(column),
                     reinterpret_cast<LPARAM>(&item));
        // The item's inside, clear of its edges and divider.
        RECT inside{item.left + 3, item.top + 1, item.right - 3, item.bottom - 1};
        std::wstring text = Header(list, column);
        const Ink whole(400, client.bottom);
        SelectObject(whole.Dc(), reinterpret_cast<HFONT>(SendMessageW(header, WM_GETFONT, 0, 0)));
        SetBkMode(whole.Dc(), TRANSPARENT);
        RECT free{20, 0, 380, client.bottom};
        DrawTextW(whole.Dc(), text.c_str(), -1, &free,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
        const int expected = whole.Dark({0, 0, 400, client.bottom});
        const int seen = drawn.Dark(inside);
        if (seen < expected) {
          faults.push_back("list " + std::to_string(id) + " column " + std::to_string(column) +
                           ": " + std::to_string(seen) + " of " + std::to_string(expected) +
                           " dark pixels");
        }
      }
    }
  });
  EXPECT_EQ(faults, std::vector<std::string>{});
}

// The labels on a page paint their background as the page's body is painted (white under the
// visual styles, where the dialog's face colour would stand out as a grey box on it): the
// label's right end, past its text, is the colour of the body beside the controls.
TEST_F(PlanDialogWiring, TheLabelsStandOnThePagesBody) {
  std::vector<std::string> faults;
  Script script({Do([this] { Click(Control(IDCANCEL)); })});
  Run(script, [&](win32::PlanDialog& dialog) {
    HWND hwnd = dialog.Handle();
    HWND tabs = dialog.Control(ids::kPages);
    const auto pixel = [hwnd](HWND window, int x, int y) {
      POINT at{x, y};
      MapWindowPoints(window, hwnd, &at, 1);
      HDC dc = GetDC(hwnd);
      const COLORREF colour = GetPixel(dc, at.x, at.y);
      ReleaseDC(hwnd, dc);
      return colour;
    };
    for (int page = 0; page < 2; ++page) {
      if (page == 1) dialog.TurnPage(1);
      RedrawWindow(hwnd, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      RECT area{};
      GetClientRect(tabs, &area);
      SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
      // The body at the page's bottom left, where no control stands.
      const COLORREF body = pixel(tabs, area.left + 4, area.bottom - 4);
      const std::vector<HWND> labels =
          page == 0 ? std::vector<HWND>{GetWindow(fields_[0], GW_HWNDPREV),
                                        GetWindow(fields_[3], GW_HWNDPREV)}
                    : std::vector<HWND>{
                          dialog.Control(ids::kPeriod), dialog.Control(ids::kFirstFigure),
                          dialog.Control(ids::kFirstFigure + 1), dialog.Control(ids::kDaysTitle)};
      for (HWND label : labels) {
        RECT box{};
        GetClientRect(label, &box);
        const COLORREF behind = pixel(label, box.right - 2, box.bottom / 2);
        if (behind != body) {
          faults.push_back("control " + std::to_string(GetDlgCtrlID(label)) + " on page " +
                           std::to_string(page) + ": " + std::to_string(behind) + " on a body of " +
                           std::to_string(body));
        }
      }
    }
  });
  EXPECT_EQ(faults, std::vector<std::string>{});
}

// Each column at least as wide as its header's text in the header's font with the header's
// margins (three edges a side) and as its widest cell's text in the list's font with room
// around it: no header or cell is cut, "Отправлено" and the dates whole.
TEST_F(PlanDialogWiring, TheColumnsFitTheirHeadersAndCells) {
  model_.view.days.rows.push_back(
      {"30.11.2026", "12\u00A0345,67 Мб.", "1\u00A0234,56 Мб.", "9\u00A0999\u00A0999,99 руб."});
  std::vector<std::string> faults;
  Script script({Do([this] { Click(Control(IDCANCEL)); })});
  Run(script, [&](win32::PlanDialog& dialog) {
    for (int id : {ids::kDays, ids::kPeriods}) {
      HWND list = dialog.Control(id);
      auto* header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
      HDC dc = GetDC(list);
      const auto width_of = [dc](HWND window, const std::wstring& text) {
        HGDIOBJ before =
            SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        SelectObject(dc, before);
        return static_cast<int>(size.cx);
      };
      for (int column = 0; column < Columns(list); ++column) {
        RECT item{};
        SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(column),
                     reinterpret_cast<LPARAM>(&item));
        const int width = item.right - item.left;
        const std::string where =
            "list " + std::to_string(id) + " column " + std::to_string(column);
        const int header_needs =
            width_of(header, Header(list, column)) + 2 * 3 * GetSystemMetrics(SM_CXEDGE);
        if (width < header_needs) {
          faults.push_back(where + ": " + std::to_string(width) + " for a header of " +
                           std::to_string(header_needs));
        }
        for (int row = 0; row < Rows(list); ++row) {
          const int cell_needs = width_of(list, Cell(list, row, column)) + 12;
          if (width < cell_needs) {
            faults.push_back(where + " row " + std::to_string(row) + ": " + std::to_string(width) +
                             " for a cell of " + std::to_string(cell_needs));
          }
        }
      }
      ReleaseDC(list, dc);
    }
  });
  EXPECT_EQ(faults, std::vector<std::string>{});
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
        shown_dialog->TurnPage(2);  // the period's page, where the notice and the days are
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
    dialog.TurnPage(2);  // the period's page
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
    dialog.TurnPage(2);  // the period's page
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

// The tariff's page: its lists are drop-down lists to pick from, holding their items at the
// view's choice; its ticks are check boxes; what the user types, picks and ticks there reaches
// the model with the plan's fields on OK.
TEST_F(PlanDialogWiring, TheTariffPageBuildsItsListsAndTicksAndHandsThemBack) {
  model_.view.fields.tariff.bands[0] = {"01:00", "08:00", "0", "0", false};
  model_.view.fields.tariff.after_package = 2;
  std::wstring class_of_list;
  Script script({
      Do([this] { ClickTab(Control(ids::kPages), 1); }),
      [this] { return IsWindowVisible(Control(ids::kFeeRule)) != FALSE; },
      Do([this] {
        SetWindowTextW(Control(ids::kFirstBand + 5 + 0), L"23:00");  // band 2's start
        SetWindowTextW(Control(ids::kFirstBand + 5 + 1), L"07:00");
        SetWindowTextW(Control(ids::kFirstBand + 5 + 2), L"0,5");
        SetWindowTextW(Control(ids::kFirstBand + 5 + 3), L"1");
        Click(Control(ids::kFirstBand + 5 + 4));  // band 2 outside the package
        SendMessageW(Control(ids::kFeeRule), CB_SETCURSEL, 1, 0);
        SetWindowTextW(Control(ids::kRoundingKb), L"100");
      }),
      Do([this] { Click(Control(IDOK)); }),
  });
  Run(script, [&](win32::PlanDialog& dialog) {
    HWND fee_rule = dialog.Control(ids::kFeeRule);
    wchar_t name[64] = {};
    GetClassNameW(fee_rule, name, 64);
    class_of_list = name;
    EXPECT_EQ(Style(fee_rule) & 3U, static_cast<DWORD>(CBS_DROPDOWNLIST));
    EXPECT_EQ(SendMessageW(fee_rule, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageW(fee_rule, CB_GETCURSEL, 0, 0), 0);
    wchar_t item[64] = {};
    SendMessageW(fee_rule, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(item));
    EXPECT_EQ(std::wstring(item), L"за каждый день");
    EXPECT_EQ(SendMessageW(dialog.Control(ids::kAfterPackage), CB_GETCURSEL, 0, 0), 2);
    HWND tick = dialog.Control(ids::kFirstBand + 4);
    EXPECT_EQ(Style(tick) & BS_TYPEMASK, static_cast<DWORD>(BS_AUTOCHECKBOX));
    EXPECT_EQ(Text(tick), L"из пакета");
    EXPECT_EQ(SendMessageW(tick, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageW(dialog.Control(ids::kFirstBand + 5 + 4), BM_GETCHECK, 0, 0),
              BST_CHECKED);
    EXPECT_EQ(Text(dialog.Control(ids::kFirstBand)), L"01:00");
    EXPECT_EQ(Text(GetWindow(dialog.Control(ids::kFirstBand), GW_HWNDPREV)), L"Часы 1:");
  });
  EXPECT_EQ(class_of_list, WC_COMBOBOXW);
  ASSERT_EQ(model_.applied.size(), 1U);
  PlanFields expected{"15", "350,5", "2048", "600"};
  expected.tariff.bands[0] = {"01:00", "08:00", "0", "0", false};
  expected.tariff.bands[1] = {"23:00", "07:00", "0,5", "1", false};
  expected.tariff.after_package = 2;
  expected.tariff.fee_rule = 1;
  expected.tariff.rounding_kb = "100";
  EXPECT_EQ(model_.applied[0], expected);
}

bool Ticked(HWND list, int row) {
  const auto state = static_cast<UINT>(
      SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK));
  return (state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2U);
}

// The user gives the list the focus on a row and presses the space bar: the row's box turns.
void SpaceOnRow(HWND list, int row) {
  SetFocus(list);
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  PostMessageW(list, WM_KEYDOWN, VK_SPACE, 0);
  PostMessageW(list, WM_KEYUP, VK_SPACE, 0);
}

// The networks on the plan's page: a list view with a check box a row, the view's rows and ticks
// in it; the user's ticks go back with OK, and the view read again does not undo them.
TEST_F(PlanDialogWiring, TheNetworksListHasATickARowAndHandsTheTicksBack) {
  model_.view.networks = {{"Сеть", "Тип", "Последний день"},
                          {{"Телефон", "лимитная", "13.12.2026"},
                           {"Дом", "безлимитная", "10.12.2026"},
                           {"office-uuid", "", ""}}};
  model_.view.fields.networks = {{"sim-uuid", false}, {"home-uuid", true}, {"office-uuid", true}};
  std::vector<bool> after_space;
  Script script({
      [this] { return IsWindowVisible(Control(ids::kNetworks)) != FALSE; },
      Do([this] { SpaceOnRow(Control(ids::kNetworks), 0); }),
      [this] { return Ticked(Control(ids::kNetworks), 0); },
      Do([&] {
        // A refresh keeps the user's ticks.
        model_.view.fields.networks[0].ticked = false;
        SendMessageW(dialog_, WM_TIMER, 1, 0);
        HWND list = Control(ids::kNetworks);
        for (int row = 0; row < Rows(list); ++row) after_space.push_back(Ticked(list, row));
        // The home unticked as a click on its box does.
        LVITEMW item{};
        item.stateMask = LVIS_STATEIMAGEMASK;
        item.state = INDEXTOSTATEIMAGEMASK(1U);
        SendMessageW(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&item));
        Click(Control(IDOK));
      }),
  });
  Run(script, [](win32::PlanDialog& dialog) {
    HWND list = dialog.Control(ids::kNetworks);
    wchar_t name[64] = {};
    GetClassNameW(list, name, 64);
    EXPECT_EQ(std::wstring(name), WC_LISTVIEWW);
    const auto extended =
        static_cast<DWORD>(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    EXPECT_NE(extended & LVS_EX_CHECKBOXES, 0U);
    ASSERT_EQ(Rows(list), 3);
    ASSERT_EQ(Columns(list), 3);
    EXPECT_EQ(Header(list, 2), L"Последний день ");
    EXPECT_EQ(Cell(list, 0, 0), L"Телефон");
    EXPECT_EQ(Cell(list, 1, 1), L"безлимитная");
    EXPECT_EQ(Cell(list, 1, 2), L"10.12.2026");
    EXPECT_EQ(Cell(list, 2, 0), L"office-uuid");
    EXPECT_FALSE(Ticked(list, 0));
    EXPECT_TRUE(Ticked(list, 1));
    EXPECT_TRUE(Ticked(list, 2));
    EXPECT_EQ(Text(dialog.Control(ids::kNetworksNote)),
              L"Без отметок: считается выбранный в окне интерфейс");
  });
  EXPECT_EQ(after_space, (std::vector<bool>{true, true, true}));
  ASSERT_EQ(model_.applied.size(), 1U);
  EXPECT_EQ(
      model_.applied[0].networks,
      (std::vector<NetworkTick>{{"sim-uuid", true}, {"home-uuid", false}, {"office-uuid", true}}));
}

// Over the real form: a network the settings kept as seen is listed, and ticked with the space
// bar and taken with OK it is the plan's, in the form and in the settings.
TEST_F(PlanDialogWiring, ANetworkTickedReachesTheFormsPlan) {
  testing::SystemTableForm system;
  const testing::Loopback loopback = testing::FindLoopback(system.table);
  ASSERT_GE(loopback.entry, 0) << "no loopback in the system's table";
  system.Store(settings::kPlanBudget, "100");
  system.Store(settings::kNetworksSeen, "sim-uuid;Phone;yes;2026-12-12");
  frmInterfaces& form = system.Start(loopback.entry, loopback.name);
  PlanDialogModel* model = nullptr;
  system.window.on_plan_dialog = [&model](PlanDialogModel& shown) { model = &shown; };
  form.mPopPlan_Click();
  ASSERT_NE(model, nullptr);
  int phone = -1;
  Script script({
      [this] { return IsWindowVisible(Control(ids::kNetworks)) != FALSE; },
      [&] {
        HWND list = Control(ids::kNetworks);
        for (int row = 0; row < Rows(list); ++row) {
          if (Cell(list, row, 0) == L"Phone") phone = row;
        }
        if (phone < 0) return false;
        SpaceOnRow(list, phone);
        return true;
      },
      [&] { return Ticked(Control(ids::kNetworks), phone); },
      Do([this] { Click(Control(IDOK)); }),
  });
  Run(script, {}, model);
  EXPECT_GE(phone, 0);
  EXPECT_EQ(form.CurrentPlan().networks, (std::vector<std::string>{"sim-uuid"}));
  EXPECT_EQ(system.settings.Read(settings::kPlanNetworks), "sim-uuid");
}

// The operator's figure typed and noted with "Учесть", then with Enter in its box (not OK):
// the model has both, the boxes are emptied, the list shows the new view's corrections; the
// selected one is taken back by its place in the ledger's list.
TEST_F(PlanDialogWiring, TheOperatorsFigureReachesTheModelAndIsTakenBack) {
  std::vector<std::vector<std::wstring>> listed;
  Script script({
      Do([this] { ClickTab(Control(ids::kPages), 2); }),
      [this] { return IsWindowVisible(Control(ids::kOperatorMb)) != FALSE; },
      Do([this] {
        SetWindowTextW(Control(ids::kOperatorMb), L"3512");
        SetWindowTextW(Control(ids::kOperatorRoubles), L"412,50");
        model_.view.corrections = {{"Дата", "Мб", "Руб."}, {{"16.11.2026", "+109", "+12,80"}}};
        model_.view.correction_indexes = {4};
        Click(Control(ids::kCorrect));
      }),
      [this] { return !model_.corrected.empty(); },
      Do([&] {
        HWND list = Control(ids::kCorrections);
        for (int row = 0; row < Rows(list); ++row) {
          listed.push_back({Cell(list, row, 0), Cell(list, row, 1), Cell(list, row, 2)});
        }
        listed.push_back({Text(Control(ids::kOperatorMb)), Text(Control(ids::kOperatorRoubles))});
        SetFocus(Control(ids::kOperatorRoubles));
        SetWindowTextW(Control(ids::kOperatorRoubles), L"400");
        Key(VK_RETURN);
      }),
      [this] { return model_.corrected.size() == 2; },
      Do([this] {
        LVITEMW item{};
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(Control(ids::kCorrections), LVM_SETITEMSTATE, 0,
                     reinterpret_cast<LPARAM>(&item));
        Click(Control(ids::kTakeBack));
      }),
      [this] { return !model_.taken_back.empty(); },
      Do([this] { Click(Control(IDCANCEL)); }),
  });
  Run(script);
  EXPECT_EQ(model_.corrected, (std::vector<CorrectionFields>{{"3512", "412,50"}, {"", "400"}}));
  EXPECT_EQ(listed, (std::vector<std::vector<std::wstring>>{{L"16.11.2026", L"+109", L"+12,80"},
                                                            {L"", L""}}));
  EXPECT_EQ(model_.taken_back, (std::vector<std::size_t>{4}));
  EXPECT_TRUE(model_.applied.empty());
}

// Over the real form and its ledger: the operator's 100 MB typed in the Windows dialog is a
// correction in the form's ledger, dated today, the difference from our count, and the list
// shows it; taken back, it is gone.
TEST_F(PlanDialogWiring, ACorrectionTypedReachesTheFormsLedger) {
  testing::SystemTableForm system;
  const testing::Loopback loopback = testing::FindLoopback(system.table);
  ASSERT_GE(loopback.entry, 0) << "no loopback in the system's table";
  frmInterfaces& form = system.Start(loopback.entry, loopback.name);
  ASSERT_NE(form.Ledger(), nullptr);
  PlanDialogModel* model = nullptr;
  system.window.on_plan_dialog = [&model](PlanDialogModel& shown) { model = &shown; };
  form.mPopPlan_Click();
  ASSERT_NE(model, nullptr);
  const LocalDate today = DateFromOle(system.clock.Today());
  const double ours = CurrentPeriodFigures(form.Ledger()->content(), loopback.name,
                                           form.CurrentPlan(), today, 1.0, 1.0)
                          .billed_octets;
  const auto corrections = [&]() -> std::vector<Correction> {
    const auto& all = form.Ledger()->content().corrections;
    const auto found = all.find(loopback.name);
    return found == all.end() ? std::vector<Correction>{} : found->second;
  };
  std::vector<Correction> noted;
  int listed = -1;
  Script script({
      Do([this] { ClickTab(Control(ids::kPages), 2); }),
      [this] { return IsWindowVisible(Control(ids::kOperatorMb)) != FALSE; },
      Do([this] {
        SetWindowTextW(Control(ids::kOperatorMb), L"100");
        Click(Control(ids::kCorrect));
      }),
      [&] { return !corrections().empty(); },
      Do([&] {
        noted = corrections();
        listed = Rows(Control(ids::kCorrections));
        LVITEMW item{};
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(Control(ids::kCorrections), LVM_SETITEMSTATE, 0,
                     reinterpret_cast<LPARAM>(&item));
        Click(Control(ids::kTakeBack));
      }),
      [&] { return corrections().empty(); },
      Do([this] { Click(Control(IDCANCEL)); }),
  });
  Run(script, {}, model);
  ASSERT_EQ(noted.size(), 1U);
  EXPECT_EQ(noted[0].date, today);
  EXPECT_EQ(static_cast<double>(noted[0].octets) + ours, 100.0 * 1048576.0);
  EXPECT_EQ(noted[0].roubles, 0.0);
  EXPECT_EQ(listed, 1);
  EXPECT_TRUE(corrections().empty());
}

}  // namespace
}  // namespace ombrisk
