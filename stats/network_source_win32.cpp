// The Network List Manager's connected connections, by the GUID of the adapter each is on.
#include "stats/network_source_win32.h"

#include <cwctype>
#include <netlistmgr.h>
#include <objbase.h>
#include <string_view>
#include <utility>

#include <windows.h>

#include "base/wide_win32.h"

namespace ombrisk {

namespace {

// A COM interface pointer released once, when its owner goes.
template <typename Interface>
class ComOwner {
 public:
  ComOwner() = default;
  ~ComOwner() {
    if (pointer_ != nullptr) pointer_->Release();
  }
  // Copying is barred because two owners of one pointer would each call Release on it.
  ComOwner(const ComOwner&) = delete;
  ComOwner& operator=(const ComOwner&) = delete;
  Interface* operator->() const { return pointer_; }
  Interface* Get() const { return pointer_; }
  // Where a call leaves the pointer it gives out.
  Interface** Out() { return &pointer_; }
  // For calls such as QueryInterface that hand out an untyped pointer.
  void** OutVoid() { return reinterpret_cast<void**>(&pointer_); }

 private:
  // Starts null, so a call that fails without writing it leaves nothing to release. Out gives the
  // address without releasing what is held, so an owner should take one pointer only.
  Interface* pointer_ = nullptr;
};

// A BSTR freed once.
class OwnedBstr {
 public:
  OwnedBstr() = default;
  // SysFreeString accepts null, so a name that was not filled in needs no check here.
  ~OwnedBstr() { SysFreeString(text_); }
  OwnedBstr(const OwnedBstr&) = delete;
  OwnedBstr& operator=(const OwnedBstr&) = delete;
  BSTR* Out() { return &text_; }
  std::string Utf8() const {
    return text_ == nullptr ? std::string() : Utf8FromWide({text_, SysStringLen(text_)});
  }

