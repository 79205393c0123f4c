// The Win32 front end's wiring, on a real window under Wine with the form's outside world
// faked: controls built from the layout table, each widget mirroring its model, and only what
// the user does going back to the form. Runs on a virtual display (with-xvfb.sh).
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>

#include <windows.h>
// windows.h's MessageBox macro would rename the message box's seam in the headers below, as
// ui/win32's headers take it away.
#undef MessageBox

#include "base/scoped_win32.h"
#include "base/wide_win32.h"
#include "persist/settings.h"
#include "persist/settings_store.h"
#include "tests/support/fake_ledger_file.h"
#include "tests/support/fake_message_box.h"
#include "tests/support/fakes.h"
#include "tests/support/memory_settings.h"
#include "ui/win32/input.h"
#include "ui/win32/main_window.h"
#include "ui/win32/single_instance.h"
#include "window/frm_interfaces.h"

namespace ombrisk {
namespace {

using testing::FakeAppFacts;
using testing::FakeClock;
using testing::FakeLogonStart;
using testing::FakeMessageBox;
using testing::Journal;
using testing::JournalingSettingsBackend;
using testing::MemorySettingsBackend;
using testing::SequencedIfTableQuery;

constexpr UINT_PTR kTimerId = 2;

std::wstring Text(HWND hwnd) {
  wchar_t text[256] = {};
  GetWindowTextW(hwnd, text, 256);
  return text;
}

class FrontEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    table_.SetRows(
        {testing::Row("Ethernet adapter", 3 * 1048576, 512), testing::Row("Loopback", 100, 100)});
    ASSERT_TRUE(window_.Create());
    form_ = std::make_unique<frmInterfaces>(FormServices{table_, message_box_, settings_,
                                                         logon_start_, app_facts_, clock_, window_,
                                                         window_, Locale::English()});
    window_.Load(*form_);
    hwnd_ = window_.Handle();
    journal_.clear();
  }

  void TearDown() override {
    // A WM_QUIT left by a test must not reach the next one.
    MSG message;
    PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
  }

  HWND Control(const char* name) {
    HWND control = window_.ControlHandle(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
  }

  // Sends a control's notification the way the control itself does.
  void Notify(HWND control, WORD code) {
    SendMessageW(hwnd_, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code),
                 reinterpret_cast<LPARAM>(control));
  }

  std::string Stored(const settings::Setting& setting) {
    const auto value = memory_.Read(std::string(settings::kApp), std::string(setting.section),
                                    std::string(setting.key));
    return value ? *value : "<missing>";
  }

  bool Journalled(const std::string& call) const {
    return std::find(journal_.begin(), journal_.end(), call) != journal_.end();
  }

  Journal journal_;
  SequencedIfTableQuery table_;
  FakeMessageBox message_box_;
  MemorySettingsBackend memory_;
  JournalingSettingsBackend backend_{memory_, &journal_};
  SettingsStore settings_{backend_};
  FakeLogonStart logon_start_{&journal_};
  FakeAppFacts app_facts_;
  FakeClock clock_;
  // The form outlives the window: destroying the window may still notify it.
  std::unique_ptr<frmInterfaces> form_;
  win32::MainWindow window_{GetModuleHandleW(nullptr)};
  HWND hwnd_ = nullptr;
};

