// The receiver's settings: the feeds' ports and groups from the site file
// ".\NARV.INI" (section "RSC"), the feed switches from the user file
// "PROFILE\KDP.INI" (section "Login Settings"), and the interface the groups
// are joined on.
//
// The interface is the setting "multicast interface": KDP_MULTICAST_INTERFACE,
// a dotted address. Unset or empty, the groups are joined on any local
// interface (the one the system's routes give for the group), so a feed that
// arrives on a network card is heard without a setting. Such a join does not
// hear a sender on the loopback: the stager, the demo and the tests send
// there and set 127.0.0.1.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "kolvin/kolvin_logs.h"

namespace kolvin {

struct FeedSettings {
  std::array<uint16_t, 4> ports{};      // 0: missing or not a port
  std::array<std::string, 4> groups;    // dotted texts; group 1 is read when the sockets open
  std::array<bool, 4> switchedOn{true, true, true, true};  // feed 1 always
};

// At window creation: the four ports and groups 2..4, each missing entry
// reported in its box (start-up goes on).
void ReadFeedSettings(const std::filesystem::path& installationFolder, FeedSettings& settings, const KolvinBox& box);
// When the sockets open: group 1 and the switches of feeds 2..4 ("FALSE"
// turns a feed off; an empty value, "TRUE", any other value and a missing
// file leave it on). Creates the "PROFILE" folder when missing.
void ReadFeedSwitches(const std::filesystem::path& installationFolder, FeedSettings& settings);

// A port text: its decimal value when it is a whole number 1..65535, else 0
// (a text that is no port never becomes some other port).
uint16_t PortOf(const std::string& text);

// The interface address (host order) the feeds are joined on: the setting's,
// kInaddrAny when it is unset or empty, none when it is not an address.
std::optional<uint32_t> MulticastInterface();
// The same for the logs and boxes: the setting's text, or "any interface".
std::string MulticastInterfaceName();
// The receive buffer each feed socket asks for: 32,768 bytes, or the setting
// KDP_KOLVIN_RECEIVE_BUFFER (bytes, 2,048 to 64 MiB). On Linux a datagram costs
// its buffer more than its length, so 32,768 bytes hold only some fifteen
// datagrams; a site with a fast feed raises it.
int FeedReceiveBufferBytes();
inline constexpr int kDefaultReceiveBufferBytes = 32'768;
inline constexpr const char* kReceiveBufferVariable = "KDP_KOLVIN_RECEIVE_BUFFER";

inline constexpr const char* kMulticastInterfaceVariable = "KDP_MULTICAST_INTERFACE";
inline constexpr const char* kAnyInterfaceName = "any interface";

}  // namespace kolvin