 private:
  BSTR text_ = nullptr;
};

// The GUID with its braces, in the same capitals AdapterGuid gives, since the two texts meet as
// map keys. The text is 38 characters; StringFromGUID2 counts the closing NUL too and returns 39,
// hence the minus one. A length of 0 means failure and gives an empty text.
std::string GuidText(const GUID& guid) {
  wchar_t text[40] = {};
  const int length = StringFromGUID2(guid, text, 40);
  if (length <= 1) return {};
  std::string ascii = Utf8FromWide({text, static_cast<std::size_t>(length - 1)});
  for (char& c : ascii) {
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  }
  return ascii;
}

// The connection's cost, where the cost API is there.
Metered MeteredOf(INetworkConnection* connection) {
  // A failure here leaves only the metered flag unknown: the connection is still listed with its
  // id and name.
  ComOwner<INetworkConnectionCost> cost;
  if (FAILED(connection->QueryInterface(IID_INetworkConnectionCost, cost.OutVoid())) ||
      cost.Get() == nullptr) {
    return Metered::kUnknown;
  }
  DWORD flags = 0;
  if (FAILED(cost->GetCost(&flags))) return Metered::kUnknown;
  return NetworkSourceWin32::MeteredFromCost(flags);
}

}  // namespace

NetworkSourceWin32::NetworkSourceWin32(const GUID* list_manager_class) {
  const HRESULT status = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // S_FALSE: already initialised on this thread, still to be balanced; RPC_E_CHANGED_MODE:
  // initialised otherwise by someone else, usable as it is
  com_initialized_ = SUCCEEDED(status);
  const GUID& class_id =
      list_manager_class != nullptr ? *list_manager_class : CLSID_NetworkListManager;
  void* manager = nullptr;
  // On failure the manager stays null, so Read returns an empty map and NetworkOf answers every
  // row with OwnNetwork.
  if (FAILED(CoCreateInstance(class_id, nullptr, CLSCTX_ALL, IID_INetworkListManager, &manager))) {
    manager = nullptr;
  }
  manager_ = static_cast<INetworkListManager*>(manager);
  networks_ = Read();
}

NetworkSourceWin32::~NetworkSourceWin32() {
  // The manager must be released before CoUninitialize, which may unload the code behind it.
  // CoUninitialize balances only a successful initialisation, and on the thread that made it, so
  // the object has to be destroyed on the thread that constructed it.
  if (manager_ != nullptr) manager_->Release();
  if (com_initialized_) CoUninitialize();
}

// A fixed or variable cost is metered, whatever else is flagged (roaming, over the limit); an
// unrestricted one is not; no cost known says nothing.
Metered NetworkSourceWin32::MeteredFromCost(DWORD cost) {
  if ((cost & (NLM_CONNECTION_COST_FIXED | NLM_CONNECTION_COST_VARIABLE)) != 0) {
    return Metered::kYes;
  }
  if ((cost & NLM_CONNECTION_COST_UNRESTRICTED) != 0) return Metered::kNo;
  return Metered::kUnknown;
}

// For "\DEVICE\TCPIP_{...}" the opening brace is at 14 and the closing one at 51: 51 - 14 + 1 =
// 38, so the length fits. Any other length, a misplaced hyphen or a character that is not
// hexadecimal gives an empty text.
std::string NetworkSourceWin32::AdapterGuid(const std::string& interface_name) {
  const auto open = interface_name.find('{');
  if (open == std::string::npos) return {};
  const auto close = interface_name.find('}', open);
  // a GUID's text: 32 hexadecimal digits and four hyphens between the braces
  constexpr std::size_t kGuidText = 38;
  if (close == std::string::npos || close - open + 1 != kGuidText) return {};
  std::string guid = interface_name.substr(open, kGuidText);
  // Index 0 and the last index are the braces. The groups of 8, 4, 4, 4 and 12 digits put the
  // hyphens at 9, 14, 19 and 24.
  for (std::size_t i = 1; i + 1 < guid.size(); ++i) {
    char& c = guid[i];
    const bool hyphen = i == 9 || i == 14 || i == 19 || i == 24;
    if (hyphen) {
      if (c != '-') return {};
      continue;
    }
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return {};
  }
  return guid;
}

Network NetworkSourceWin32::NetworkOf(const TableInterface& row) {
  const auto found = networks_.find(AdapterGuid(row.name));
  if (found == networks_.end()) return OwnNetwork(row);
  // A copy, because the tunnel flag comes from the row asked about and must not alter the stored
  // answer.
  Network network = found->second;
  network.tunnel = IsTunnelKind(row);
  return network;
}

void NetworkSourceWin32::SetChanged(std::function<void()> changed) {
  changed_ = std::move(changed);
}

void NetworkSourceWin32::Reread() {
  std::map<std::string, Network> fresh = Read();
  if (fresh == networks_) return;
  // The new answers are stored before the callback runs, so a callback that calls NetworkOf gets
  // them.
  networks_ = std::move(fresh);
  if (changed_) changed_();
}

std::map<std::string, Network> NetworkSourceWin32::Read() const {
  std::map<std::string, Network> networks;
  if (manager_ == nullptr) return networks;
  ComOwner<IEnumNetworkConnections> connections;
  if (FAILED(manager_->GetNetworkConnections(connections.Out())) || connections.Get() == nullptr) {
    return networks;
  }
  for (;;) {
    // Declared inside the loop so that each pass starts with an empty owner and releases its
    // connection at the end, also on continue.
    ComOwner<INetworkConnection> connection;
    ULONG fetched = 0;
    // The end of the list and an error both stop the loop; the connections read up to then are
    // kept.
    if (connections->Next(1, connection.Out(), &fetched) != S_OK || fetched != 1) break;
    VARIANT_BOOL connected = VARIANT_FALSE;
    if (FAILED(connection->get_IsConnected(&connected)) || connected == VARIANT_FALSE) continue;
    GUID adapter{};
    if (FAILED(connection->GetAdapterId(&adapter))) continue;
    ComOwner<INetwork> network;
    if (FAILED(connection->GetNetwork(network.Out())) || network.Get() == nullptr) continue;
    GUID network_id{};
    if (FAILED(network->GetNetworkId(&network_id))) continue;
    OwnedBstr name;
    if (FAILED(network->GetName(name.Out()))) continue;
    // The tunnel flag is only a placeholder here: NetworkOf sets it from the row.
    Network answer{GuidText(network_id), name.Utf8(), MeteredOf(connection.Get()), false};
    if (answer.id.empty()) continue;
    if (answer.name.empty()) answer.name = answer.id;
    // With two connections on one adapter the first stays, as emplace does not replace an existing
    // key.
    networks.emplace(GuidText(adapter), std::move(answer));
  }
  return networks;
}

}  // namespace ombrisk