TEST_F(FrontEnd, TheWindowIsBuiltFromTheLayoutAndStartsHidden) {
  EXPECT_FALSE(IsWindowVisible(hwnd_));
  EXPECT_EQ(Text(hwnd_), L"Tarvelin ® by Mossery");

  // A fixed dialog frame with a close button only, owned by a hidden window (no taskbar
  // button).
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE));
  const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
  EXPECT_TRUE(ex_style & WS_EX_DLGMODALFRAME);
  HWND owner = GetWindow(hwnd_, GW_OWNER);
  ASSERT_NE(owner, nullptr);
  EXPECT_FALSE(IsWindowVisible(owner));

  // 4425 x 2400 twips at 96 dpi, 15 twips to the pixel; Label3 at (120, 480) twips.
  const int dpi = GetDeviceCaps(win32::WindowDc(nullptr).Get(), LOGPIXELSX);
  ASSERT_EQ(dpi, 96);
  RECT client{};
  GetClientRect(hwnd_, &client);
  EXPECT_EQ(client.right, 295);
  EXPECT_EQ(client.bottom, 160);
  RECT label{};
  GetWindowRect(Control("Label3"), &label);
  MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&label), 2);
  EXPECT_EQ(label.left, 8);
  EXPECT_EQ(label.top, 32);

  HWND combo = Control("Combo1");
  const auto combo_style = static_cast<DWORD>(GetWindowLongPtrW(combo, GWL_STYLE));
  EXPECT_EQ(combo_style & 3, static_cast<DWORD>(CBS_DROPDOWN));
  EXPECT_FALSE(combo_style & CBS_SORT);
  const auto text1_style = static_cast<DWORD>(GetWindowLongPtrW(Control("Text1"), GWL_STYLE));
  EXPECT_TRUE(text1_style & ES_CENTER);
  EXPECT_FALSE(text1_style & WS_BORDER);
  const auto line_style = static_cast<DWORD>(GetWindowLongPtrW(Control("Line2"), GWL_STYLE));
  EXPECT_EQ(line_style & SS_TYPEMASK, static_cast<DWORD>(SS_ETCHEDHORZ));
  EXPECT_EQ(Text(Control("Label8")), L"Цена 1 Мб. входяших данных (руб)");
}

