// The networks on Windows: the Network List Manager, through COM. Each of its connections names
// the adapter it is made on by the adapter's GUID, which the interface table's row carries in
// its name ("\DEVICE\TCPIP_{...}"); the connection's network gives the id (its GUID as text) and
// the name people know (the one Windows shows, "HomeNet", "Network 2"). Where the cost API is
// there (Windows 8 and later), the connection's cost says whether it is metered: unrestricted
// is not, a fixed or variable cost is; without it, or with an unknown cost, metered is unknown.
// The Network List Manager knows no tunnels: a tunnel is one by its table type (PPP, tunnel).
// An interface no connected connection names, and every interface where COM, the class or a
// call is missing or fails (Windows without the service, Wine), is its own network.
//
// Windows is not asked to notify: the program asks for a fresh reading (Reread) once a tick at
// most, and the callback runs when an answer changed.
#pragma once

#include <functional>
#include <map>
#include <string>

#include <windows.h>

#include "stats/network_source.h"

struct INetworkListManager;

namespace ombrisk {

class NetworkSourceWin32 final : public NetworkSource {
 public:
  // Reads the Network List Manager, or the COM class given (tests: one that does not exist).
  explicit NetworkSourceWin32(const GUID* list_manager_class = nullptr);
  ~NetworkSourceWin32() override;
  NetworkSourceWin32(const NetworkSourceWin32&) = delete;
  NetworkSourceWin32& operator=(const NetworkSourceWin32&) = delete;

  Network NetworkOf(const TableInterface& row) override;
  void SetChanged(std::function<void()> changed) override;
  void Reread() override;

  // Whether the last reading came from the Network List Manager.
  bool Running() const { return manager_ != nullptr; }

  // What a connection's cost (NLM_CONNECTION_COST flags) says of metered.
  static Metered MeteredFromCost(DWORD cost);
  // The adapter GUID a row's name carries, in capitals with its braces; empty without one.
  static std::string AdapterGuid(const std::string& interface_name);

 private:
  // The networks of the connected connections, by adapter GUID.
  std::map<std::string, Network> Read() const;

  bool com_initialized_ = false;
  INetworkListManager* manager_ = nullptr;
  std::function<void()> changed_;
  std::map<std::string, Network> networks_;
};

}  // namespace ombrisk
