// The Win32 window and the shell under Wine, with the shell's answers scripted: the tray's
// record goes to the shell only when it changed, a refused icon is offered again until the
// shell takes it, the window is never hidden without an icon to bring it back, no icon
// outlives the program; a balloon goes to the shell only once the one before was seen; a
// change of the regional settings reaches the form; and the captions stay readable under a
// dark colour scheme.
#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>
// windows.h's MessageBox macro would rename the message box's seam in the headers below, as
// ui/win32's headers take it away.
#undef MessageBox

#include "base/wide_win32.h"
#include "persist/settings.h"
#include "persist/settings_store.h"
#include "tests/support/fake_ledger_file.h"
#include "tests/support/fake_message_box.h"
#include "tests/support/fakes.h"
#include "tests/support/memory_settings.h"
#include "ui/win32/input.h"
#include "ui/win32/main_window.h"
#include "window/frm_interfaces.h"

namespace ombrisk {
namespace {

using testing::FakeAppFacts;
using testing::FakeClock;
using testing::FakeLogonStart;
using testing::FakeMessageBox;
using testing::MemorySettingsBackend;
using testing::SequencedIfTableQuery;

constexpr UINT_PTR kTickTimerId = 2;
constexpr std::uint32_t kMiB = 1048576;

// One call on the shell: the message and the tip it carried, and the balloon's text.
struct ShellCall {
  DWORD message;
  std::wstring tip;
  HICON icon;
  std::wstring info{};
  bool operator==(const ShellCall&) const = default;
};

// The notification area, as the window sees it: every call is kept, and each message is taken
// or refused as the test says.
struct ScriptedShell {
  std::vector<ShellCall> calls;
  bool takes_add = true;
  bool takes_modify = true;

  bool Answer(DWORD message, const NOTIFYICONDATAW& data) {
    calls.push_back(
        {message, data.szTip, data.hIcon, (data.uFlags & NIF_INFO) != 0 ? data.szInfo : L""});
    if (message == NIM_ADD) return takes_add;
    if (message == NIM_MODIFY) return takes_modify;
    return true;
  }
  // The balloons' texts, in order.
  std::vector<std::string> Balloons() const {
    std::vector<std::string> balloons;
    for (const ShellCall& call : calls) {
      if (!call.info.empty()) balloons.push_back(Utf8FromWide(call.info));
    }
    return balloons;
  }
  std::vector<DWORD> Messages() const {
    std::vector<DWORD> messages;
    for (const ShellCall& call : calls) messages.push_back(call.message);
    return messages;
  }
};

// The icon's width in pixels.
int IconWidth(HICON icon) {
  ICONINFO info{};
  if (GetIconInfo(icon, &info) == FALSE) return 0;
  BITMAP bitmap{};
  GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
  if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
  return bitmap.bmWidth;
}

class ShellTest : public ::testing::Test {
 protected:
  // The window and the form, started against the shell as scripted so far: 3 MiB received and
  // 1 MiB sent on the chosen interface, a rouble a megabyte each way.
  void Start() {
    table_.SetRows({testing::Row("Ethernet adapter", 3 * kMiB, kMiB)});
    memory_.Set(std::string(settings::kApp), "Config", "interf1", "0");
    memory_.Set(std::string(settings::kApp), "Config", "text1.text", "1");
    memory_.Set(std::string(settings::kApp), "Config", "text2.text", "1");
    ASSERT_TRUE(window_.Create());
    form_ = std::make_unique<frmInterfaces>(
        FormServices{table_, message_box_, settings_, logon_start_, app_facts_, clock_, window_,
                     window_, Locale::English(), with_ledger_ ? &ledger_file_ : nullptr,
                     with_ledger_ ? &boot_ : nullptr});
    window_.Load(*form_);
    hwnd_ = window_.Handle();
  }

  void TearDown() override {
    if (hwnd_ != nullptr && IsWindow(hwnd_) != FALSE) SendMessageW(hwnd_, WM_CLOSE, 0, 0);
    MSG message;
    PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
  }

