// NetworkManager's networks as the program reads them, against a stand-in for NetworkManager
// (network_manager_double.py) on a private bus of the test's own: the Wi-Fi network by its
// SSID and metered flag, a wired connection, tunnels, a connection replaced by another
// reaching the callback, and each interface its own network where NetworkManager is absent.
#include <csignal>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "stats/network_source_nm_qt.h"
#include "stats/networks.h"
#include "tests/support/fake_network_source.h"

extern char** environ;

namespace ombrisk {
namespace {

constexpr std::uint32_t kEthernet = 6;
constexpr std::uint32_t kWifi = 71;
constexpr std::uint32_t kOther = 1;

TableInterface Row(const std::string& name, std::uint32_t type) { return {name, name, type}; }

// A bus of the test's own: a session-configured dbus-daemon, ended with the test.
class PrivateBus {
 public:
  PrivateBus() {
    FILE* out = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
    if (out == nullptr) return;
    char line[512];
    if (std::fgets(line, sizeof line, out) != nullptr) address_ = Trimmed(line);
    if (std::fgets(line, sizeof line, out) != nullptr) pid_ = std::stoi(Trimmed(line));
    ::pclose(out);
  }
  ~PrivateBus() {
    if (pid_ > 0) ::kill(pid_, SIGTERM);
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;
  const std::string& address() const { return address_; }

 private:
  static std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
  }
  std::string address_;
  pid_t pid_ = -1;
};

// The stand-in, driven by its commands: each is answered once its signals are on the bus.
class NetworkManagerDouble {
 public:
  explicit NetworkManagerDouble(const std::string& address) {
    int to_child[2];
    int from_child[2];
    if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    posix_spawn_file_actions_addclose(&actions, to_child[1]);
    posix_spawn_file_actions_addclose(&actions, from_child[0]);
    std::string python = "/usr/bin/python3";
    std::string script = OMBRISK_NM_DOUBLE;
    std::string bus = address;
    std::vector<char*> argv{python.data(), script.data(), bus.data(), nullptr};
    if (::posix_spawn(&pid_, python.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(to_child[0]);
    ::close(from_child[1]);
    input_ = ::fdopen(to_child[1], "w");
    output_ = ::fdopen(from_child[0], "r");
    ready_ = Reply() == "ok";
  }
  ~NetworkManagerDouble() { Stop(); }
  NetworkManagerDouble(const NetworkManagerDouble&) = delete;
  NetworkManagerDouble& operator=(const NetworkManagerDouble&) = delete;

  bool ready() const { return ready_; }

  // The stand-in's answer to one command: "ok", or what went wrong.
  std::string Send(const std::string& command) {
    if (input_ == nullptr) return "no stand-in";
    std::string line = command;  // one line, whatever the test's text looks like
    for (char& c : line) {
      if (c == '\n') c = ' ';
    }
    std::fputs((line + "\n").c_str(), input_);
    std::fflush(input_);
    return Reply();
  }

  // Ends the stand-in as a daemon that stops: its name leaves the bus.
  void Stop() {
    if (input_ != nullptr) std::fclose(input_);
    input_ = nullptr;
    if (output_ != nullptr) std::fclose(output_);
    output_ = nullptr;
    if (pid_ > 0) {
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
  }

 private:
  std::string Reply() {
    if (output_ == nullptr) return "no stand-in";
    char line[1024];
    if (std::fgets(line, sizeof line, output_) == nullptr) return "the stand-in ended";
    std::string reply = line;
    if (!reply.empty() && reply.back() == '\n') reply.pop_back();
    return reply;
  }

  pid_t pid_ = -1;
  FILE* input_ = nullptr;
  FILE* output_ = nullptr;
  bool ready_ = false;
};

class NetworkSourceNmTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (QCoreApplication::instance() == nullptr) {
      static int argc = 1;
      static char name[] = "network_source_nm_tests";
      static char* argv[] = {name, nullptr};
      static QCoreApplication application(argc, argv);
    }
  }

  void SetUp() override {
    ASSERT_FALSE(bus_.address().empty()) << "no private bus from dbus-daemon";
    ASSERT_TRUE(double_.ready()) << "the NetworkManager stand-in did not start";
  }

  void Do(const std::string& command) { ASSERT_EQ(double_.Send(command), "ok") << command; }

  // Runs the event loop until `done` holds; false if it still does not after a long while
  // (a guard against a test that would wait for ever, not a measure of speed).
  static bool RunUntil(const std::function<bool()>& done) {
    QTimer guard;
    guard.setSingleShot(true);
    guard.start(30000);
    while (!done() && guard.isActive()) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return done();
  }

  // The hotspot: wlan0 on the phone's Wi-Fi, marked metered.
  void SetUpHotspot() {
    Do(R"({"op": "device", "n": 1, "interface": "wlan0", "type": 2, "metered": 1})");
    Do(R"({"op": "access_point", "n": 1, "ssid": "Pixel 7"})");
    Do(R"({"op": "access_point", "n": 2, "ssid": "HomeNet"})");
    Do(R"({"op": "wifi", "device": 1, "access_point": 1})");
    Do(R"({"op": "activate", "n": 1, "id": "Pixel hotspot", "uuid": "5f1c9a2e-0001",
           "type": "802-11-wireless", "devices": [1]})");
  }

