#include "persist/logon_start_linux.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "persist/xdg_linux.h"

namespace ombrisk {
namespace {

// The string-value escapes every desktop entry value takes: a backslash, and the characters a
// line of the file cannot hold as they are.
std::string EscapeStringValue(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Creates every missing folder of `path`, the new ones private to the user.
bool MakeFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool FileHolds(const std::string& path, const std::string& text) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  std::string found;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || found.size() > text.size()) break;
    found.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return found == text;
}

// Replaces `path` with `text`: the old file or the new one, never a part of either.
bool ReplaceFile(const std::string& folder, const std::string& path, const std::string& text) {
  std::string temp = path + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);  // created 0600
  if (fd < 0) return false;
  const bool written = WriteAll(fd, text) && fsync(fd) == 0;
  const bool closed = close(fd) == 0;
  if (!written || !closed || rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  SyncFolder(folder);
  return true;
}

}  // namespace

std::string DesktopExecValue(const std::string& program_path) {
  std::string quoted = "\"";
  for (const char c : program_path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (c == '%') {
      quoted += "%%";  // a lone % would start a field code
    } else {
      quoted += c;
    }
  }
  quoted += '"';
  // The quoting rule applies to the value after its string escapes are undone, so the
  // backslashes the quoting added are escaped once more.
  return EscapeStringValue(quoted);
}

std::string LogonStartLinux::ConfigHome() const {
  return config_home_.empty() ? XdgConfigHome() : config_home_;
}

std::string LogonStartLinux::EntryPath(const std::string& title) const {
  const std::string config = ConfigHome();
  if (config.empty()) return {};
  return config + "/autostart/" + title + ".desktop";
}

void LogonStartLinux::Write(const std::string& title, const std::string& program_path) {
  const std::string config = ConfigHome();
  if (config.empty()) return;
  const std::string folder = config + "/autostart";
  const std::string text =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=" +
      EscapeStringValue(title) +
      "\n"
      "Exec=" +
      DesktopExecValue(program_path) +
      "\n"
      "Icon=ombrisk\n"
      "Terminal=false\n";
  const std::string path = EntryPath(title);
  // Every start writes the entry (twice when autostart is on); one that already says the same
  // is left alone, which spares the disk two synced writes per start.
  if (FileHolds(path, text)) return;
  if (!MakeFolders(folder) || !ReplaceFile(folder, path, text)) {
    // The program runs on either way; the line says why the desktop will not start it.
    std::fprintf(stderr, "ombrisk: could not write the autostart entry in %s: %s\n", folder.c_str(),
                 std::strerror(errno));
  }
}

void LogonStartLinux::Delete(const std::string& title) {
  const std::string path = EntryPath(title);
  if (path.empty()) return;
  if (unlink(path.c_str()) == 0) {
    SyncFolder(ConfigHome() + "/autostart");
  }
}

}  // namespace ombrisk
