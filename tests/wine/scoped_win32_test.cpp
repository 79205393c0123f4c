// The handle owners: each handle given back once, by its last owner only, and still held while
// it is given back; then the real owners on real handles, which are gone afterwards.
#include "base/scoped_win32.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <windows.h>

#include "tests/wine/scratch_registry.h"

namespace ombrisk {
namespace {

// Declared ahead of its body because the two need each other: Recorded names it as its closer, and
// its call operator reads a Recorded through `watched`.
struct RecordClose;
using Recorded = win32::Scoped<int*, RecordClose>;

// What the recording owner gave back, in order, and what the watched owner held meanwhile.
std::vector<int*> closed;
std::vector<int*> held_while_closing;
// Not owned, and null unless a test wants to see an owner during the close. It can outlive the
// owner it points to, so SetUp clears it before the next test.
const Recorded* watched = nullptr;

struct RecordClose {
  void operator()(int* handle) const noexcept {
    closed.push_back(handle);
    if (watched != nullptr) held_while_closing.push_back(watched->Get());
  }
};

class ScopedOwner : public ::testing::Test {
 protected:
  // The records are globals that outlive the fixture, so every test has to start by emptying them.
  void SetUp() override {
    closed.clear();
    held_while_closing.clear();
    watched = nullptr;
  }
  // Only the addresses matter: three distinct, non-null values that stand in as handles and are
  // never dereferenced.
  int handles_[3] = {};
  int* const first_ = &handles_[0];
  int* const second_ = &handles_[1];
  int* const third_ = &handles_[2];
};

TEST_F(ScopedOwner, GivesItsHandleBackOnceAtScopeExit) {
  { const Recorded owner(first_); }
  EXPECT_EQ(closed, std::vector<int*>{first_});
  { const Recorded none; }
  EXPECT_EQ(closed, std::vector<int*>{first_});  // no handle, nothing given back
}

TEST_F(ScopedOwner, AMovedFromOwnerGivesBackNothing) {
  {
    // Declared outside the inner block so that it outlives `to`. The last check then shows that
    // the destructor of the emptied owner adds no second entry for first_.
    Recorded from(first_);
    {
      const Recorded to(std::move(from));
      EXPECT_EQ(from.Get(), nullptr);
      EXPECT_EQ(to.Get(), first_);
    }
    EXPECT_EQ(closed, std::vector<int*>{first_});
  }
  EXPECT_EQ(closed, std::vector<int*>{first_});
}

TEST_F(ScopedOwner, MoveAssignmentGivesBackTheHandleItReplaces) {
  {
    Recorded from(first_);
    Recorded to(second_);
    // The replaced second_ is given back during the assignment, not at scope exit. After it `from`
    // is empty, so leaving the block adds just one first_, from `to`.
    to = std::move(from);
    EXPECT_EQ(closed, std::vector<int*>{second_});
    EXPECT_EQ(to.Get(), first_);
  }
  // The extra parentheses keep the macro from splitting the braced list at its comma.
  EXPECT_EQ(closed, (std::vector<int*>{second_, first_}));
}

TEST_F(ScopedOwner, ResetAndRelease) {
  {
    Recorded owner(first_);
    owner.Reset(first_);  // the same handle: kept, not given back
    EXPECT_TRUE(closed.empty());
    owner.Reset(second_);
    EXPECT_EQ(closed, std::vector<int*>{first_});
    EXPECT_EQ(owner.Release(), second_);  // let go of: someone else gives it back
    EXPECT_FALSE(owner);
    owner.Reset(third_);
  }
  // second_ is absent because Release handed it out without closing it. first_ went at the second
  // Reset, and third_ at the end of the block.
  EXPECT_EQ(closed, (std::vector<int*>{first_, third_}));
}

TEST_F(ScopedOwner, TheHandleIsStillHeldWhileItIsGivenBack) {
  // A window's procedure knows the window by its owner's handle, also during WM_DESTROY.
  Recorded owner(first_);
  watched = &owner;
  // Reset runs the closer, which asks this same owner for its handle through `watched`. An owner
  // that cleared its handle before closing would have recorded nullptr here instead of first_.
  owner.Reset();
  EXPECT_EQ(held_while_closing, std::vector<int*>{first_});
  EXPECT_EQ(owner.Get(), nullptr);
}

TEST(ScopedHandle, ClosesTheKernelHandle) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  DWORD flags = 0;
  {
    const win32::ScopedHandle owner(event);
    // Used as a probe: the call succeeds only while the handle is open, and the flags themselves
    // are not looked at.
    EXPECT_TRUE(GetHandleInformation(event, &flags));
  }
  // Asked straight after the close, because the system may give the same handle value to a later
  // object.
  EXPECT_FALSE(GetHandleInformation(event, &flags));
}

TEST(ScopedFont, DeletesTheFont) {
  HFONT font =
      CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Shell Dlg");
  ASSERT_NE(font, nullptr);
  { const win32::ScopedFont owner(font); }
  // GetObjectType returns 0 for a handle that no longer names a GDI object.
  EXPECT_EQ(GetObjectType(font), 0u);
}

TEST(Selection, PutsBackTheObjectItReplaced) {
  const win32::WindowDc screen(nullptr);
  ASSERT_NE(screen.Get(), nullptr);
  const win32::ScopedFont font(
      CreateFontW(-20, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Shell Dlg"));
  ASSERT_TRUE(font);
  HGDIOBJ before = GetCurrentObject(screen.Get(), OBJ_FONT);
  // If this font were already the selected one, the last check would hold even without anything
  // being put back.
  ASSERT_NE(before, font.Get());
  {
    // The inner block ends the selection while `font` still exists. A font must not be deleted
    // while a device context has it selected, so the selection has to go first.
    const win32::Selection selected(screen.Get(), font.Get());
    EXPECT_EQ(GetCurrentObject(screen.Get(), OBJ_FONT), font.Get());
  }
  EXPECT_EQ(GetCurrentObject(screen.Get(), OBJ_FONT), before);
}

// A search keeps its folder open until FindClose: meanwhile nobody opens the folder without
// sharing it, afterwards one may again.
class ScopedFindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0U);
    folder_ =
        std::filesystem::path(temp) / (L"ombrisk-find-" + std::to_wstring(GetCurrentProcessId()) +
                                       L"-" + std::to_wstring(GetTickCount64()));
    // create_directory returns false for a folder that already exists, so the test insists on a
    // new one with no leftovers to match.
    ASSERT_TRUE(std::filesystem::create_directory(folder_));
    // The third name lacks the suffix, so a search for `ledger.csv.tmp-*` has something to leave
    // out. Each stream is a temporary, closed again by the end of its statement.
    for (const wchar_t* name : {L"ledger.csv.tmp-1", L"ledger.csv.tmp-2", L"ledger.csv"}) {
      std::ofstream(folder_ / name) << "x";
    }
  }
  void TearDown() override {
    // With an error code remove_all reports failure instead of throwing, so a failed cleanup does
    // not fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Share mode 0 makes the open fail while another handle, such as a search, is reading the
  // folder. Other failures also give false, so a test first needs a true result before the search
  // begins. FILE_FLAG_BACKUP_SEMANTICS is required to open a directory at all.
  bool FolderOpenedUnshared() const {
    const HANDLE folder = CreateFileW(folder_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return false;
    CloseHandle(folder);
    return true;
  }

  std::wstring Pattern(const wchar_t* name) const { return (folder_ / name).wstring(); }

  std::filesystem::path folder_;
};

TEST_F(ScopedFindTest, ClosesTheSearchAtScopeExit) {
  // Left before its last match: Wine lets go of the folder by itself once a search has run out.
  ASSERT_TRUE(FolderOpenedUnshared());
  {
    WIN32_FIND_DATAW found{};
    const win32::ScopedFind search = win32::FindFirst(Pattern(L"ledger.csv.tmp-*").c_str(), found);
    ASSERT_TRUE(search);
    // Just the prefix is checked, since the order in which matches arrive is up to the file
    // system.
    EXPECT_TRUE(std::wstring_view(found.cFileName).starts_with(L"ledger.csv.tmp-"));
    EXPECT_FALSE(FolderOpenedUnshared()) << "an open search does not hold its folder";
  }
  EXPECT_TRUE(FolderOpenedUnshared()) << "the search was not closed";
}

TEST_F(ScopedFindTest, FindNextFileGoesOnWithTheSearch) {
  WIN32_FIND_DATAW found{};
  const win32::ScopedFind search = win32::FindFirst(Pattern(L"ledger.csv.tmp-*").c_str(), found);
  ASSERT_TRUE(search);
  std::vector<std::wstring> names;
  // FindFirst has already filled `found` with the first match, so the name is stored before the
  // search moves on. A plain while loop would lose that one.
  do {
    names.emplace_back(found.cFileName);
  } while (FindNextFileW(search.Get(), &found) != FALSE);
  // Tells the normal end of the search from a real failure, and must be read before another call
  // can change the last error.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"ledger.csv.tmp-1", L"ledger.csv.tmp-2"}));
}

TEST_F(ScopedFindTest, NoMatchIsNoSearch) {
  WIN32_FIND_DATAW found{};
  const win32::ScopedFind none = win32::FindFirst(Pattern(L"*.missing").c_str(), found);
  EXPECT_FALSE(none);
  EXPECT_EQ(none.Get(), nullptr);  // not INVALID_HANDLE_VALUE: nothing to close
  // The error from the search must survive the building of the empty owner, so that callers can
  // tell no match from a missing folder, which gives ERROR_PATH_NOT_FOUND below.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  const win32::ScopedFind no_folder = win32::FindFirst(Pattern(L"missing\\*").c_str(), found);
  EXPECT_FALSE(no_folder);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

// msimg32.dll: a system module that nothing in this program loads otherwise.
TEST(ScopedModule, FreesTheModuleItLoaded) {
  // Were the module already loaded, it would stay loaded after the owner's release and the last
  // check could not succeed.
  ASSERT_EQ(GetModuleHandleW(L"msimg32.dll"), nullptr);
  {
    const win32::ScopedModule module(LoadLibraryW(L"msimg32.dll"));
    ASSERT_TRUE(module);
    // GetModuleHandleW does not raise the load count, so these probes do not keep the module
    // alive.
    EXPECT_EQ(GetModuleHandleW(L"msimg32.dll"), module.Get());
    EXPECT_NE(GetProcAddress(module.Get(), "AlphaBlend"), nullptr);
  }
  EXPECT_EQ(GetModuleHandleW(L"msimg32.dll"), nullptr);
}

TEST(ScopedModule, EachOwnerGivesBackItsOwnLoad) {
  ASSERT_EQ(GetModuleHandleW(L"msimg32.dll"), nullptr);
  // Windows counts loads per module: 1 here, 2 inside the block, 1 after it and 0 after Reset,
  // when the module is unmapped.
  win32::ScopedModule first(LoadLibraryW(L"msimg32.dll"));
  {
    const win32::ScopedModule second(LoadLibraryW(L"msimg32.dll"));
    ASSERT_TRUE(second);
    EXPECT_EQ(second.Get(), first.Get());  // one module, loaded twice
  }
  EXPECT_EQ(GetModuleHandleW(L"msimg32.dll"), first.Get())
      << "more than the second load was given back";
  first.Reset();
  EXPECT_EQ(GetModuleHandleW(L"msimg32.dll"), nullptr);
}

class ScopedKeyTest : public testing::ScratchRegistry {};

TEST_F(ScopedKeyTest, OpensAnExistingKeyOnlyAndClosesIt) {
  EXPECT_FALSE(win32::OpenKey(HKEY_CURRENT_USER, L"Software\\Missing", KEY_READ));
  EXPECT_FALSE(KeyExists(L"Software\\Missing"));

  HKEY created = nullptr;
  {
    const win32::ScopedKey key =
        win32::CreateKey(HKEY_CURRENT_USER, L"Software\\Made\\Here", KEY_READ);
    ASSERT_TRUE(key);
    // A bare copy of the handle, kept to ask about it once its owner is gone.
    created = key.Get();
    // With every output left null this merely tests whether the handle is an open key.
    EXPECT_EQ(RegQueryInfoKeyW(created, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
  }
  EXPECT_NE(RegQueryInfoKeyW(created, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  // Closing the handle leaves the key in the registry. The scratch registry starts empty, so
  // CreateKey also had to make the parents `Software` and `Made`.
  EXPECT_TRUE(KeyExists(L"Software\\Made\\Here"));
  EXPECT_TRUE(win32::OpenKey(HKEY_CURRENT_USER, L"Software\\Made\\Here", KEY_READ));
}

}  // namespace
}  // namespace ombrisk