  PrivateBus bus_;
  NetworkManagerDouble double_{bus_.address()};
};

TEST_F(NetworkSourceNmTest, TheWifiNetworkBySsidAndMetered) {
  SetUpHotspot();
  Do(R"({"op": "claim"})");
  NetworkSourceNmQt source(bus_.address());
  EXPECT_TRUE(source.Running());
  EXPECT_EQ(source.NetworkOf(Row("wlan0", kWifi)),
            (Network{"5f1c9a2e-0001", "Pixel 7", Metered::kYes, false}));
  // an interface no connection names is its own network
  EXPECT_EQ(source.NetworkOf(Row("lo", 24)), OwnNetwork(Row("lo", 24)));
}

TEST_F(NetworkSourceNmTest, MeteredAsNetworkManagerSaysAGuessCountingAsTheAnswer) {
  Do(R"({"op": "device", "n": 1, "interface": "eth0", "type": 1, "metered": 0})");
  Do(R"({"op": "activate", "n": 1, "id": "Wired connection 1", "uuid": "e7e70001",
         "type": "802-3-ethernet", "devices": [1]})");
  Do(R"({"op": "claim"})");
  struct Case {
    int value;
    Metered metered;
  };
  // NMMetered: 0 unknown, 1 yes, 2 no, 3 guessed yes, 4 guessed no
  const std::vector<Case> cases{{0, Metered::kUnknown}, {1, Metered::kYes}, {2, Metered::kNo},
                                {3, Metered::kYes},     {4, Metered::kNo},  {9, Metered::kUnknown}};
  for (const Case& c : cases) {
    Do(R"({"op": "metered", "device": 1, "metered": )" + std::to_string(c.value) + "}");
    NetworkSourceNmQt source(bus_.address());
    // a wired connection is named by the connection's name
    EXPECT_EQ(source.NetworkOf(Row("eth0", kEthernet)),
              (Network{"e7e70001", "Wired connection 1", c.metered, false}))
        << "Metered " << c.value;
  }
}

TEST_F(NetworkSourceNmTest, TunnelsAndTheLinksBeneathThem) {
  SetUpHotspot();
  // a VPN over the Wi-Fi, listed before the Wi-Fi's connection: its device is the Wi-Fi's, its
  // tun interface a connection of its own
  Do(R"({"op": "activate", "n": 0, "id": "Work VPN", "uuid": "a0a00002", "type": "vpn",
         "vpn": true, "devices": [1]})");
  Do(R"({"op": "device", "n": 2, "interface": "tun0", "type": 16, "metered": 0})");
  Do(R"({"op": "activate", "n": 3, "id": "tun0", "uuid": "a0a00003", "type": "tun",
         "devices": [2]})");
  Do(R"({"op": "device", "n": 3, "interface": "wg0", "type": 29, "metered": 0})");
  Do(R"({"op": "activate", "n": 4, "id": "wg-office", "uuid": "a0a00004", "type": "wireguard",
         "devices": [3]})");
  // PPPoE: the Ethernet carries the ppp link
  Do(R"({"op": "device", "n": 4, "interface": "eth0", "type": 1, "metered": 2,
         "ip_interface": "ppp0"})");
  Do(R"({"op": "activate", "n": 5, "id": "DSL", "uuid": "a0a00005", "type": "pppoe",
         "devices": [4]})");
  // a modem: its ppp link is the link itself
  Do(R"({"op": "device", "n": 5, "interface": "ttyUSB0", "type": 8, "metered": 1,
         "ip_interface": "ppp1"})");
  Do(R"({"op": "activate", "n": 6, "id": "Mobile", "uuid": "a0a00006", "type": "gsm",
         "devices": [5]})");
  // one device between two connections: the one going down, listed first, and the one up
  Do(R"({"op": "device", "n": 6, "interface": "eth1", "type": 1, "metered": 0})");
  Do(R"({"op": "activate", "n": 7, "id": "Old", "uuid": "a0a00007", "type": "802-3-ethernet",
         "devices": [6], "state": 3})");
  Do(R"({"op": "activate", "n": 8, "id": "New", "uuid": "a0a00008", "type": "802-3-ethernet",
         "devices": [6], "state": 2})");
  Do(R"({"op": "claim"})");
  NetworkSourceNmQt source(bus_.address());
  struct Case {
    TableInterface row;
    Network network;
  };
  const std::vector<Case> cases{
      {Row("wlan0", kWifi), {"5f1c9a2e-0001", "Pixel 7", Metered::kYes, false}},
      {Row("tun0", kOther), {"a0a00003", "tun0", Metered::kUnknown, true}},
      {Row("wg0", kOther), {"a0a00004", "wg-office", Metered::kUnknown, true}},
      {Row("eth0", kEthernet), {"a0a00005", "DSL", Metered::kNo, false}},
      {Row("ppp0", 23), {"a0a00005", "DSL", Metered::kNo, true}},
      {Row("ppp1", 23), {"a0a00006", "Mobile", Metered::kYes, false}},
      {Row("eth1", kEthernet), {"a0a00008", "New", Metered::kUnknown, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(source.NetworkOf(c.row), c.network) << c.row.name;
  }
}

TEST_F(NetworkSourceNmTest, AConnectionReplacedByAnotherReachesTheCallback) {
  SetUpHotspot();
  Do(R"({"op": "claim"})");
  NetworkSourceNmQt source(bus_.address());
  ASSERT_EQ(source.NetworkOf(Row("wlan0", kWifi)).id, "5f1c9a2e-0001");
  int calls = 0;
  source.SetChanged([&calls] { ++calls; });
  // home: another access point, another connection, not metered
  Do(R"({"op": "wifi", "device": 1, "access_point": 2})");
  Do(R"({"op": "metered", "device": 1, "metered": 4})");
  Do(R"({"op": "replace", "old": 1, "new": 2, "id": "Home", "uuid": "0b7e44d1-0002",
         "type": "802-11-wireless", "devices": [1]})");
  const Network home{"0b7e44d1-0002", "HomeNet", Metered::kNo, false};
  EXPECT_TRUE(RunUntil([&] { return calls > 0 && source.NetworkOf(Row("wlan0", kWifi)) == home; }))
      << "calls " << calls << ", wlan0 on " << source.NetworkOf(Row("wlan0", kWifi)).name;
  // the profile marked metered: nothing but the device's PropertiesChanged says so
  const int at_home = calls;
  Do(R"({"op": "metered", "device": 1, "metered": 1})");
  EXPECT_TRUE(RunUntil([&] {
    return calls > at_home && source.NetworkOf(Row("wlan0", kWifi)).metered == Metered::kYes;
  }));
  // the connection goes down: wlan0 is its own network again
  const int before = calls;
  Do(R"({"op": "deactivate", "n": 2})");
  EXPECT_TRUE(RunUntil([&] {
    return calls > before &&
           source.NetworkOf(Row("wlan0", kWifi)) == OwnNetwork(Row("wlan0", kWifi));
  }));
}