TEST_F(FrontEnd, TheWidgetsShowWhatStartUpLeftInTheModels) {
  HWND combo = Control("Combo1");
  ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 2);
  wchar_t entry[64] = {};
  SendMessageW(combo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(entry));
  EXPECT_STREQ(entry, L"Loopback");
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(Text(combo), L"Ethernet adapter");
  EXPECT_EQ(Text(Control("Text1")), L"0.0");
  // No AutoStart stored: the box is ticked at start-up.
  EXPECT_EQ(SendMessageW(Control("Check_autoStart"), BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(FrontEnd, TabWalksTheFocusOrder) {
  const char* order[] = {"Text2",   "Text1",    "Combo1", "Check_autoStart",
                         "cmdHide", "Command1", "Text2"};
  for (int i = 0; i + 1 < 7; ++i) {
    EXPECT_EQ(GetNextDlgTabItem(hwnd_, Control(order[i]), FALSE), Control(order[i + 1]))
        << "after " << order[i];
  }
}

TEST_F(FrontEnd, AUsersPickGoesToTheFormAndACodesPickToTheWidget) {
  HWND combo = Control("Combo1");
  SendMessageW(combo, CB_SETCURSEL, 1, 0);
  Notify(combo, CBN_SELCHANGE);
  EXPECT_EQ(form_->Combo1.ListIndex(), 1);
  EXPECT_EQ(Stored(settings::kInterf1), "1");

  form_->Combo1.SetListIndex(0);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(Text(combo), L"Ethernet adapter");
}

TEST_F(FrontEnd, TypingInTheChooserLeavesNoSelectionAndKeepsTheTypedText) {
  HWND edit = FindWindowExW(Control("Combo1"), nullptr, L"Edit", nullptr);
  ASSERT_NE(edit, nullptr);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SendMessageW(edit, WM_CHAR, L'р', 1);
  EXPECT_EQ(form_->Combo1.ListIndex(), -1);
  EXPECT_EQ(form_->Combo1.Text(), "р");
  // The widget catches up once the keystroke is done: no selection, the typed text kept.
  MSG message;
  while (PeekMessageW(&message, hwnd_, win32::kChooserCatchUpMessage, win32::kChooserCatchUpMessage,
                      PM_REMOVE)) {
    DispatchMessageW(&message);
  }
  EXPECT_EQ(SendMessageW(Control("Combo1"), CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(Text(Control("Combo1")), L"р");
}

TEST_F(FrontEnd, APriceIsStoredWhenTheFocusLeavesItsBox) {
  // The fake clock stands still: a tick would store nothing, leaving the box does.
  for (const auto& [name, setting] :
       {std::pair{"Text1", &settings::kText1}, std::pair{"Text2", &settings::kText2}}) {
    SCOPED_TRACE(name);
    HWND box = Control(name);
    SendMessageW(box, EM_SETSEL, 0, -1);
    SendMessageW(box, WM_CHAR, L'9', 1);
    EXPECT_EQ(Stored(*setting), "<missing>");
    Notify(box, EN_KILLFOCUS);
    EXPECT_EQ(Stored(*setting), "9");
  }
}

TEST_F(FrontEnd, TypedPricesReachTheModelButTextFromCodeDoesNotComeBack) {
  HWND text1 = Control("Text1");
  form_->Text1.SetText("7,5");
  EXPECT_EQ(Text(text1), L"7,5");
  EXPECT_EQ(form_->Text1.Text(), "7,5");
  EXPECT_TRUE(journal_.empty()) << journal_.front();  // no edit of the user's was seen

  SendMessageW(text1, EM_SETSEL, 3, 3);
  SendMessageW(text1, WM_CHAR, L'0', 1);
  EXPECT_EQ(form_->Text1.Text(), "7,50");

  HWND text2 = Control("Text2");
  SendMessageW(text2, EM_SETSEL, 3, 3);
  SendMessageW(text2, WM_CHAR, L'р', 1);  // Cyrillic arrives whole through the W calls
  EXPECT_EQ(form_->Text2.Text(), "0.0р");
}

TEST_F(FrontEnd, ClickingTheCheckBoxSwitchesAutostartOff) {
  HWND check = Control("Check_autoStart");
  SendMessageW(check, BM_CLICK, 0, 0);
  EXPECT_EQ(form_->Check_autoStart.GetValue(), CheckBox::kUnchecked);
  EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(Stored(settings::kAutoStart), "0");
  EXPECT_TRUE(Journalled("Logon.Delete:Ombrisk"));
}

TEST_F(FrontEnd, TheTrayIconAndTheMouseShowTheWindowAndTheHideButtonHidesIt) {
  SendMessageW(hwnd_, kTrayCallbackMessage, 1, WM_MOUSEMOVE);  // the pointer over the icon
  EXPECT_FALSE(IsWindowVisible(hwnd_));
  SendMessageW(hwnd_, kTrayCallbackMessage, 1, WM_LBUTTONUP);
  EXPECT_TRUE(IsWindowVisible(hwnd_));

  SendMessageW(Control("cmdHide"), BM_CLICK, 0, 0);
  EXPECT_FALSE(IsWindowVisible(hwnd_));

  // A left-button movement over the client area shows it too.
  SendMessageW(hwnd_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(150, 70));
  EXPECT_TRUE(IsWindowVisible(hwnd_));
}

TEST_F(FrontEnd, ATimerTickRewritesTheCaptionsInTheWidgets) {
  SendMessageW(hwnd_, WM_TIMER, kTimerId, 0);
  EXPECT_NE(form_->Label3.Caption(), "Принято:");
  EXPECT_EQ(Text(Control("Label3")), WideFromUtf8(form_->Label3.Caption()));
  EXPECT_EQ(Text(Control("Label4")), WideFromUtf8(form_->Label4.Caption()));
  EXPECT_EQ(Text(Control("lblMoney1(0)")), WideFromUtf8(form_->lblMoney1[0].Caption()));
}

TEST_F(FrontEnd, ClicksWhileTheReadersMessageBoxIsOpenAreDropped) {
  // The platform has no table: the refresh opens the box, and the user clicks on the window.
  table_.SetSteps({{{}, false, true}});
  HWND check = Control("Check_autoStart");
  int clicks = 0;
  message_box_.while_open = [&] {
    if (clicks++ > 0) return;
    Notify(Control("Command1"), BN_CLICKED);
    Notify(check, BN_CLICKED);
  };
  const int snapshots = table_.snapshots;
  Notify(Control("Command1"), BN_CLICKED);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(table_.snapshots, snapshots + 1);
  EXPECT_EQ(message_box_.shown.size(), 1U);
  // The check box's click never reached the form: autostart stays on, nothing is written.
  EXPECT_EQ(form_->Check_autoStart.GetValue(), CheckBox::kChecked);
  EXPECT_FALSE(Journalled("Logon.Delete:Ombrisk"));

  // Once the box is closed the same click counts again.
  SendMessageW(check, BM_CLICK, 0, 0);
  EXPECT_EQ(form_->Check_autoStart.GetValue(), CheckBox::kUnchecked);
}

TEST_F(FrontEnd, CloseRunsTheShutdownOnceAndEndsTheMessageLoop) {
  form_->Text2.SetText("2,5");
  SendMessageW(hwnd_, WM_CLOSE, 0, 0);
  EXPECT_TRUE(form_->Unloaded());
  EXPECT_FALSE(IsWindow(hwnd_));
  EXPECT_EQ(window_.Handle(), nullptr);  // the destroyed window is not kept
  EXPECT_EQ(Stored(settings::kText2), "2,5");
  EXPECT_EQ(std::count(journal_.begin(), journal_.end(), "Write:Config/interf1=0"), 1);
  MSG quit{};
  EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// A plan's dialog left open by a front end that held the call: closed for it, late, so that the
// test fails instead of hanging.
void CALLBACK CloseStuckDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  if (HWND stuck = FindWindowW(L"#32770", L"Тариф и расходы")) {
    PostMessageW(stuck, WM_COMMAND, IDCANCEL, 0);
  }
}

// With the plan's dialog open the program goes on: the tick moves the captions, the tray's
// click restores the window, "&Plan..." again brings the same dialog, and "&Exit" closes it and
// ends the program as ever.
TEST_F(FrontEnd, ThePlanDialogLeavesTheTickAndTheTrayWorking) {
  SendMessageW(hwnd_, WM_TIMER, kTimerId, 0);
  const std::wstring received = Text(Control("Label3"));
  const UINT_PTR guard = SetTimer(nullptr, 0, 3000, CloseStuckDialog);
  form_->mPopPlan_Click();
  HWND dialog = window_.PlanDialogHandle();
  ASSERT_NE(dialog, nullptr) << "the dialog did not stay open";
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_TRUE(IsWindowEnabled(hwnd_));

  table_.SetRows(
      {testing::Row("Ethernet adapter", 5 * 1048576, 512), testing::Row("Loopback", 100, 100)});
  SendMessageW(hwnd_, WM_TIMER, kTimerId, 0);
  EXPECT_NE(Text(Control("Label3")), received);
  EXPECT_EQ(Text(Control("Label3")), L"Принято: 5. Мб.");
  SendMessageW(hwnd_, kTrayCallbackMessage, 1, WM_LBUTTONUP);
  EXPECT_TRUE(IsWindowVisible(hwnd_));

  form_->mPopPlan_Click();
  EXPECT_EQ(window_.PlanDialogHandle(), dialog);
  EXPECT_TRUE(IsWindow(dialog));

  form_->mPopExit_Click();
  EXPECT_TRUE(form_->Unloaded());
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(window_.PlanDialogHandle(), nullptr);
  MSG quit{};
  EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  KillTimer(nullptr, guard);
}

// The program started again: the second start finds this window by its class and sends it the
// registered message; the window comes up and the list is read again. While the reader's box
// is open the message is dropped, as a click is.
TEST_F(FrontEnd, AnotherStartFindsTheWindowAndBringsItUp) {
  EXPECT_EQ(FindWindowW(win32::kMainWindowClass, nullptr), hwnd_);
  const UINT another_start = win32::AnotherStartMessage();
  ASSERT_NE(another_start, 0U);
  EXPECT_EQ(win32::AnotherStartMessage(), another_start);

  const int snapshots = table_.snapshots;
  SendMessageW(hwnd_, another_start, 0, 0);
  EXPECT_TRUE(IsWindowVisible(hwnd_));
  EXPECT_GT(table_.snapshots, snapshots);

  SendMessageW(Control("cmdHide"), BM_CLICK, 0, 0);
  ASSERT_FALSE(IsWindowVisible(hwnd_));
  table_.SetSteps({{{}, false, true}});
  int starts = 0;
  message_box_.while_open = [&] {
    if (starts++ == 0) SendMessageW(hwnd_, another_start, 0, 0);
  };
  Notify(Control("Command1"), BN_CLICKED);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(message_box_.shown.size(), 1U);
  EXPECT_FALSE(IsWindowVisible(hwnd_));
}

// The session's mutex: the first holder runs alone, the next finds it, and it goes with its
// holder.
TEST(SingleInstance, TheNextStartInTheSessionFindsTheRunningCopy) {
  {
    const win32::SingleInstance first;
    EXPECT_FALSE(first.AnotherCopyRuns());
    const win32::SingleInstance second;
    EXPECT_TRUE(second.AnotherCopyRuns());
  }
  const win32::SingleInstance after;
  EXPECT_FALSE(after.AnotherCopyRuns());
}

// The mutex's name made first by another program of the session, open to anyone (a NULL
// DACL): this start finds the name taken, but no copy's window answers, so it runs on its own
// rather than end without a window. A copy's window, when there is one, takes the request.
TEST(SingleInstance, ASquattedNameLeavesThisStartRunningOnItsOwn) {
  SECURITY_DESCRIPTOR open_to_all{};
  ASSERT_TRUE(InitializeSecurityDescriptor(&open_to_all, SECURITY_DESCRIPTOR_REVISION));
  ASSERT_TRUE(SetSecurityDescriptorDacl(&open_to_all, TRUE, nullptr, FALSE));
  SECURITY_ATTRIBUTES attributes{sizeof attributes, &open_to_all, FALSE};
  const win32::ScopedHandle squatter(
      CreateMutexW(&attributes, FALSE, L"Local\\Vellicor.Ombrisk.SingleInstance"));
  ASSERT_TRUE(squatter);
  const win32::SingleInstance start;
  EXPECT_TRUE(start.AnotherCopyRuns());
  EXPECT_FALSE(win32::SingleInstance::HandOver(L"OmbriskSquatTestNoSuchClass"));

  // A window of the class asked for is the running copy: it gets the registered message.
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"OmbriskSquatTestCopy";
  ASSERT_NE(RegisterClassW(&window_class), 0);
  const HWND copy = CreateWindowExW(0, window_class.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 10, 10,
                                    nullptr, nullptr, window_class.hInstance, nullptr);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(win32::SingleInstance::HandOver(window_class.lpszClassName));
  MSG message{};
  EXPECT_TRUE(PeekMessageW(&message, copy, win32::AnotherStartMessage(),
                           win32::AnotherStartMessage(), PM_REMOVE));
  DestroyWindow(copy);
  UnregisterClassW(window_class.lpszClassName, window_class.hInstance);
}

// The process AllowSetForegroundWindow was last asked for, by way of this program's import of
// it taken over (the hand-over calls it through that import); 0 before any call.
DWORD foreground_allowed_to = 0;

BOOL WINAPI RecordAllowSetForegroundWindow(DWORD process) {
  foreground_allowed_to = process;
  return TRUE;
}

// Points this program's import of `function` from `dll` at `replacement`; the address it held,
// or null when the program does not import it by name.
// NOLINTBEGIN(cppcoreguidelines-pro-type-reinterpret-cast,cppcoreguidelines-pro-bounds-pointer-arithmetic,cppcoreguidelines-pro-type-union-access):
// the image's own layout
void* TakeOverImport(const char* dll, const char* function, void* replacement) {
  auto* const base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
  const auto* const dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* const nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       entry->Name != 0; ++entry) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + entry->Name), dll) != 0) continue;
    if (entry->OriginalFirstThunk == 0) continue;
    auto* name = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
    auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
    for (; name->u1.AddressOfData != 0; ++name, ++slot) {
      if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal)) continue;
      const auto* by_name =
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + name->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(by_name->Name), function) != 0) continue;
      DWORD protection = 0;
      if (!VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE,
                          &protection)) {
        return nullptr;
      }
      void* const previous = reinterpret_cast<void*>(slot->u1.Function);
      slot->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
      VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, protection, &protection);
      return previous;
    }
  }
  return nullptr;
}
// NOLINTEND(cppcoreguidelines-pro-type-reinterpret-cast,cppcoreguidelines-pro-bounds-pointer-arithmetic,cppcoreguidelines-pro-type-union-access)

