/*
 * Takes new host addresses and ports from a log-on reply to the site file in two steps.
 * ReadNewHostAddresses copies the reply's fields and passes them on only if each one is valid;
 * WriteNewHostAddresses then stores them and updates the log-on state. The address checks share
 * one strict parser and differ only in the range they allow for the first part.
 */
#include "workstation/shell/session/site_addresses.h"

#include <string>

#include "common/ini_file.h"
#include "platform/files/install_path.h"
#include "protocol/byte_reader.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/session/session_state.h"

namespace {

// Four dotted decimal parts; the parts' values when they are well formed.
bool ParseDotted(std::string_view text, int (&parts)[4]) {
  int part = 0;
  int digits = 0;
  int value = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (++digits > 3) return false;
      value = value * 10 + (c - '0');
    } else if (c == '.') {
      if (digits == 0 || part == 3) return false;
      if (value > 255) return false;
      parts[part++] = value;
      digits = 0;
      value = 0;
    } else {
      return false;
    }
  }
  if (digits == 0 || part != 3 || value > 255) return false;
  parts[3] = value;
  return true;
}

std::string FieldText(const char (&field)[16]) {
  // A field filled to its end without a NUL is not an address.
  const std::string_view text = protocol::FixedText(field);
  return text.size() < sizeof field ? std::string(text) : std::string();
}

}  // namespace

bool IsValidHostAddress(std::string_view text) {
  int parts[4];
  if (!ParseDotted(text, parts)) return false;
  // Neither the unspecified address nor a broadcast or multicast group names a host.
  if (parts[0] == 0 || parts[0] >= 224) return false;
  return true;
}

bool IsValidMulticastGroup(std::string_view text) {
  int parts[4];
  return ParseDotted(text, parts) && parts[0] >= 224 && parts[0] <= 239;
}

bool IsValidHostPort(uint32_t port) { return port >= 1 && port <= 65535; }

std::optional<NewHostAddresses> ReadNewHostAddresses(const protocol::TraderLogonReply& reply, std::string& why) {
  NewHostAddresses a;
  a.primary = FieldText(reply.primaryHost);
  a.secondary = FieldText(reply.secondaryHost);
  a.port1 = reply.hostPort1;
  a.port2 = reply.hostPort2;
  // The reply's oddLotStatus word carries the third port here.
  a.port3 = reply.oddLotStatus;
  if (!IsValidHostAddress(a.primary)) {
    why = "primary host address \"" + a.primary + "\" is not an address";
    return std::nullopt;
  }
  if (!IsValidHostAddress(a.secondary)) {
    why = "secondary host address \"" + a.secondary + "\" is not an address";
    return std::nullopt;
  }
  // The fields are 16 bits wide, so 0 is the one value that can fail here.
  for (uint32_t port : {a.port1, a.port2, a.port3}) {
    if (!IsValidHostPort(port)) {
      why = "host port " + std::to_string(port) + " is not a port";
      return std::nullopt;
    }
  }
  return a;
}

std::string SiteFilePath() {
  return SessionPath("NARV.INI");
}

// Does no checks of its own, so the addresses should come from ReadNewHostAddresses.
int WriteNewHostAddresses(const NewHostAddresses& a, const std::string& siteFile) {
  if (siteFile.empty()) return 0;
  const std::pair<const char*, std::string> keys[] = {
      {"Primary", a.primary},
      {"Secondary", a.secondary},
      {"PortNo1", std::to_string(a.port1)},
      {"PortNo2", std::to_string(a.port2)},
      {"PortNo3", std::to_string(a.port3)},
  };
  for (const auto& [key, value] : keys) {
    if (UpdateIniValue("RSC", key, value.c_str(), siteFile.c_str()) != 1) {
      SessionLog(std::string("log-on reply: ") + key + " not written into the site file");
      return 0;
    }
  }
  // Reached only when all five keys were written; after a failed write the log-on state keeps its
  // old addresses.
  LogonState& logon = Logon();
  logon.primaryGatewayAddress = a.primary;
  logon.alternateGatewayAddress = a.secondary;
  return 1;
}
