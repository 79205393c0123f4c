// The networks on Linux: NetworkManager's active connections on the system bus (or the bus at
// a given address), read through Qt D-Bus. Each active connection names its devices; a
// device's interface (and its IP interface, a modem's ppp0 or PPPoE's) is on the connection's
// network: its UUID as the id, the Wi-Fi network's SSID or else the connection's name as the
// name, the device's Metered property as the flag (yes and guessed yes are metered, no and
// guessed no are not). NetworkManager's vpn, wireguard and tun connections are tunnels, and so
// is PPPoE's ppp interface, which travels inside its Ethernet link. A VPN's devices are the
// link it travels over: they stay on that link's own network (the VPN's tun interface has an
// active connection of its own, of type tun). An interface no active connection names, or
// every interface where NetworkManager is not running (no owner of its name on the bus, or no
// bus at all), is its own network (OwnNetwork).
//
// Nothing is polled: the answers are read at the start and again after NetworkManager's
// change signals (PropertiesChanged, StateChanged) or a change of its name's owner, all that
// arrives within one pass of the event loop read once; the callback runs when an answer
// changed. The signals are delivered by the Qt event loop of the thread that made the source.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "stats/network_source.h"

namespace ombrisk {

class NetworkSourceNmQt final : public NetworkSource {
 public:
  // Watches NetworkManager on the system bus, or on the bus at `bus_address`.
  explicit NetworkSourceNmQt(const std::string& bus_address = {});
  ~NetworkSourceNmQt() override;
  NetworkSourceNmQt(const NetworkSourceNmQt&) = delete;
  NetworkSourceNmQt& operator=(const NetworkSourceNmQt&) = delete;

  Network NetworkOf(const TableInterface& row) override;
  void SetChanged(std::function<void()> changed) override;

  // Whether the last reading came from NetworkManager.
  bool Running() const { return running_; }

 private:
  struct Bus;
  void Read();

  std::unique_ptr<Bus> bus_;
  std::function<void()> changed_;
  bool running_ = false;
  // The networks NetworkManager names, by interface.
  std::map<std::string, Network, std::less<>> networks_;
};

}  // namespace ombrisk
