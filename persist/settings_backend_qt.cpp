#include "persist/settings_backend_qt.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/scoped_linux.h"
#include "persist/xdg_linux.h"

namespace ombrisk {
namespace {

// The application name becomes a folder and a file name: only a plain name will do.
bool PlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

QString SettingsKey(const std::string& section, const std::string& key) {
  return QString::fromStdString(section) + u'/' + QString::fromStdString(key);
}

// The settings file's name is looked at without following a link and without waiting for a
// writer on a FIFO; only a regular file is read.
Descriptor OpenRegular(const std::string& path) {
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (fd.Get() < 0 || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return Descriptor();
  return fd;
}

// Takes the group's and others' rights away; the owner's rights stay as the user set them.
bool TakeOthersRights(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return false;
  const mode_t mode = info.st_mode & 07777;
  return (mode & 077) == 0 || ::fchmod(fd, mode & 0700) == 0;
}

// The folder made if needed (0700 when new) and kept private to the user.
bool PrepareFolder(const std::string& folder) {
  if (!QDir().mkpath(QString::fromStdString(folder))) return false;
  const Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return fd.Get() >= 0 && TakeOthersRights(fd.Get());
}

// The file made ready for QSettings, which saves through a temporary file renamed over the
// name and keeps the mode of the file it replaces, but follows a link at the name to its target
// and writes there. A new file starts out 0600. Whatever else stands at the name (a link, to a
// file of the user's elsewhere or to nothing, a FIFO, a device) is replaced by an empty regular
// file first, so what a link pointed to is never written or made private; a folder there is
// left, and the write fails.
bool PrepareFile(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return false;
  if (::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    std::string empty = path + ".tmp-XXXXXX";
    const Descriptor made(::mkostemp(empty.data(), O_CLOEXEC));  // 0600, a name no one else has
    if (made.Get() < 0) return false;
    if (::rename(empty.c_str(), path.c_str()) != 0) {
      ::unlink(empty.c_str());
      return false;
    }
  } else {
    // O_EXCL: a name that is taken meanwhile is not opened, whatever took it.
    const Descriptor made(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  }
  const Descriptor file = OpenRegular(path);
  return file.Get() >= 0 && TakeOthersRights(file.Get());
}

struct FileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
};

FileIdentity Identify(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return {};
  return {true, info.st_dev, info.st_ino};
}

// QSettings lets one writer at a time at the file through a lock file beside it, and a writer
// that takes over the lock of a dead one first takes a second lock, the first one's name with
// ".rmlock" added, so that two of them do not remove it at once. A writer killed between
// making either file and writing its owner into it leaves it empty, naming no owner, and
// QSettings then waits half a minute before it takes such a lock over, the window's thread
// blocked all the while (an empty ".rmlock" holds up the taking over of a dead writer's lock
// just as long). A live writer fills its lock file at once, so one that stays empty for a
// moment is abandoned, and goes.
void ClearAbandonedLock(const std::string& lock_path) {
  using std::chrono::milliseconds;
  constexpr milliseconds kMoment(200);
  const auto first_seen = std::chrono::steady_clock::now();
  for (;;) {
    struct stat info {};
    if (::stat(lock_path.c_str(), &info) != 0 || info.st_size != 0) return;
    const auto modified = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(info.st_mtim.tv_sec) +
            std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
    if (std::chrono::system_clock::now() - modified >= kMoment ||
        std::chrono::steady_clock::now() - first_seen >= kMoment) {
      ::unlink(lock_path.c_str());
      return;
    }
    std::this_thread::sleep_for(milliseconds(10));
  }
}

}  // namespace

SettingsBackendQt::SettingsBackendQt() : config_home_(XdgConfigHome()) {}

SettingsBackendQt::SettingsBackendQt(std::string config_home)
    : config_home_(std::move(config_home)) {}

std::string SettingsBackendQt::FilePath(const std::string& app) const {
  if (!PlainName(app)) return {};
  return config_home_ + "/" + app + "/" + app + ".conf";
}

std::optional<std::string> SettingsBackendQt::Read(const std::string& app,
                                                   const std::string& section,
                                                   const std::string& key) {
  const std::string path = FilePath(app);
  if (path.empty()) return std::nullopt;
  // A link, a FIFO or a device at the name reads as no file.
  if (OpenRegular(path).Get() < 0) return std::nullopt;
  // A missing, unreadable or garbled file reads as empty: whatever QSettings could parse is
  // there, the rest is missing and gives the defaults.
  QSettings settings(QString::fromStdString(path), QSettings::IniFormat);
  // QSettings parses a file section by section as keys are asked for, and misses a key written
  // in another section ("Config\interf1" under [General]) that a full parse finds and the next
  // write keeps: parsed whole, a read tells what the file holds whatever was read before.
  settings.allKeys();
  const QVariant value = settings.value(SettingsKey(section, key));
  if (!value.isValid()) return std::nullopt;
  // The program writes only texts, and QSettings quotes what it would read back otherwise. A
  // hand-edited "0,5" comes back as a list, which is the text joined again.
  if (value.typeId() == QMetaType::QStringList) {
    return value.toStringList().join(u',').toStdString();
  }
  // A list with an "@" form among its parts ("@tx,7", "@ByteArray(a),7") comes as a list of
  // variants, and QSettings writes "@tx" back escaped, as "@@tx", which the next parse reads as
  // a list of texts: its texts joined are the same text both ways. A part that holds no text
  // ("@Invalid()", a serialized number) leaves the whole without one, as it does alone.
  if (value.typeId() == QMetaType::QVariantList) {
    QStringList parts;
    for (const QVariant& part : value.toList()) {
      if (part.typeId() != QMetaType::QString && part.typeId() != QMetaType::QByteArray) {
        return std::nullopt;
      }
      parts.append(part.typeId() == QMetaType::QString ? part.toString()
                                                       : QString::fromUtf8(part.toByteArray()));
    }
    return parts.join(u',').toStdString();
  }
  if (value.typeId() == QMetaType::QByteArray) return value.toByteArray().toStdString();
  if (!value.canConvert<QString>()) return std::nullopt;
  return value.toString().toStdString();
}

bool SettingsBackendQt::Write(const std::string& app, const std::string& section,
                              const std::string& key, const std::string& value) {
  const std::string path = FilePath(app);
  if (path.empty()) return false;
  const std::string folder = config_home_ + "/" + app;
  if (!PrepareFolder(folder) || !PrepareFile(path)) return false;

  ClearAbandonedLock(path + ".lock.rmlock");
  ClearAbandonedLock(path + ".lock");
  const FileIdentity before = Identify(path);
  const QString settings_key = SettingsKey(section, key);
  QSettings settings(QString::fromStdString(path), QSettings::IniFormat);
  settings.allKeys();  // parsed whole, as for a read
  const QVariant previous = settings.value(settings_key);
  settings.setValue(settings_key, QString::fromStdString(value));
  settings.sync();
  // QSettings saves through a temporary file renamed over the old one, so a kept write leaves
  // a new file in place. The status alone cannot tell: once the old file failed to parse it
  // stays FormatError whether the new one was saved or not.
  const FileIdentity after = Identify(path);
  const bool replaced =
      after.exists && (after.device != before.device || after.inode != before.inode);
  if (settings.status() == QSettings::AccessError || !replaced) {
    // QSettings shares its unsaved changes with every later instance on the same file; the
    // value put back keeps later reads telling what the disk holds.
    if (previous.isValid()) {
      settings.setValue(settings_key, previous);
    } else {
      settings.remove(settings_key);
    }
    settings.sync();
    return false;
  }
  const Descriptor file = OpenRegular(path);
  return file.Get() >= 0 && TakeOthersRights(file.Get()) && SyncFolder(folder);
}

}  // namespace ombrisk
