// One interface's statistics from one row of one snapshot of the interface table. A passive
// holder of 22 values and the full 64-bit octet counters: the reader fills it once, nothing changes
// it afterwards, and fresh figures come from a fresh snapshot. Records are shared (CInterfacePtr):
// the chosen record outlives the collection it came from.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/ole_date.h"

namespace ombrisk {

// Every property is plain storage: the getter returns what the last setter stored, or the
// initial value (empty text, 0, the epoch); a setter replaces the value without any check.
// Texts are UTF-8 and may hold NUL characters anywhere; they are stored and returned whole.
// Each property's comment is its help text.
class CInterface {
 public:
  /// Contains a description of the interface.
  const std::string& InterfaceDescription() const { return interface_description_; }
  void SetInterfaceDescription(std::string strNewValue) {
    interface_description_ = std::move(strNewValue);
  }

  /// Specifies the output queue length.
  std::uint32_t OutputQueueLength() const { return output_queue_length_; }
  void SetOutputQueueLength(std::uint32_t lngNewValue) { output_queue_length_ = lngNewValue; }

  /// Specifies the number of outgoing packets that were discarded because of errors.
  std::uint32_t OutgoingErrors() const { return outgoing_errors_; }
  void SetOutgoingErrors(std::uint32_t lngNewValue) { outgoing_errors_ = lngNewValue; }

  /// Specifies the number of outgoing packets that were discarded even though they did not have
  /// errors.
  std::uint32_t DiscardedOutgoingPackets() const { return discarded_outgoing_packets_; }
  void SetDiscardedOutgoingPackets(std::uint32_t lngNewValue) {
    discarded_outgoing_packets_ = lngNewValue;
  }

  /// Specifies the number of non-unicast packets sent through this interface. Broadcast and
  /// multicast packets are included.
  std::uint32_t NonunicastPacketsSent() const { return nonunicast_packets_sent_; }
  void SetNonunicastPacketsSent(std::uint32_t lngNewValue) {
    nonunicast_packets_sent_ = lngNewValue;
  }

  /// Specifies the number of unicast packets sent through this interface.
  std::uint32_t UnicastPacketsSent() const { return unicast_packets_sent_; }
  void SetUnicastPacketsSent(std::uint32_t lngNewValue) { unicast_packets_sent_ = lngNewValue; }

  /// Specifies the number of octets of data sent through this interface.
  std::uint32_t OctetsSent() const { return octets_sent_; }
  void SetOctetsSent(std::uint32_t lngNewValue) { octets_sent_ = lngNewValue; }

  /// Specifies the number of incoming packets that were discarded because the protocol was unknown.
  std::uint32_t UnknownProtocolPackets() const { return unknown_protocol_packets_; }
  void SetUnknownProtocolPackets(std::uint32_t lngNewValue) {
    unknown_protocol_packets_ = lngNewValue;
  }

  /// Specifies the number of incoming packets that were discarded because of errors.
  std::uint32_t IncomingErrors() const { return incoming_errors_; }
  void SetIncomingErrors(std::uint32_t lngNewValue) { incoming_errors_ = lngNewValue; }

  /// Specifies the number of incoming packets that were discarded even though they did not have
  /// errors.
  std::uint32_t DiscardedIncomingPackets() const { return discarded_incoming_packets_; }
  void SetDiscardedIncomingPackets(std::uint32_t lngNewValue) {
    discarded_incoming_packets_ = lngNewValue;
  }

  /// Specifies the number of non-unicast packets received through this interface. Broadcast and
  /// multicast packets are included.
  std::uint32_t NonunicastPacketsReceived() const { return nonunicast_packets_received_; }
  void SetNonunicastPacketsReceived(std::uint32_t lngNewValue) {
    nonunicast_packets_received_ = lngNewValue;
  }

  /// Specifies the Maximum Transmission Unit (MTU).
  std::uint32_t MaximumTransmissionUnit() const { return maximum_transmission_unit_; }
  void SetMaximumTransmissionUnit(std::uint32_t lngNewValue) {
    maximum_transmission_unit_ = lngNewValue;
  }

  /// Specifies the number of unicast packets received through this interface.
  std::uint32_t UnicastPacketsReceived() const { return unicast_packets_received_; }
  void SetUnicastPacketsReceived(std::uint32_t lngNewValue) {
    unicast_packets_received_ = lngNewValue;
  }

