/*
 * Converts between dotted text and host-order addresses, resolves host names, and finds a network
 * card's hardware address. ResolveHostName tries the cheapest answers first: dotted text, then the
 * names of this machine, and the system resolver last, if the environment allows it.
 * NetworkCardAddress reads the kernel's interface files instead of opening a socket. The host name
 * calls report failure through the last socket error, while the parsers and the card lookup return
 * an empty optional.
 */
#include "platform/net/address.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/net/socket.h"

namespace platform {
namespace {

// Folds ASCII letters only, so the result does not depend on the locale; other bytes must match
// exactly.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The variable is read again at each call, and unset or any value but "system" means no.
bool SystemResolverAllowed() {
  const char* mode = std::getenv("KDP_NET_RESOLVE");
  return mode && std::string_view(mode) == "system";
}

// A file that cannot be opened gives an empty string, which NetworkCardAddress then rejects like
// any other unsuitable value.
std::string ReadFirstLine(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

std::optional<std::array<uint8_t, 6>> ParseHardwareAddress(const std::string& text) {
  std::array<uint8_t, 6> bytes{};
  unsigned v[6];
  char tail;
  // The trailing %c must find nothing: text after the sixth number makes the count 7, and too few
  // numbers leave it below 6.
  if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &tail) != 6)
    return std::nullopt;
  bool allZero = true;
  for (int i = 0; i < 6; ++i) {
    bytes[i] = static_cast<uint8_t>(v[i]);
    allZero = allZero && v[i] == 0;
  }
  // An all-zero address identifies no card, so it counts as none.
  if (allZero) return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<uint32_t> ParseIpv4(std::string_view text) {
  uint32_t result = 0;
  size_t pos = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (pos >= text.size() || text[pos] != '.') return std::nullopt;
      ++pos;
    }
    size_t start = pos;
    uint32_t value = 0;
    // Stopping after three digits keeps value at 999 or less, so it cannot overflow. In
    // "1234.0.0.1" the 4 is left over and fails the test for a dot.
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 3) {
      value = value * 10 + static_cast<uint32_t>(text[pos] - '0');
      ++pos;
    }
    size_t digits = pos - start;
    if (digits == 0 || value > 255) return std::nullopt;
    if (digits > 1 && text[start] == '0') return std::nullopt;
    result = (result << 8) | value;
  }
  if (pos != text.size()) return std::nullopt;
  return result;
}

uint32_t InetAddr(std::string_view text) { return ParseIpv4(text).value_or(kInaddrNone); }

std::string FormatIpv4(uint32_t ip) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", (ip >> 24) & 0xFF, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF, ip & 0xFF);
  return text;
}

// The top four bits are 1110 for first bytes 224 (0xE0) to 239 (0xEF).
bool IsMulticastAddress(uint32_t ip) { return (ip >> 28) == 0xE; }

int GetHostName(std::string& name) {
  char buffer[256] = {};
  // A name that is cut to fit may come back unterminated; the zeroed last byte, kept out of the
  // call, ends it.
  if (gethostname(buffer, sizeof buffer - 1) != 0) {
    SetLastSocketError(SocketErrorFromErrno(errno));
    return SOCKET_ERROR;
  }
  name = buffer;
  return 0;
}

int ResolveHostName(std::string_view name, std::vector<uint32_t>& addresses) {
  addresses.clear();
  if (auto ip = ParseIpv4(name)) {
    addresses.push_back(*ip);
    return 0;
  }
  std::string own;
  bool isOwn = GetHostName(own) == 0 && !own.empty() && EqualIgnoringCase(name, own);
  if (EqualIgnoringCase(name, "localhost") || isOwn) {
    addresses.push_back(kInaddrLoopback);
    return 0;
  }
  if (name.empty() || !SystemResolverAllowed()) {
    SetLastSocketError(WSAHOST_NOT_FOUND);
    return SOCKET_ERROR;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // Without a socket type the resolver would list an address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  std::string host(name);
  int r = getaddrinfo(host.c_str(), nullptr, &hints, &found);
  if (r != 0) {
    SetLastSocketError(r == EAI_NODATA ? WSANO_DATA : WSAHOST_NOT_FOUND);
    return SOCKET_ERROR;
  }
  for (addrinfo* a = found; a; a = a->ai_next) {
    uint32_t ip = ntohl(reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
    // Duplicates are dropped while the resolver's order is kept.
    if (std::find(addresses.begin(), addresses.end(), ip) == addresses.end()) addresses.push_back(ip);
  }
  freeaddrinfo(found);
  if (addresses.empty()) {
    SetLastSocketError(WSANO_DATA);
    return SOCKET_ERROR;
  }
  return 0;
}

std::optional<std::array<uint8_t, 6>> NetworkCardAddress() {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<std::string> names;
  // With the error code given, a folder that cannot be read yields no entries, and the result is
  // empty.
  for (const auto& entry : fs::directory_iterator("/sys/class/net", ec)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  // An interface that is up wins over one that is down; the loopback never counts.
  std::optional<std::array<uint8_t, 6>> down;
  for (const auto& name : names) {
    fs::path dir = fs::path("/sys/class/net") / name;
    if (ReadFirstLine(dir / "type") != "1") continue;  // Ethernet-like only: lo is 772
    auto address = ParseHardwareAddress(ReadFirstLine(dir / "address"));
    if (!address) continue;
    if (ReadFirstLine(dir / "operstate") == "up") return address;
    // Only the first one that is down is kept. With eth0 down and eth1 up the answer is eth1; with
    // both down it is eth0.
    if (!down) down = address;
  }
  return down;
}

}  // namespace platform
