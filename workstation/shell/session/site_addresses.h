// The host addresses and ports that a log-on reply with status 712 or 172
// brings, and the multicast group, checked before they are written into the
// site file: a host may only write well-formed addresses and ports there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/logon.h"

// A dotted IPv4 address of four decimal parts 0 to 255, nothing else.
bool IsValidHostAddress(std::string_view text);
// An IPv4 multicast group (224.0.0.0 to 239.255.255.255).
bool IsValidMulticastGroup(std::string_view text);
bool IsValidHostPort(uint32_t port);  // 1 to 65,535

struct NewHostAddresses {
  std::string primary, secondary;
  uint16_t port1 = 0, port2 = 0, port3 = 0;
};
// The reply's addresses when all are valid; otherwise nullopt and `why`.
std::optional<NewHostAddresses> ReadNewHostAddresses(const protocol::TraderLogonReply& reply, std::string& why);
// Writes Primary, Secondary, PortNo1..3 into section RSC of the site file. 1 written.
int WriteNewHostAddresses(const NewHostAddresses& addresses, const std::string& siteFile);
// The site file: "NARV.INI" of the installation folder.
std::string SiteFilePath();
