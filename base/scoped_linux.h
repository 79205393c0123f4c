// The owner of a file descriptor the Linux program opens (a file, a lock, a socket): closed
// exactly once when its owner goes, also when a failure passes through. An owner moves and
// never copies; a moved-from owner closes nothing.
#pragma once

#include <utility>

#include <unistd.h>

namespace ombrisk {

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) noexcept : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : fd_(other.Release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = other.Release();
    }
    return *this;
  }
  ~Descriptor() { Close(); }
  [[nodiscard]] int Get() const noexcept { return fd_; }
  // Hands the descriptor over: this owner closes nothing any more.
  int Release() noexcept { return std::exchange(fd_, -1); }

 private:
  void Close() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  int fd_;
};

}  // namespace ombrisk
