// Starts a program with netlink denied: socket(AF_NETLINK, ...) fails with EACCES, as under a
// sandbox that forbids it, and every other system call goes through. The filter is inherited
// across exec and cannot be lifted, so the program meets a system without a network table.
//
// usage: netlink_denied PROGRAM [ARGUMENT...]

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

#if defined(__x86_64__)
constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#else
#error "netlink_denied: no audit architecture for this target"
#endif

constexpr sock_filter Statement(unsigned short code, unsigned k) {
  return sock_filter{code, 0, 0, k};
}
constexpr sock_filter Jump(unsigned short code, unsigned k, unsigned char if_true,
                           unsigned char if_false) {
  return sock_filter{code, if_true, if_false, k};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: netlink_denied PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  // A call made under another architecture's numbering (the 32-bit entry of a 64-bit kernel)
  // would slip past the number check: such calls are refused outright.
  const sock_filter program[] = {
      Statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      Jump(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
      Statement(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
      Statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      Jump(BPF_JMP | BPF_JEQ | BPF_K, SYS_socket, 0, 3),
      // The domain is the first argument; its low 32 bits are the int the caller passed.
      Statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
      Jump(BPF_JMP | BPF_JEQ | BPF_K, AF_NETLINK, 0, 1),
      Statement(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EACCES & SECCOMP_RET_DATA)),
      Statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog filter{static_cast<unsigned short>(sizeof program / sizeof program[0]),
                          const_cast<sock_filter*>(program)};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) {
    std::fprintf(stderr, "netlink_denied: no seccomp filter: %s\n", std::strerror(errno));
    return 77;
  }
  execv(argv[1], argv + 1);
  std::fprintf(stderr, "netlink_denied: cannot run %s: %s\n", argv[1], std::strerror(errno));
  return 127;
}
