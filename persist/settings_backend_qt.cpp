#include "persist/settings_backend_qt.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <string_view>
#include <thread>
#include <utility>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLockFile>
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

// The setting file's name is opened without following a link and without waiting for a
// writer on a FIFO; only a regular file is read. Anything else there (a link, a FIFO, a device)
// reads as no file and is replaced by a regular one at the next write, never written through.
Descriptor OpenRegular(const std::string& path) {
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (fd.Get() < 0 || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return Descriptor();
  return fd;
}

// QSettings reads the file it is given by its name; the name of the descriptor opened above is
// the very file that was checked, whatever takes the settings file's name meanwhile.
QString NameOf(const Descriptor& fd) { return QStringLiteral("/proc/self/fd/%1").arg(fd.Get()); }

// Takes the group's and others' rights away; the owner's rights stay as the user set them.
bool MakePrivate(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  const mode_t mode = info.st_mode & 07777;
  return (mode & 077) == 0 || ::chmod(path.c_str(), mode & 0700) == 0;
}

// Makes the folder if needed (0700 when new) and keeps it private to the user.
bool PrepareFolder(const std::string& folder) {
  if (!QDir().mkpath(QString::fromStdString(folder))) return false;
  return MakePrivate(folder);
}

// Writes all of it, through interrupted and short writes.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Copies what `from` holds into `to`.
bool CopyAll(int from, int to) {
  char buffer[16384];
  for (;;) {
    const ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    if (!WriteAll(to, buffer, static_cast<std::size_t>(got))) return false;
  }
}

// What a writer killed between making its copy and renaming it leaves in the folder: the copy,
// and QSettings' own temporary and lock files beside it, all named after the copy. Only the
// holder of the settings' lock calls this, so no live writer is working on one.
void RemoveLeftCopies(const std::string& folder, const std::string& prefix) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const int dir_fd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (!name.starts_with(prefix)) continue;
    struct stat info {};
    if (::fstatat(dir_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode)) {
      ::unlinkat(dir_fd, entry->d_name, 0);
    }
  }
  ::closedir(dir);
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
  const Descriptor file = OpenRegular(path);
  if (file.Get() < 0) return std::nullopt;
  // A missing, unreadable or garbled file reads as empty: whatever QSettings could parse is
  // there, the rest is missing and gives the defaults.
  QSettings settings(NameOf(file), QSettings::IniFormat);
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
  if (!PrepareFolder(folder)) return false;

  // One writer at a time, by QSettings' own lock on the file's name, which other copies of the
  // program take as well.
  ClearAbandonedLock(path + ".lock.rmlock");
  ClearAbandonedLock(path + ".lock");
  QLockFile lock(QString::fromStdString(path + ".lock"));
  if (!lock.lock()) return false;
  const std::string copy_prefix = app + ".conf.tmp-";
  RemoveLeftCopies(folder, copy_prefix);

  // The new file is made beside the old one from a copy of it, and renamed over its name: a
  // link or a FIFO in the file's place is replaced, and what it points to is never touched.
  std::string copy = folder + "/" + copy_prefix + "XXXXXX";
  Descriptor target(::mkostemp(copy.data(), O_CLOEXEC));  // 0600, a name no one else has
  if (target.Get() < 0) return false;
  const auto discard = [&copy] {
    ::unlink(copy.c_str());
    return false;
  };
  const Descriptor old = OpenRegular(path);
  struct stat old_facts {};
  if (old.Get() >= 0 && ::fstat(old.Get(), &old_facts) == 0) {
    // The owner's rights stay as the user set them; a group's and others' are not copied.
    if (::fchmod(target.Get(), old_facts.st_mode & 0700) != 0 ||
        !CopyAll(old.Get(), target.Get())) {
      return discard();
    }
  }
  if (::close(target.Release()) != 0) return discard();

  const FileIdentity before = Identify(copy);
  {
    QSettings settings(QString::fromStdString(copy), QSettings::IniFormat);
    settings.allKeys();  // parsed whole, as for a read
    settings.setValue(SettingsKey(section, key), QString::fromStdString(value));
    settings.sync();
    // QSettings saves through a temporary file renamed over the copy, so a kept write leaves a
    // new file in its place. The status alone cannot tell: once the copy failed to parse it
    // stays FormatError whether the new one was saved or not.
    const FileIdentity after = Identify(copy);
    const bool replaced =
        after.exists && (after.device != before.device || after.inode != before.inode);
    if (settings.status() == QSettings::AccessError || !replaced) return discard();
  }
  if (::rename(copy.c_str(), path.c_str()) != 0) return discard();
  return SyncFolder(folder);
}

}  // namespace ombrisk
