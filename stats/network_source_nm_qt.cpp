// NetworkManager's active connections, their devices and the Wi-Fi access points, read over
// D-Bus whenever NetworkManager says something changed.
#include "stats/network_source_nm_qt.h"

#include <atomic>
#include <utility>

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QList>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QVariantMap>

namespace ombrisk {

namespace {

const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kManagerPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kManager = QStringLiteral("org.freedesktop.NetworkManager");
const QString kActive = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
const QString kDevice = QStringLiteral("org.freedesktop.NetworkManager.Device");
const QString kWireless = QStringLiteral("org.freedesktop.NetworkManager.Device.Wireless");
const QString kAccessPoint = QStringLiteral("org.freedesktop.NetworkManager.AccessPoint");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// A call NetworkManager does not answer within this is taken as no answer: the window's thread
// waits on it.
constexpr int kCallTimeoutMs = 2000;
constexpr unsigned kDeviceTypeWifi = 2;

// NMActiveConnectionState, ranked: where two active connections name one device (one coming
// up, the other going down) the one further up holds it.
int StateRank(unsigned state) {
  switch (state) {
    case 2:  // activated
      return 3;
    case 1:  // activating
      return 2;
    case 3:  // deactivating
      return 1;
    default:  // unknown, deactivated
      return 0;
  }
}

// NMMetered: 1 yes, 3 guessed yes; 2 no, 4 guessed no; 0 unknown.
Metered MeteredOf(unsigned value) {
  switch (value) {
    case 1:
    case 3:
      return Metered::kYes;
    case 2:
    case 4:
      return Metered::kNo;
    default:
      return Metered::kUnknown;
  }
}

bool IsTunnelType(const QString& type) {
  return type == QLatin1String("vpn") || type == QLatin1String("wireguard") ||
         type == QLatin1String("tun");
}

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace

struct NetworkSourceNmQt::Bus {
  QDBusConnection connection{QString()};
  QString connection_name;  // set for a private bus, disconnected at the end
  QTimer reread;
  std::unique_ptr<QDBusServiceWatcher> owner;

  QList<QVariant> Call(const QString& path, const QString& interface, const QString& method,
                       const QList<QVariant>& arguments) const {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, path, interface, method);
    call.setArguments(arguments);
    const QDBusMessage reply = connection.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) return {};
    return reply.arguments();
  }

  QVariantMap GetAll(const QString& path, const QString& interface) const {
    const QList<QVariant> reply = Call(path, kProperties, QStringLiteral("GetAll"), {interface});
    if (reply.isEmpty()) return {};
    return qdbus_cast<QVariantMap>(reply.front());
  }

  QVariant Get(const QString& path, const QString& interface, const QString& name) const {
    const QList<QVariant> reply = Call(path, kProperties, QStringLiteral("Get"), {interface, name});
    if (reply.isEmpty()) return {};
    return qdbus_cast<QDBusVariant>(reply.front()).variant();
  }

  // The SSID of the Wi-Fi device's access point, empty without one.
  std::string Ssid(const QString& device) const {
    const auto point =
        qdbus_cast<QDBusObjectPath>(Get(device, kWireless, QStringLiteral("ActiveAccessPoint")));
    if (point.path().isEmpty() || point.path() == QLatin1String("/")) return {};
    return Utf8(
        QString::fromUtf8(Get(point.path(), kAccessPoint, QStringLiteral("Ssid")).toByteArray()));
  }

  static QList<QDBusObjectPath> Paths(const QVariant& value) {
    return qdbus_cast<QList<QDBusObjectPath>>(value);
  }

  bool Running() const {
    if (!connection.isConnected()) return false;
    const QDBusConnectionInterface* bus = connection.interface();
    return bus != nullptr && bus->isServiceRegistered(kService).value();
  }
};

