/*
 * Turns a ledger status into Russian sentences for the user, keeping no state and touching no
 * file. The trouble picks the sentence; path and system reason are spliced in where known, so it
 * still reads whole when either is empty. The recovered and kept-aside texts take no status, so
 * the caller decides when they apply.
 */
#include "ledger/ledger_notice.h"

#include <string>

namespace ombrisk {
namespace {

// "журнал трафика" and the path in brackets, when it is known.
std::string TheLedger(const std::string& path) {
  // Nominative and accusative are the same here, so the phrase serves both as subject and after a
  // verb.
  std::string text = "журнал трафика";
  if (!path.empty()) text += " (" + path + ")";
  return text;
}

// ": <reason>" when the system gave one.
std::string Because(const std::string& reason) { return reason.empty() ? "" : ": " + reason; }

}  // namespace

std::string LedgerTroubleText(const LedgerStatus& status, const std::string& path) {
  switch (status.trouble) {
    case LedgerTrouble::kNone:
      return {};
    case LedgerTrouble::kCannotRead:
      if (status.writer) {
        return "Не удаётся прочитать " + TheLedger(path) + Because(status.reason) +
               ". Журнал не перезаписывается, трафик копится в памяти и будет добавлен к "
               "журналу, когда файл прочитается.";
      }
      // A failed read leaves a reader's earlier ledger in memory, and it has no counts of its own
      // to add later.
      return "Не удаётся прочитать " + TheLedger(path) + Because(status.reason) +
             ". Показаны данные, прочитанные раньше.";
    case LedgerTrouble::kCannotKeepAside:
      return "Журнал трафика повреждён, а сохранить его копию не удаётся" + Because(status.reason) +
             ". Пока копии нет, " + TheLedger(path) +
             " не перезаписывается, трафик копится в памяти.";
    // The minute named here and under kCannotLock is LedgerStore::kSaveIntervalMs; change them
    // together.
    case LedgerTrouble::kCannotWrite:
      return "Не удаётся записать " + TheLedger(path) + Because(status.reason) +
             ". Трафик копится в памяти, запись повторяется каждую минуту.";
    case LedgerTrouble::kCannotLock:
      return "Не удаётся занять " + TheLedger(path) + " для записи" + Because(status.reason) +
             ". Трафик не записывается, попытка повторяется каждую минуту.";
    // TheLedger starts in lower case, so this sentence opening spells the name out.
    case LedgerTrouble::kUntrusted:
      return std::string("Журнал трафика") + (path.empty() ? "" : " (" + path + ")") +
             " не ведётся" + Because(status.reason) +
             ". Папка журнала должна принадлежать вам, и писать в неё не должен никто другой.";
    // No reason is added: UpdateTrouble leaves it empty for this trouble.
    case LedgerTrouble::kNotRecorded:
      return "Другая копия программы ведёт " + TheLedger(path) + ", но не записывает трафик " +
             "интерфейса " +
             (status.shown_name.empty() ? status.interface_name : status.shown_name) +
             ". Он не сохраняется - закройте другую копию, и журнал поведёт эта.";
  }
  return {};
}

std::string LedgerRecoveredText(const std::string& path) {
  std::string text = "Журнал трафика";
  if (!path.empty()) text += " (" + path + ")";
  return text + " снова в порядке.";
}

std::string LedgerKeptAsideText(const std::string& path) {
  // The quoted «.damaged-» must match the names KeepAside gives its copies.
  return "Журнал трафика" + (path.empty() ? std::string() : " (" + path + ")") +
         " был повреждён: строки, которые не удалось прочитать, пропущены. Прежний файл "
         "сохранён рядом, в копии с «.damaged-» в имени.";
}

}  // namespace ombrisk
