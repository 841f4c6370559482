// IPv4 addresses and host names, as the programs use them: dotted text in
// settings files, a 32-bit address and a port for every socket call.
//
// Addresses are kept in host byte order (127.0.0.1 is 0x7F000001) everywhere
// in this layer; only the socket calls themselves convert.
//
// Name resolution stays on this machine by default: a dotted address stands
// for itself, "localhost" and the machine's own host name are 127.0.0.1, and
// any other name is not found. KDP_NET_RESOLVE=system asks the system
// resolver instead (IPv4 only), for a site that really names its hosts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr uint32_t kInaddrAny = 0x00000000u;
inline constexpr uint32_t kInaddrLoopback = 0x7F000001u;
inline constexpr uint32_t kInaddrNone = 0xFFFFFFFFu;

struct SocketAddress {
  uint32_t ip = kInaddrAny;  // host byte order
  uint16_t port = 0;
  bool operator==(const SocketAddress&) const = default;
};

// Four decimal numbers 0..255 separated by dots, nothing else: no blanks, no
// leading zeros (which other readers take for octal), no shortened forms.
std::optional<uint32_t> ParseIpv4(std::string_view text);
// inet_addr's shape: the address, or kInaddrNone when the text is not one.
uint32_t InetAddr(std::string_view text);
// "%u.%u.%u.%u", most significant byte first.
std::string FormatIpv4(uint32_t ip);
inline std::string InetNtoa(uint32_t ip) { return FormatIpv4(ip); }

bool IsMulticastAddress(uint32_t ip);  // 224.0.0.0/4

// The machine's host name. 0, or SOCKET_ERROR with the error in LastSocketError().
int GetHostName(std::string& name);
// The addresses a host name stands for (see above). 0, or SOCKET_ERROR with
// WSAHOST_NOT_FOUND (or WSANO_DATA) in LastSocketError().
int ResolveHostName(std::string_view name, std::vector<uint32_t>& addresses);

// The hardware address of the first network interface that is not the
// loopback (by interface name order), when there is one.
std::optional<std::array<uint8_t, 6>> NetworkCardAddress();

}  // namespace platform