NetworkSourceNmQt::NetworkSourceNmQt(const std::string& bus_address) : bus_(new Bus) {
  if (bus_address.empty()) {
    bus_->connection = QDBusConnection::systemBus();
  } else {
    // one connection of its own per source: its name only has to be unique in the process
    static std::atomic<unsigned> count{0};
    bus_->connection_name = QStringLiteral("ombrisk-networks-%1").arg(++count);
    bus_->connection =
        QDBusConnection::connectToBus(QString::fromStdString(bus_address), bus_->connection_name);
  }
  bus_->reread.setSingleShot(true);
  bus_->reread.setInterval(0);
  QObject::connect(&bus_->reread, &QTimer::timeout, [this] {
    const bool was_running = running_;
    const auto before = networks_;
    Read();
    if ((was_running != running_ || before != networks_) && changed_) changed_();
  });
  if (bus_->connection.isConnected()) {
    // every signal of these names NetworkManager sends starts the one reading of this pass
    QTimer* reread = &bus_->reread;
    const char* const start = SLOT(start());
    bus_->connection.connect(kService, QString(), kProperties, QStringLiteral("PropertiesChanged"),
                             reread, start);
    for (const QString& interface : {kManager, kActive, kDevice, kWireless}) {
      bus_->connection.connect(kService, QString(), interface, QStringLiteral("StateChanged"),
                               reread, start);
      // NetworkManager before 1.2 sent its own
      bus_->connection.connect(kService, QString(), interface, QStringLiteral("PropertiesChanged"),
                               reread, start);
    }
    bus_->owner = std::make_unique<QDBusServiceWatcher>(kService, bus_->connection,
                                                        QDBusServiceWatcher::WatchForOwnerChange);
    QObject::connect(bus_->owner.get(), &QDBusServiceWatcher::serviceOwnerChanged, reread,
                     qOverload<>(&QTimer::start));
  }
  Read();
}

NetworkSourceNmQt::~NetworkSourceNmQt() {
  const QString name = bus_->connection_name;
  bus_.reset();
  if (!name.isEmpty()) QDBusConnection::disconnectFromBus(name);
}

Network NetworkSourceNmQt::NetworkOf(const TableInterface& row) {
  const auto found = networks_.find(row.name);
  return found == networks_.end() ? OwnNetwork(row) : found->second;
}

void NetworkSourceNmQt::SetChanged(std::function<void()> changed) { changed_ = std::move(changed); }

void NetworkSourceNmQt::Read() {
  networks_.clear();
  running_ = bus_->Running();
  if (!running_) return;
  const QList<QDBusObjectPath> active =
      Bus::Paths(bus_->Get(kManagerPath, kManager, QStringLiteral("ActiveConnections")));
  std::map<std::string, int, std::less<>> held_at;  // the rank of the connection holding each
  auto hold = [&](const std::string& name, const Network& answer, int rank) {
    if (name.empty()) return;
    const auto held = held_at.find(name);
    if (held != held_at.end() && held->second >= rank) return;
    held_at.insert_or_assign(name, rank);
    networks_.insert_or_assign(name, answer);
  };
  for (const QDBusObjectPath& path : active) {
    const QVariantMap connection = bus_->GetAll(path.path(), kActive);
    if (connection.isEmpty()) continue;
    const QString type = connection.value(QStringLiteral("Type")).toString();
    // a VPN's devices are the link beneath it, on that link's network
    if (connection.value(QStringLiteral("Vpn")).toBool() || type == QLatin1String("vpn")) {
      continue;
    }
    const int rank = StateRank(connection.value(QStringLiteral("State")).toUInt());
    if (rank == 0) continue;
    const std::string uuid = Utf8(connection.value(QStringLiteral("Uuid")).toString());
    const std::string id = Utf8(connection.value(QStringLiteral("Id")).toString());
    for (const QDBusObjectPath& device_path :
         Bus::Paths(connection.value(QStringLiteral("Devices")))) {
      const QVariantMap device = bus_->GetAll(device_path.path(), kDevice);
      const std::string interface = Utf8(device.value(QStringLiteral("Interface")).toString());
      const std::string ip_interface = Utf8(device.value(QStringLiteral("IpInterface")).toString());
      Network network{uuid.empty() ? interface : uuid, id,
                      MeteredOf(device.value(QStringLiteral("Metered")).toUInt()),
                      IsTunnelType(type)};
      if (device.value(QStringLiteral("DeviceType")).toUInt() == kDeviceTypeWifi) {
        const std::string ssid = bus_->Ssid(device_path.path());
        if (!ssid.empty()) network.name = ssid;
      }
      if (network.name.empty()) network.name = interface;
      hold(interface, network, rank);
      if (ip_interface != interface) {
        // PPPoE's ppp interface travels inside the Ethernet link; a modem's is the link
        Network inner = network;
        inner.tunnel = inner.tunnel || type == QLatin1String("pppoe");
        hold(ip_interface, inner, rank);
      }
    }
  }
}

}  // namespace ombrisk
