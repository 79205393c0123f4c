#include "stats/meter.h"

namespace ombrisk {

Octets Meter::Read(const CInterfaces& table, const CInterface& record, std::int64_t now_ms) {
  sightings_.Saw(table, now_ms);
  source_ = sightings_.Read(record.InterfaceIndex());
  // Connected or operational (the table's codes 4 and 5): anything below ends a session.
  source_.up = record.OperationalStatus() >= kOperConnected;
  if (record.InterfaceIndex() != counted_index_ || record.InterfaceName() != counted_name_) {
    counted_index_ = record.InterfaceIndex();
    counted_name_ = record.InterfaceName();
    received_.Reset();
    sent_.Reset();
  }
  // Every full reading seeds the 32-bit carrying, so a read that lacks the full figures once
  // (GetIfTable2 failing, a row without its index) goes on from the full count instead of
  // starting a count of its own.
  if (record.HasOctets64()) {
    received_.Seed(record.OctetsReceived64(), now_ms);
    sent_.Seed(record.OctetsSent64(), now_ms);
    return Octets{record.OctetsReceived64(), record.OctetsSent64()};
  }
  return Octets{received_.Extend(record.OctetsReceived(), now_ms),
                sent_.Extend(record.OctetsSent(), now_ms)};
}

}  // namespace ombrisk
