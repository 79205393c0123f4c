// What the user reads about the ledger's file: each trouble named with the file and the
// system's reason, none when all is well, and the recovery.
#include "ledger/ledger_notice.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include "ledger/ledger_store.h"

namespace ombrisk {
namespace {

// The expected sentences below spell this path out in full instead of building it from the
// constant, so a change here has to be made in each of them too.
constexpr const char* kPath = "/home/anna/.local/share/Vellicor/ledger.csv";

// Builds a status by hand, without a store or a file behind it. Only the four fields given here
// are set and the rest of LedgerStatus keeps its defaults, so each expected sentence has to follow
// from these four and the path. The interface name defaults to empty because only the kNotRecorded
// row needs one.
LedgerStatus Status(LedgerTrouble trouble, bool writer, std::string reason,
                    std::string interface_name = {}) {
  LedgerStatus status;
  status.writer = writer;
  status.trouble = trouble;
  status.reason = std::move(reason);
  status.interface_name = std::move(interface_name);
  return status;
}

TEST(LedgerNoticeTest, EachTroubleNamesTheFileAndTheReason) {
  struct Case {
    const char* name;
    LedgerStatus status;
    std::string path;
    // The whole message, compared character for character; empty means there is nothing to tell
    // the user.
    std::string text;
  };
  // Two rows share kCannotRead and differ in the writer flag: the writer's text promises that
  // traffic gathers in memory and is added later, a reader's only that earlier data stays on show.
  // The kNone row carries a leftover reason, which must not bring up a message. With reason and
  // path both empty, the colon and the brackets go as well. Reasons appear word for word, in
  // whatever language they come. Adjacent literals are joined as they stand, so the space at the
  // end of a piece counts.
  const std::vector<Case> cases{
      {"all is well", Status(LedgerTrouble::kNone, true, "stale words"), kPath, ""},
      {"the writer cannot read", Status(LedgerTrouble::kCannotRead, true, "Permission denied"),
       kPath,
       "Не удаётся прочитать журнал трафика (/home/anna/.local/share/Vellicor/ledger.csv): "
       "Permission denied. Журнал не перезаписывается, трафик копится в памяти и будет "
       "добавлен к журналу, когда файл прочитается."},
      {"a reader cannot read", Status(LedgerTrouble::kCannotRead, false, "Input/output error"),
       kPath,
       "Не удаётся прочитать журнал трафика (/home/anna/.local/share/Vellicor/ledger.csv): "
       "Input/output error. Показаны данные, прочитанные раньше."},
      {"no copy aside", Status(LedgerTrouble::kCannotKeepAside, true, "Disk quota exceeded"), kPath,
       "Журнал трафика повреждён, а сохранить его копию не удаётся: Disk quota exceeded. Пока "
       "копии нет, журнал трафика (/home/anna/.local/share/Vellicor/ledger.csv) не "
       "перезаписывается, трафик копится в памяти."},
      {"cannot write", Status(LedgerTrouble::kCannotWrite, true, "Нет места на диске"), kPath,
       "Не удаётся записать журнал трафика (/home/anna/.local/share/Vellicor/ledger.csv): Нет "
       "места на диске. Трафик копится в памяти, запись повторяется каждую минуту."},
      {"cannot write, no reason, no path", Status(LedgerTrouble::kCannotWrite, true, ""), "",
       "Не удаётся записать журнал трафика. Трафик копится в памяти, запись повторяется каждую "
       "минуту."},
      {"not recorded", Status(LedgerTrouble::kNotRecorded, false, "", "wlp2s0"), kPath,
       "Другая копия программы ведёт журнал трафика "
       "(/home/anna/.local/share/Vellicor/ledger.csv), но не записывает трафик интерфейса "
       "wlp2s0. Он не сохраняется - закройте другую копию, и журнал поведёт эта."},
      {"the lock cannot be made",
       Status(LedgerTrouble::kCannotLock, false, "Read-only file system"), kPath,
       "Не удаётся занять журнал трафика (/home/anna/.local/share/Vellicor/ledger.csv) для "
       "записи: Read-only file system. Трафик не записывается, попытка повторяется каждую "
       "минуту."},
      {"a folder others may write in",
       Status(LedgerTrouble::kUntrusted, false,
              "others may write in the folder /tmp/shared (mode 1777)"),
       "/tmp/shared/Vellicor/ledger.csv",
       "Журнал трафика (/tmp/shared/Vellicor/ledger.csv) не ведётся: others may write in the "
       "folder /tmp/shared (mode 1777). Папка журнала должна принадлежать вам, и писать в неё "
       "не должен никто другой."},
  };
  for (const Case& c : cases) {
    // EXPECT rather than ASSERT, so one wrong sentence does not hide the rows after it.
    EXPECT_EQ(LedgerTroubleText(c.status, c.path), c.text) << c.name;
  }
}

TEST(LedgerNoticeTest, TheRecoveryNamesTheFile) {
  EXPECT_EQ(LedgerRecoveredText(kPath),
            "Журнал трафика (/home/anna/.local/share/Vellicor/ledger.csv) снова в порядке.");
  // Without a path the brackets and the space before them disappear too.
  EXPECT_EQ(LedgerRecoveredText(""), "Журнал трафика снова в порядке.");
}

}  // namespace
}  // namespace ombrisk