// The later start was started by the user, so it may hand the foreground on: it lets the
// running copy's process take it before it posts its message, or Windows would only flash the
// copy's taskbar button instead of raising its window.
TEST(SingleInstance, TheHandOverLetsTheRunningCopyTakeTheForeground) {
  void* const real = TakeOverImport(
      "user32.dll", "AllowSetForegroundWindow",
      reinterpret_cast<void*>(
          &RecordAllowSetForegroundWindow));  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
  ASSERT_NE(real, nullptr) << "no import of AllowSetForegroundWindow to watch";
  foreground_allowed_to = 0;
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"OmbriskForegroundTestCopy";
  ASSERT_NE(RegisterClassW(&window_class), 0);
  const HWND copy = CreateWindowExW(0, window_class.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 10, 10,
                                    nullptr, nullptr, window_class.hInstance, nullptr);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(win32::SingleInstance::HandOver(window_class.lpszClassName));
  EXPECT_EQ(foreground_allowed_to, GetCurrentProcessId());
  MSG message{};
  EXPECT_TRUE(PeekMessageW(&message, copy, win32::AnotherStartMessage(),
                           win32::AnotherStartMessage(), PM_REMOVE));
  DestroyWindow(copy);
  UnregisterClassW(window_class.lpszClassName, window_class.hInstance);
  TakeOverImport("user32.dll", "AllowSetForegroundWindow", real);
}

