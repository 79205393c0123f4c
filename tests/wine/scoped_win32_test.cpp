// The handle owners: each handle given back once, by its last owner only, and still held while
// it is given back; then the real owners on real handles, which are gone afterwards.
#include "base/scoped_win32.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

#include <windows.h>

#include "tests/wine/scratch_registry.h"

namespace ombrisk {
namespace {

struct RecordClose;
using Recorded = win32::Scoped<int*, RecordClose>;

// What the recording owner gave back, in order, and what the watched owner held meanwhile.
std::vector<int*> closed;
std::vector<int*> held_while_closing;
const Recorded* watched = nullptr;

struct RecordClose {
  void operator()(int* handle) const noexcept {
    closed.push_back(handle);
    if (watched != nullptr) held_while_closing.push_back(watched->Get());
  }
};

class ScopedOwner : public ::testing::Test {
 protected:
  void SetUp() override {
    closed.clear();
    held_while_closing.clear();
    watched = nullptr;
  }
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
    to = std::move(from);
    EXPECT_EQ(closed, std::vector<int*>{second_});
    EXPECT_EQ(to.Get(), first_);
  }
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
  EXPECT_EQ(closed, (std::vector<int*>{first_, third_}));
}

TEST_F(ScopedOwner, TheHandleIsStillHeldWhileItIsGivenBack) {
  // A window's procedure knows the window by its owner's handle, also during WM_DESTROY.
  Recorded owner(first_);
  watched = &owner;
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
    EXPECT_TRUE(GetHandleInformation(event, &flags));
  }
  EXPECT_FALSE(GetHandleInformation(event, &flags));
}

TEST(ScopedFont, DeletesTheFont) {
  HFONT font =
      CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Shell Dlg");
  ASSERT_NE(font, nullptr);
  { const win32::ScopedFont owner(font); }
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
  ASSERT_NE(before, font.Get());
  {
    const win32::Selection selected(screen.Get(), font.Get());
    EXPECT_EQ(GetCurrentObject(screen.Get(), OBJ_FONT), font.Get());
  }
  EXPECT_EQ(GetCurrentObject(screen.Get(), OBJ_FONT), before);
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
    created = key.Get();
    EXPECT_EQ(RegQueryInfoKeyW(created, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
  }
  EXPECT_NE(RegQueryInfoKeyW(created, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_TRUE(KeyExists(L"Software\\Made\\Here"));
  EXPECT_TRUE(win32::OpenKey(HKEY_CURRENT_USER, L"Software\\Made\\Here", KEY_READ));
}

}  // namespace
}  // namespace ombrisk
