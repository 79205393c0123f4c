// Which network each interface of the table is on now, and when that changes. A plan is sold
// for a line or a SIM card, not for an adapter: one Wi-Fi adapter reaches the phone's hotspot
// in the morning and the home network at night, and one SIM is reached over Wi-Fi one day and
// over USB the next. The source hides who knows the answer: NetworkManager over D-Bus on
// Linux, the Network List Manager over COM on Windows, and, where neither is there, each
// interface being its own network, named by the interface, as the program always counted. A
// network has an id that stays the same from one connection to the next (a NetworkManager
// profile's UUID, the Network List Manager's network GUID, else the interface's name), a name
// a person knows (the Wi-Fi network's SSID, the connection's name), whether it is metered as
// far as the system knows, and whether it is a tunnel whose traffic travels inside another
// link. The source calls back, on the thread that runs the program's events, after anything
// its answers depend on changed; the callback asks again.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace ombrisk {

// Metered as far as the system knows; a guessed yes counts as yes, a guessed no as no.
enum class Metered { kUnknown, kNo, kYes };

struct Network {
  std::string id;
  std::string name;
  Metered metered = Metered::kUnknown;
  bool tunnel = false;
  friend bool operator==(const Network&, const Network&) = default;
};

// An interface as the table gives it: its name (Linux the kernel's, Windows the row's name,
// which carries the adapter's GUID), the name it is shown by (stats/shown_name.h) and the
// table's interface type (IF_TYPE_*). Nothing here is named "interface": windows.h makes that
// a keyword of its own, and Win32 files include these headers too.
struct TableInterface {
  std::string name;
  std::string shown_name;
  std::uint32_t type = 0;
};

class NetworkSource {
 public:
  virtual ~NetworkSource() = default;
  // The network the interface is on now.
  virtual Network NetworkOf(const TableInterface& row) = 0;
  // Replaces the callback run after a change; an empty one runs nothing. The callback may call
  // NetworkOf.
  virtual void SetChanged(std::function<void()> changed) = 0;
  // For a source the system does not notify: reads the system again and calls back when an
  // answer may have changed. The program calls it once a tick at most; a notified source
  // does nothing.
  virtual void Reread() {}
};

// The table's types of a link that carries another's traffic inside it.
constexpr std::uint32_t kIfTypePpp = 23;
constexpr std::uint32_t kIfTypeTunnel = 131;

// Whether the interface is a tunnel by its kind alone: a PPP or tunnel type in the table, or a
// Linux name of a userspace tunnel, a WireGuard link or a PPP link ("tun0", "wg1", "ppp0": the
// kernel gives tun and WireGuard links no type of their own).
bool IsTunnelKind(const TableInterface& row);

// Each interface its own network: the interface's name as the id, its shown name as the name,
// metered unknown, a tunnel by its kind.
Network OwnNetwork(const TableInterface& row);

// The source where the system has none: every answer is OwnNetwork, and nothing ever changes.
class OwnNetworkSource final : public NetworkSource {
 public:
  Network NetworkOf(const TableInterface& row) override { return OwnNetwork(row); }
  void SetChanged(std::function<void()> /*changed*/) override {}
};

}  // namespace ombrisk