// The ledger's file, its replacements journalled with the settings' writes.
class JournalingLedgerFile : public testing::FakeLedgerFile {
 public:
  explicit JournalingLedgerFile(Journal* journal) : journal_(journal) {}
  LedgerWrite Replace(const std::string& text) override {
    journal_->push_back("Ledger.Replace");
    return FakeLedgerFile::Replace(text);
  }

 private:
  Journal* journal_;
};

// Windows asks whether the session may end: the ledger's last counts are written at once, then
// the settings, and the program goes on until the session really ends, which unloads it.
TEST(FrontEndSession, TheLedgerIsWrittenFirstWhenTheSessionMayEnd) {
  Journal journal;
  SequencedIfTableQuery table;
  table.SetRows({testing::Row("Ethernet adapter", 1048576, 512)});
  FakeMessageBox message_box;
  MemorySettingsBackend memory;
  JournalingSettingsBackend backend{memory, &journal};
  SettingsStore settings{backend};
  FakeLogonStart logon_start;
  FakeAppFacts app_facts;
  FakeClock clock;
  JournalingLedgerFile ledger_file(&journal);
  testing::FakeBootIdentity boot("boot-1");
  win32::MainWindow window{GetModuleHandleW(nullptr)};
  ASSERT_TRUE(window.Create());
  frmInterfaces form(FormServices{table, message_box, settings, logon_start, app_facts, clock,
                                  window, window, Locale::English(), &ledger_file, &boot});
  window.Load(form);
  HWND hwnd = window.Handle();
  SendMessageW(hwnd, WM_TIMER, kTimerId, 0);
  table.SetRows({testing::Row("Ethernet adapter", 3 * 1048576, 512)});
  SendMessageW(hwnd, WM_TIMER, kTimerId, 0);
  ASSERT_EQ(ledger_file.replaces, 0);
  journal.clear();

  EXPECT_EQ(SendMessageW(hwnd, WM_QUERYENDSESSION, 0, 0), TRUE);
  EXPECT_EQ(journal, (Journal{"Ledger.Replace", "Write:Config/interf1=0",
                              "Write:Config/text1.text=0.0", "Write:Config/text1.separator=.",
                              "Write:Config/text2.text=0.0", "Write:Config/text2.separator=."}));
  EXPECT_FALSE(form.Unloaded());

  SendMessageW(hwnd, WM_ENDSESSION, TRUE, 0);
  EXPECT_TRUE(form.Unloaded());
  MSG quit{};
  EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

}  // namespace
}  // namespace ombrisk
