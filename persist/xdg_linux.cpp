#include "persist/xdg_linux.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ombrisk {
namespace {

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // A user without an entry also gives 0, with found left null, so both are tested. The strings in
  // entry point into buffer; returning pw_dir as a std::string copies it before buffer goes.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return {};
}

// Whether `group` is the user's private group: the user's own primary group, named as the user,
// with no other member. Systems that give each user such a group often set the umask to 002,
// and their folders are then open to that group, which is the user alone.
bool IsPrivateGroup(gid_t group) {
  std::vector<char> buffer(16384);
  passwd user{};
  passwd* found_user = nullptr;
  if (getpwuid_r(geteuid(), &user, buffer.data(), buffer.size(), &found_user) != 0 ||
      found_user == nullptr || user.pw_gid != group || user.pw_name == nullptr) {
    return false;
  }
  const std::string name = user.pw_name;
  std::vector<char> group_buffer(65536);
  struct group entry {};
  struct group* found_group = nullptr;
  if (getgrgid_r(group, &entry, group_buffer.data(), group_buffer.size(), &found_group) != 0 ||
      found_group == nullptr || entry.gr_name == nullptr || name != entry.gr_name) {
    return false;
  }
  for (char** member = entry.gr_mem; member != nullptr && *member != nullptr; ++member) {
    if (name != *member) return false;
  }
  return true;
}

}  // namespace

std::string XdgConfigHome() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/') {
    return config;
  }
  const std::string home = HomeFolder();
  return home.empty() ? std::string() : home + "/.config";
}

std::string XdgDataHome() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') {
    std::string folder = data;
    // "/srv/data/" names the folder "/srv/data"; the root stays "/".
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
  }
  const std::string home = HomeFolder();
  return home.empty() ? std::string() : home + "/.local/share";
}

std::string FolderDistrust(const std::string& folder, bool follow_link) {
  struct stat info {};
  const int found = follow_link ? ::stat(folder.c_str(), &info) : ::lstat(folder.c_str(), &info);
  if (found != 0) {
    char text[256] = {};
    // GNU's strerror_r: the text may be a static one rather than `text`.
    return std::string(::strerror_r(errno, text, sizeof text)) + ": " + folder;
  }
  if (S_ISLNK(info.st_mode)) return "the folder " + folder + " is a symbolic link";
  if (!S_ISDIR(info.st_mode)) return folder + " is not a folder";
  if (info.st_uid != ::geteuid()) {
    return "the folder " + folder + " belongs to another user (uid " + std::to_string(info.st_uid) +
           ")";
  }
  const bool group_may_write = (info.st_mode & S_IWGRP) != 0 && !IsPrivateGroup(info.st_gid);
  if ((info.st_mode & S_IWOTH) != 0 || group_may_write) {
    char mode[8] = {};
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777U));
    return "others may write in the folder " + folder + " (mode " + mode + ")";
  }
  return {};
}

bool SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // Decided before close, which may overwrite errno.
  const bool synced = ::fsync(fd) == 0 || errno == EINVAL;  // EINVAL: nothing to sync there
  ::close(fd);
  return synced;
}

}  // namespace ombrisk
