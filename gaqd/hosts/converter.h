// The table-driven message converter: a message is never laid out by hand on
// the paths between the workstation and a host; it is converted field by field
// with the field lists of "gaq.dat" and "ums.dat".
//
// Two families run over the same descriptor rows:
// - The older host and the broadcast relay (big-endian on the host side):
//   ConvertField, DecodeMessage (list one, host or broadcast layout to the
//   workstation's) and EncodeMessage (list two, workstation layout to host).
// - NARVPlus (little-endian on both sides): RunNarvPlusListTwo builds a host
//   request from a workstation request, RunNarvPlusListOne builds the
//   workstation message from a host reply; every descriptor is filled by the
//   segment's computed-field routine (computed_fields.h).
//
// Bounds. A source field that would be read past the message, an output that
// would pass the buffer, or a repeat count that does not fit the message is
// not converted: the whole conversion is refused (length 0, the reason in
// Conversion::reason, a line in the gateway log when a slot is attached), so
// a bad message is never sent on and nothing is read or written out of range.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "gaqd/messages/definitions.h"
#include "gaqd/slots/trader_slot.h"

// The slots' conversion buffers and how much of them each run clears first.
inline constexpr size_t kConvertBufferSize = 10000;
inline constexpr size_t kDecodeClearBytes = 9992;
inline constexpr size_t kEncodeClearBytes = 9988;
inline constexpr size_t kListOneClearBytes = 9996;
inline constexpr size_t kListTwoClearBytes = 9988;

struct Conversion {
  int32_t length = 0;    // bytes written to the output (0 when refused)
  bool refused = false;  // the message does not fit its definition: send nothing
  std::string reason;    // why, when refused
  explicit operator bool() const { return !refused; }
};

// What the older host's and the relay's conversions keep between fields: the
// direction mark of the receive path converting ('P' the workstation, 'T',
// 'C', 'Q' the NARVPlus links, 'B' the relay, 'O', 'U' the older host), the
// running read position of compressed broadcast numbers (-1 unset), the
// running base, and the market-depth tables (groups 'Y', 'Z', 'B', 'O'; four
// tables of five levels; table 1 holds 64-bit entries).
struct ConverterState {
  char directionMark = 'P';
  int32_t readPosition = -1;
  int32_t runningBase = 0;
  std::array<std::array<std::array<int64_t, 5>, 4>, 4> depth{};
  void Reset() { *this = ConverterState{}; }
};

// The values kind 'C' (context) writes, and the slot they come from. The
// slot may be null for the relay (context items then write zeros).
struct ConverterContext {
  TraderSlot* slot = nullptr;
  ConverterState* state = nullptr;  // required
  int32_t configuredMemberId = 0;
  int32_t configuredTraderId = 0;
  std::string hostIpText;   // HostIpText, 16 bytes written
  std::string hostMacText;  // HostMacText, 13 bytes written
  std::string primaryHost, secondaryHost;  // site settings Primary, Secondary
  int32_t portNo1 = 0, portNo2 = 0;        // site settings PortNo1, PortNo2
  int32_t udpHost = 0;                     // gateway setting UDPHOST
  // The gateway log, for refused messages (may be empty).
  std::function<void(const std::string&)> log;
};

// One field (kinds 'B', 'C', 'D', 'E', 'F'), written at `out`; the
// caller advances by the descriptor's width. `source` is the whole message
// (numbers in it are turned to the machine's order in place when the mark
// is not 'P'). Refused when a read would pass the source or a write `out`.
Conversion ConvertField(const FieldDescriptor& field, std::span<uint8_t> out, std::span<uint8_t> source,
                        ConverterContext& context, char directionLetter);

// List one of `format` (a UmsFormat, or the first part of a MessageDefinition)
// from `source` into `output` (cleared first, up to kDecodeClearBytes).
// `modeLetter` 'B' for the relay.
Conversion DecodeMessage(const UmsFormat& format, std::span<uint8_t> output, std::span<uint8_t> source,
                         ConverterContext& context, char modeLetter);
// List two of `definition` from `source` into `output` (cleared first, up to kEncodeClearBytes).
Conversion EncodeMessage(const MessageDefinition& definition, std::span<uint8_t> output,
                         std::span<uint8_t> source, ConverterContext& context);

uint16_t Swap16(uint16_t value);
uint32_t Swap32(uint32_t value);
uint64_t Swap64(uint64_t value);

// ---- NARVPlus ----------------------------------------------------------------

struct NarvPlusFieldContext;  // computed_fields.h

// The list-two runner (convertqel mode 'N'): builds the host request for
// `workstationMessage` (the message from its code, frame offset 8 on) into
// `output`, which is cleared first (up to kListTwoClearBytes). Kind 'M'
// descriptors store into the prepared pending entry and take no room. The
// result is the converted length; BuildHostMessage writes it from offset 6
// of its send buffer and adds 6.
Conversion RunNarvPlusListTwo(const MessageDefinition& definition, std::span<uint8_t> output,
                              std::span<uint8_t> workstationMessage, NarvPlusFieldContext& context);

// The list-one runner (convertqel mode 'O'): builds the workstation message
// (from its frame header on) for `hostMessage` into `output` (cleared first,
// up to kListOneClearBytes). Kind 'S' and source type 'U' descriptors take
// no room.
Conversion RunNarvPlusListOne(const UmsFormat& format, std::span<uint8_t> output,
                              std::span<uint8_t> hostMessage, NarvPlusFieldContext& context);