  void Tick() { SendMessageW(hwnd_, WM_TIMER, kTickTimerId, 0); }
  void Retry() { SendMessageW(hwnd_, WM_TIMER, win32::kTrayRetryTimerId, 0); }
  // The shell's word on the icon's balloon (NIN_BALLOON...), as the icon's callback brings it.
  void BalloonWord(UINT word) { SendMessageW(hwnd_, kTrayCallbackMessage, 1, word); }
  // The calls made from here on.
  void Forget() { shell_.calls.clear(); }

  ScriptedShell shell_;
  SequencedIfTableQuery table_;
  FakeMessageBox message_box_;
  MemorySettingsBackend memory_;
  SettingsStore settings_{memory_};
  FakeLogonStart logon_start_;
  FakeAppFacts app_facts_;
  FakeClock clock_;
  // The ledger, given to the form only when with_ledger_ is set.
  testing::FakeLedgerFile ledger_file_;
  testing::FakeBootIdentity boot_{"boot-A"};
  bool with_ledger_ = false;
  std::unique_ptr<frmInterfaces> form_;
  win32::MainWindow window_{
      GetModuleHandleW(nullptr),
      [this](DWORD message, const NOTIFYICONDATAW& data) { return shell_.Answer(message, data); }};
  HWND hwnd_ = nullptr;
};

TEST_F(ShellTest, TrayTheRecordGoesToTheShellOnlyWhenItChanges) {
  Start();
  ASSERT_EQ(shell_.Messages(), std::vector<DWORD>{NIM_ADD});
  EXPECT_EQ(shell_.calls[0].tip, L"Vellicor");
  Forget();

  // The first tick puts the cost into the tip: 3 + 1 MiB at a rouble a megabyte, written with
  // the pattern "0.##", which keeps the point.
  Tick();
  ASSERT_EQ(shell_.Messages(), std::vector<DWORD>{NIM_MODIFY});
  EXPECT_EQ(shell_.calls[0].tip, L"4. руб.");
  // Ticks that change nothing wake the shell no more.
  for (int i = 0; i < 5; ++i) Tick();
  EXPECT_EQ(shell_.calls.size(), 1U);

  // Another megabyte received: the new tip, once.
  table_.SetRows({testing::Row("Ethernet adapter", 4 * kMiB, kMiB)});
  Tick();
  Tick();
  ASSERT_EQ(shell_.Messages(), (std::vector<DWORD>{NIM_MODIFY, NIM_MODIFY}));
  EXPECT_EQ(shell_.calls[1].tip, L"5. руб.");
}

TEST_F(ShellTest, TheTrayHasTheSmallIconAndTheCaptionBothSizes) {
  Start();
  ASSERT_FALSE(shell_.calls.empty());
  EXPECT_EQ(IconWidth(shell_.calls[0].icon), GetSystemMetrics(SM_CXSMICON));
  // The window's own icons, which the caption and Alt+Tab show (the class is registered once
  // for the process, with the first window's).
  const auto big = reinterpret_cast<HICON>(SendMessageW(hwnd_, WM_GETICON, ICON_BIG, 0));
  const auto small = reinterpret_cast<HICON>(SendMessageW(hwnd_, WM_GETICON, ICON_SMALL, 0));
  EXPECT_EQ(IconWidth(big), GetSystemMetrics(SM_CXICON));
  EXPECT_EQ(IconWidth(small), GetSystemMetrics(SM_CXSMICON));
  EXPECT_EQ(small, shell_.calls[0].icon);
}

TEST_F(ShellTest, TrayARefusedAddIsOfferedAgainUntilTheShellTakesIt) {
  shell_.takes_add = false;
  shell_.takes_modify = false;
  Start();
  // The add, then a modify in case the icon is there all the same; no icon: the window shows.
  EXPECT_EQ(shell_.Messages(), (std::vector<DWORD>{NIM_ADD, NIM_MODIFY}));
  EXPECT_FALSE(form_->TrayIconShown());
  EXPECT_TRUE(IsWindowVisible(hwnd_));
  Forget();

  // Ticks do not call the shell while it refuses; the retry offers a modify, then an add.
  Tick();
  Tick();
  EXPECT_TRUE(shell_.calls.empty());
  Retry();
  EXPECT_EQ(shell_.Messages(), (std::vector<DWORD>{NIM_MODIFY, NIM_ADD}));
  Forget();

  // The shell takes the add: with the latest tip, and the window shown for want of an icon goes.
  shell_.takes_add = true;
  Retry();
  ASSERT_EQ(shell_.Messages(), (std::vector<DWORD>{NIM_MODIFY, NIM_ADD}));
  EXPECT_EQ(shell_.calls[1].tip, L"4. руб.");
  EXPECT_TRUE(form_->TrayIconShown());
  EXPECT_FALSE(IsWindowVisible(hwnd_));
  Forget();

  // Taken: no more retries, and the unchanged record stays where it is.
  Retry();
  Tick();
  EXPECT_TRUE(shell_.calls.empty());
}

TEST_F(ShellTest, TrayAnIconThatMayHaveBeenAddedIsDeletedAtTheEnd) {
  // An add that timed out at a busy logon: the shell said no, and the icon may be there.
  shell_.takes_add = false;
  shell_.takes_modify = false;
  Start();
  Forget();
  SendMessageW(hwnd_, WM_CLOSE, 0, 0);
  EXPECT_EQ(shell_.Messages(), std::vector<DWORD>{NIM_DELETE});
}

TEST_F(ShellTest, TrayAnIconTheShellTookIsDeletedOnceAtTheEnd) {
  Start();
  Forget();
  SendMessageW(hwnd_, WM_CLOSE, 0, 0);
  EXPECT_EQ(shell_.Messages(), std::vector<DWORD>{NIM_DELETE});
}

TEST_F(ShellTest, TrayAHiddenWindowWhoseIconIsLostShowsItselfUntilTheIconIsBack) {
  Start();
  ASSERT_FALSE(IsWindowVisible(hwnd_));

  // The shell lost the icon (Explorer ended) and refuses the tick's new tip.
  shell_.takes_add = false;
  shell_.takes_modify = false;
  Tick();
  EXPECT_TRUE(IsWindowVisible(hwnd_));
  // Back: the icon takes the tip, and the window shown only for want of it goes again.
  shell_.takes_modify = true;
  Retry();
  EXPECT_FALSE(IsWindowVisible(hwnd_));

  // Lost again, and this time the user hides the window: it is only minimised while there is
  // no icon to bring it back, and stays as the user left it when the icon is back.
  shell_.takes_modify = false;
  table_.SetRows({testing::Row("Ethernet adapter", 4 * kMiB, kMiB)});
  Tick();
  ASSERT_TRUE(IsWindowVisible(hwnd_));
  form_->cmdHide_Click();
  EXPECT_TRUE(IsWindowVisible(hwnd_));
  EXPECT_TRUE(IsIconic(hwnd_));
  shell_.takes_modify = true;
  Retry();
  EXPECT_TRUE(IsWindowVisible(hwnd_));
  // With the icon there, the hide button hides.
  form_->cmdHide_Click();
  EXPECT_FALSE(IsWindowVisible(hwnd_));
}

TEST_F(ShellTest, TrayANewNotificationAreaThatRefusesTheIconLeavesTheWindowReachable) {
  Start();
  ASSERT_FALSE(IsWindowVisible(hwnd_));
  shell_.takes_add = false;
  shell_.takes_modify = false;
  Forget();
  SendMessageW(hwnd_, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  EXPECT_EQ(shell_.Messages(), (std::vector<DWORD>{NIM_ADD, NIM_MODIFY}));
  EXPECT_TRUE(IsWindowVisible(hwnd_));

  // The shell takes it at the next try: the window, shown only for want of the icon, goes.
  shell_.takes_add = true;
  Retry();
  EXPECT_TRUE(form_->TrayIconShown());
  EXPECT_FALSE(IsWindowVisible(hwnd_));
}

// The regional settings as the user changes them (Wine keeps them in the prefix's registry), put
// back as they were when the test ends.
class DecimalSeparator {
 public:
  DecimalSeparator() {
    wchar_t text[16] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, text, 16);
    saved_ = text;
  }
  DecimalSeparator(const DecimalSeparator&) = delete;
  DecimalSeparator& operator=(const DecimalSeparator&) = delete;
  ~DecimalSeparator() { Set(saved_.c_str()); }
  static bool Set(const wchar_t* separator) {
    return SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator) != FALSE;
  }