TEST_F(NetworkSourceNmTest, TheSignalsReachTheWatchAsAMoveOfTheInterface) {
  SetUpHotspot();
  Do(R"({"op": "claim"})");
  NetworkSourceNmQt source(bus_.address());
  const std::vector<TableInterface> table{Row("wlan0", kWifi), Row("eth0", kEthernet)};
  NetworkWatch watch;
  std::vector<NetworkChange> moves;
  auto fold = [&] {
    std::vector<InterfaceNetwork> answers;
    for (const TableInterface& row : table) answers.push_back({row.name, source.NetworkOf(row)});
    for (NetworkChange& change : watch.Replace(answers)) {
      if (change.NetworkMoved()) moves.push_back(std::move(change));
    }
  };
  source.SetChanged(fold);
  fold();
  moves.clear();
  const Network hotspot{"5f1c9a2e-0001", "Pixel 7", Metered::kYes, false};
  ASSERT_EQ(watch.NetworkOf("wlan0"), hotspot);
  Do(R"({"op": "wifi", "device": 1, "access_point": 2})");
  Do(R"({"op": "metered", "device": 1, "metered": 2})");
  Do(R"({"op": "replace", "old": 1, "new": 2, "id": "Home", "uuid": "0b7e44d1-0002",
         "type": "802-11-wireless", "devices": [1]})");
  const Network home{"0b7e44d1-0002", "HomeNet", Metered::kNo, false};
  EXPECT_TRUE(RunUntil([&] { return watch.NetworkOf("wlan0") == home; }));
  // however many readings it took, wlan0 moved from the hotspot, through no network of
  // NetworkManager's perhaps, to home; eth0, which no connection names, never moved
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.front().before, hotspot);
  EXPECT_EQ(moves.back().after, home);
  for (const NetworkChange& move : moves) EXPECT_EQ(move.interface_name, "wlan0");
  EXPECT_EQ(watch.NetworkOf("eth0"), OwnNetwork(Row("eth0", kEthernet)));
}

