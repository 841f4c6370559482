// Two small blocks about the host link: the communication-server name block
// (kdpname_msgmapfile, which no program of the suite fills: the workstation
// finds an empty name there) and the local socket address block
// (kdpipadd_msgmapfile, written by Zelm). Each holds a length byte and text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace ipc {

#pragma pack(push, 1)

struct ServerNameBlock {
  uint8_t length;
  char name[7];
};
static_assert(sizeof(ServerNameBlock) == 8);

// The dotted address "%d.%d.%d.%d" and its terminator.
struct SocketAddressBlock {
  uint8_t length;
  char text[17];
};
static_assert(sizeof(SocketAddressBlock) == 18);

#pragma pack(pop)

// The text of a length-prefixed block. The length byte is another process's
// word: it is bounded by the field, and the text ends at a NUL before it.
inline std::string LengthPrefixedText(uint8_t length, const char* field, std::size_t width) {
  std::size_t n = length < width ? length : width;
  std::size_t i = 0;
  while (i < n && field[i] != '\0') ++i;
  return std::string(field, i);
}
inline std::string ServerName(const ServerNameBlock& block) {
  return LengthPrefixedText(block.length, block.name, sizeof(block.name));
}
inline std::string SocketAddressText(const SocketAddressBlock& block) {
  return LengthPrefixedText(block.length, block.text, sizeof(block.text));
}

// Writes the address text with its length and terminator; text that does not
// fit with its terminator is refused and the block left as it was.
inline bool SetSocketAddressText(SocketAddressBlock& block, std::string_view text) {
  if (text.size() >= sizeof(block.text)) return false;
  std::memset(block.text, 0, sizeof(block.text));
  std::memcpy(block.text, text.data(), text.size());
  block.length = static_cast<uint8_t>(text.size());
  return true;
}

}  // namespace ipc