  /// Specifies the number of octets of data received through this interface.
  std::uint32_t OctetsReceived() const { return octets_received_; }
  void SetOctetsReceived(std::uint32_t lngNewValue) { octets_received_ = lngNewValue; }

  /// Specifies the last time the operational status changed.
  OleDate LastChange() const { return last_change_; }
  void SetLastChange(OleDate datNewValue) { last_change_ = datNewValue; }

  /// Specifies the operational status of the interface.
  std::uint32_t OperationalStatus() const { return operational_status_; }
  void SetOperationalStatus(std::uint32_t NewValue) { operational_status_ = NewValue; }

  /// Specifies the interface is administratively enabled or disabled.
  std::uint32_t AdminStatus() const { return admin_status_; }
  void SetAdminStatus(std::uint32_t NewValue) { admin_status_ = NewValue; }

  /// Specifies the physical address of the adapter for this interface.
  const std::string& AdapterAddress() const { return adapter_address_; }
  void SetAdapterAddress(std::string strNewValue) { adapter_address_ = std::move(strNewValue); }

  /// Specifies the speed of the interface in bits per second.
  std::uint32_t Speed() const { return speed_; }
  void SetSpeed(std::uint32_t lngNewValue) { speed_ = lngNewValue; }

  /// Specifies the type of interface.
  std::uint32_t InterfaceType() const { return interface_type_; }
  void SetInterfaceType(std::uint32_t NewValue) { interface_type_ = NewValue; }

  /// Specifies the index that identifies the interface.
  std::uint32_t InterfaceIndex() const { return interface_index_; }
  void SetInterfaceIndex(std::uint32_t lngNewValue) { interface_index_ = lngNewValue; }

  /// String that contains the name of the interface.
  const std::string& InterfaceName() const { return interface_name_; }
  void SetInterfaceName(std::string strNewValue) { interface_name_ = std::move(strNewValue); }

  // The full counters: OctetsReceived and OctetsSent wrap after 4 GiB, these do not. They mean
  // something only when HasOctets64 says the source gave them; otherwise the 32-bit counters
  // are all there is.

  /// Specifies the number of octets of data received through this interface, 64 bits wide.
  std::uint64_t OctetsReceived64() const { return octets_received64_; }
  void SetOctetsReceived64(std::uint64_t curNewValue) { octets_received64_ = curNewValue; }

  /// Specifies the number of octets of data sent through this interface, 64 bits wide.
  std::uint64_t OctetsSent64() const { return octets_sent64_; }
  void SetOctetsSent64(std::uint64_t curNewValue) { octets_sent64_ = curNewValue; }

  /// Specifies whether the system gave the 64-bit octet counters for this interface.
  bool HasOctets64() const { return has_octets64_; }
  void SetHasOctets64(bool blnNewValue) { has_octets64_ = blnNewValue; }

 private:
  std::string interface_description_;
  std::uint32_t output_queue_length_ = 0;
  std::uint32_t outgoing_errors_ = 0;
  std::uint32_t discarded_outgoing_packets_ = 0;
  std::uint32_t nonunicast_packets_sent_ = 0;
  std::uint32_t unicast_packets_sent_ = 0;
  std::uint32_t octets_sent_ = 0;
  std::uint32_t unknown_protocol_packets_ = 0;
  std::uint32_t incoming_errors_ = 0;
  std::uint32_t discarded_incoming_packets_ = 0;
  std::uint32_t nonunicast_packets_received_ = 0;
  std::uint32_t maximum_transmission_unit_ = 0;
  std::uint32_t unicast_packets_received_ = 0;
  std::uint32_t octets_received_ = 0;
  OleDate last_change_ = 0.0;
  std::uint32_t operational_status_ = 0;
  std::uint32_t admin_status_ = 0;
  std::string adapter_address_;
  std::uint32_t speed_ = 0;
  std::uint32_t interface_type_ = 0;
  std::uint32_t interface_index_ = 0;
  std::string interface_name_;
  std::uint64_t octets_received64_ = 0;
  std::uint64_t octets_sent64_ = 0;
  bool has_octets64_ = false;
};

using CInterfacePtr = std::shared_ptr<CInterface>;

}  // namespace ombrisk