TEST_F(NetworkSourceNmTest, WithoutNetworkManagerEachInterfaceIsItsOwnNetwork) {
  SetUpHotspot();  // the objects are there, but nobody owns NetworkManager's name
  NetworkSourceNmQt source(bus_.address());
  EXPECT_FALSE(source.Running());
  EXPECT_EQ(source.NetworkOf(Row("wlan0", kWifi)), OwnNetwork(Row("wlan0", kWifi)));
  EXPECT_EQ(source.NetworkOf(Row("tun0", kOther)), OwnNetwork(Row("tun0", kOther)));
}

TEST_F(NetworkSourceNmTest, NoBusAtAllIsNoNetworkManager) {
  NetworkSourceNmQt source("unix:path=/nonexistent/ombrisk-no-bus-" + std::to_string(::getpid()));
  EXPECT_FALSE(source.Running());
  EXPECT_EQ(source.NetworkOf(Row("wlan0", kWifi)), OwnNetwork(Row("wlan0", kWifi)));
}

TEST_F(NetworkSourceNmTest, NetworkManagerStartingAndStoppingReachesTheCallback) {
  SetUpHotspot();
  NetworkSourceNmQt source(bus_.address());
  ASSERT_FALSE(source.Running());
  int calls = 0;
  source.SetChanged([&calls] { ++calls; });
  Do(R"({"op": "claim"})");
  EXPECT_TRUE(RunUntil([&] { return calls > 0 && source.Running(); }));
  EXPECT_EQ(source.NetworkOf(Row("wlan0", kWifi)).name, "Pixel 7");
  const int before = calls;
  double_.Stop();
  EXPECT_TRUE(RunUntil([&] { return calls > before && !source.Running(); }));
  EXPECT_EQ(source.NetworkOf(Row("wlan0", kWifi)), OwnNetwork(Row("wlan0", kWifi)));
}

}  // namespace
}  // namespace ombrisk