 private:
  std::wstring saved_;
};

// The budget and the included traffic passed in one tick: two warnings, whose balloons would
// replace each other. The second goes to the shell only once the first was seen, and one the
// shell hid before its time is shown again.
TEST_F(ShellTest, BalloonsGoOneAfterAnotherEachOnceSeen) {
  with_ledger_ = true;
  memory_.Set(std::string(settings::kApp), "Plan", "Budget", "3");
  memory_.Set(std::string(settings::kApp), "Plan", "IncludedMB", "5");
  Start();
  Tick();  // the ledger's first reading
  // 9 MiB more received: 9 MB of the 5 included, and the 4 beyond them cost 4 roubles of 3.
  clock_.monotonic_ms += 200;  // the time a link needs to carry them, and more
  table_.SetRows({testing::Row("Ethernet adapter", 12 * kMiB, kMiB)});
  Tick();
  // Each with the no-break space that keeps its last letters clear of the balloon's edge.
  const std::string budget = "Израсходовано 100 % бюджета: 4.00 из 3.00 руб. (12/13/2026)\u00A0";
  const std::string included =
      "Израсходовано 100 % включённого трафика: 9.0 из 5.0 Мб (12/13/2026)\u00A0";
  ASSERT_EQ(shell_.Balloons(), std::vector<std::string>{budget});
  for (int i = 0; i < 5; ++i) Tick();
  EXPECT_EQ(shell_.Balloons(), std::vector<std::string>{budget});

  // Shown, then hidden at once: not seen. It comes again a few seconds on, before the other.
  BalloonWord(NIN_BALLOONSHOW);
  BalloonWord(NIN_BALLOONHIDE);
  Tick();
  EXPECT_EQ(shell_.Balloons(), std::vector<std::string>{budget});
  clock_.monotonic_ms += 5'000;
  Tick();
  EXPECT_EQ(shell_.Balloons(), (std::vector<std::string>{budget, budget}));
  EXPECT_EQ(memory_.Read(std::string(settings::kApp), "Plan", "Warned"), std::nullopt);

  // Clicked: seen, and recorded; the other goes next.
  BalloonWord(NIN_BALLOONSHOW);
  BalloonWord(NIN_BALLOONUSERCLICK);
  EXPECT_EQ(memory_.Read(std::string(settings::kApp), "Plan", "Warned"),
            "2026-12-01=;budget100@3;budget80@3");
  Tick();
  EXPECT_EQ(shell_.Balloons(), (std::vector<std::string>{budget, budget, included}));

  // Up its whole time without a word from the shell: seen.
  SendMessageW(hwnd_, WM_TIMER, win32::kBalloonTimerId, 0);
  EXPECT_EQ(memory_.Read(std::string(settings::kApp), "Plan", "Warned"),
            "2026-12-01=;budget100@3;budget80@3;included100@5;included80@5");
  clock_.monotonic_ms += 120'000;
  Tick();
  EXPECT_EQ(shell_.Balloons().size(), 3U);
}

TEST_F(ShellTest, TheFormWritesTheDecimalSeparatorTheUserChoseWhileItRuns) {
  const DecimalSeparator restore;
  ASSERT_TRUE(DecimalSeparator::Set(L"."));
  Start();  // with the English settings: "4." on the first tick
  Tick();
  ASSERT_EQ(form_->lblMoney1[0].Caption(), "Стоимость за сессию: 4. руб.");

  // The user picks the comma; the settings' broadcast names the section "intl".
  ASSERT_TRUE(DecimalSeparator::Set(L","));
  SendMessageW(hwnd_, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"));
  Tick();
  EXPECT_EQ(form_->lblMoney1[0].Caption(), "Стоимость за сессию: 4, руб.");
  EXPECT_EQ(shell_.calls.back().tip, L"4, руб.");

  // A broadcast about something else leaves the locale as it was read.
  ASSERT_TRUE(DecimalSeparator::Set(L"."));
  SendMessageW(hwnd_, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"));
  table_.SetRows({testing::Row("Ethernet adapter", 4 * kMiB, kMiB)});
  Tick();
  EXPECT_EQ(form_->lblMoney1[0].Caption(), "Стоимость за сессию: 5, руб.");
}

// A dark colour scheme for the session, as the user picks one: light text on dark faces and
// boxes. The colours before it are put back when the test ends.
class DarkScheme {
 public:
  DarkScheme() {
    for (std::size_t i = 0; i < kElements.size(); ++i) saved_[i] = GetSysColor(kElements[i]);
    const std::array<COLORREF, kElements.size()> dark{
        RGB(45, 45, 48),    RGB(230, 230, 230), RGB(32, 32, 32), RGB(230, 230, 230),
        RGB(150, 150, 150), RGB(20, 20, 20),    RGB(80, 80, 80)};
    set_ = SetSysColors(static_cast<int>(kElements.size()), kElements.data(), dark.data()) != 0;
  }
  DarkScheme(const DarkScheme&) = delete;
  DarkScheme& operator=(const DarkScheme&) = delete;
  ~DarkScheme() {
    SetSysColors(static_cast<int>(kElements.size()), kElements.data(), saved_.data());
  }
  bool Set() const { return set_; }

 private:
  static constexpr std::array<int, 7> kElements{COLOR_BTNFACE,     COLOR_BTNTEXT,  COLOR_WINDOW,
                                                COLOR_WINDOWTEXT,  COLOR_GRAYTEXT, COLOR_BTNSHADOW,
                                                COLOR_BTNHIGHLIGHT};
  std::array<COLORREF, kElements.size()> saved_{};
  bool set_ = false;
};

// The relative luminance of an sRGB colour and the contrast of two (WCAG 2.1).
double Luminance(COLORREF colour) {
  const auto linear = [](int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(GetRValue(colour)) + 0.7152 * linear(GetGValue(colour)) +
         0.0722 * linear(GetBValue(colour));
}
double Contrast(COLORREF a, COLORREF b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// EnumChildWindows' callback: a named CALLBACK function, since a lambda would not have the
// 32-bit program's stdcall convention.
BOOL CALLBACK AddChildWindow(HWND child, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
  return TRUE;
}

// Every caption of the window as drawn on screen under a dark scheme: in the box of each
// label, button, check box and text box with text, the colour most pixels have is what stands
// behind the text, and the pixel that stands out most from it is the text's own colour (the
// core of a stroke, where no smoothing reaches). The two are 4.5 : 1 apart at least, the
// navy link and the purple cost among them.
TEST_F(ShellTest, EveryCaptionIsReadableUnderADarkColourScheme) {
  const DarkScheme dark;
  ASSERT_TRUE(dark.Set());
  Start();
  Tick();
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  RedrawWindow(hwnd_, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  std::vector<HWND> controls;
  EnumChildWindows(hwnd_, AddChildWindow, reinterpret_cast<LPARAM>(&controls));
  std::vector<std::string> faults;
  int read = 0;
  for (HWND control : controls) {
    if (GetWindowTextLengthW(control) == 0 || IsWindowVisible(control) == FALSE) continue;
    RECT box{};
    GetClientRect(control, &box);
    std::map<COLORREF, int> counts;
    std::vector<COLORREF> pixels;
    HDC dc = GetDC(control);
    for (int y = 0; y < box.bottom; ++y) {
      for (int x = 0; x < box.right; ++x) pixels.push_back(GetPixel(dc, x, y));
    }
    ReleaseDC(control, dc);
    for (COLORREF pixel : pixels) ++counts[pixel];
    const COLORREF behind =
        std::ranges::max_element(counts, {}, [](const auto& entry) { return entry.second; })->first;
    COLORREF text = behind;
    for (COLORREF pixel : pixels) {
      if (Contrast(pixel, behind) > Contrast(text, behind)) text = pixel;
    }
    ++read;
    if (Contrast(text, behind) < 4.5) {
      std::wstring caption(256, L'\0');
      caption.resize(static_cast<std::size_t>(GetWindowTextW(control, caption.data(), 256)));
      faults.push_back(Utf8FromWide(caption) + ": " + std::to_string(Contrast(text, behind)) +
                       " : 1");
    }
  }
  EXPECT_GE(read, 8);  // the figures, the prices' captions and boxes, the link, the cost
  EXPECT_EQ(faults, std::vector<std::string>{});
}

}  // namespace
}  // namespace ombrisk
