// The NARVPlus computed fields: convertqel (equity), convertqelDer
// (derivatives) and convertqelCur (currency), one routine over the segment's
// pending table, matched index, request context number and session mode.
// Mode 'N' fills a field of a host request built from a workstation request
// (list two) and records the request in the prepared pending entry; mode 'O'
// fills a field of the workstation message built from a host message (list
// one), matching the reply to its request and taking values back from it.
//
// Passwords. The session log-on password (items 'C' 23 and 25) and the reset's
// old password go to the host and nowhere else: MaskHostPasswords gives the
// copy of a host message that may be logged, and no log line of this file
// prints them.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "common/exchange_clock.h"
#include "gaqd/messages/contract_masters.h"
#include "gaqd/messages/definitions.h"
#include "gaqd/slots/trader_slot.h"

// Everything one list run needs besides the descriptor and the two messages.
struct NarvPlusFieldContext {
  NarvPlusFieldContext(TraderSlot& slotIn, Segment segmentIn) : slot(slotIn), segment(segmentIn) {}

  TraderSlot& slot;
  Segment segment;
  // The segment's contract master: required for derivatives and currency.
  const SegmentContracts* contracts = nullptr;
  // For mode 'O' item 'M' 9: the host message id of the current workstation code.
  const MessageTable* table = nullptr;
  int32_t channel = 0;          // the current workstation channel word
  int pendingIndex = -1;        // mode 'N': the entry prepared for the request (1..50)
  int32_t workstationCode = 0;  // mode 'O' item 'M' 9: the current workstation code
  int32_t relayedId = 0;        // the id recorded when a 30500 reply is converted
  int32_t utcOffsetSeconds = kDefaultExchangeUtcOffsetSeconds;  // host times shown at UTC plus this
  // The running downloads' last sequences; null reads as -2 (none running).
  int64_t* tradeLastSequence = nullptr;
  int64_t* orderLastSequence = nullptr;
  // The gateway log (a line each) and the error reply to the workstation;
  // either may be empty in a test.
  std::function<void(const std::string&)> log;
  std::function<void(int32_t channel, int32_t error, char type)> sendErrorReply;

  // ---- kept between the fields of one message (reset by the runners) ----
  ExchangeDateTime hostTime{};   // from the last 'T'/'C'/'U' item
  int statusOffset = -1;         // output offset of the reply's status word, -1 none
  int outputLength = 0;          // bytes of the output the runner has reached
};

// A context for a live slot: contracts, table, channel and log from the slot's
// gateway, the exchange UTC offset given (the host links read it from
// KDP_EXCHANGE_UTC_OFFSET once), the last sequences from the slot's download
// words.
NarvPlusFieldContext MakeNarvPlusFieldContext(TraderSlot& slot, Segment segment, int32_t utcOffsetSeconds);

// The segment's request context number (qelRequestLogNo and its twins), its
// pending table, matched index and session mode.
int32_t& RequestContextNumber(TraderSlot& slot, Segment segment);
std::array<PendingEntry, kPendingEntries>& PendingTable(TraderSlot& slot, Segment segment);
int32_t& MatchedIndex(TraderSlot& slot, Segment segment);
int16_t SessionMode(const TraderSlot& slot, Segment segment);

// The host's user number, member id x 100000 + trader id, for the host's
// unsigned 32-bit user fields. Worked in 64 bits: ids come from the
// workstation's registration and requests, and a member id above 21,474
// would overflow a signed 32-bit product. The fields take the low 32 bits.
inline uint32_t HostUserNumber(int32_t memberId, int32_t traderId) {
  return static_cast<uint32_t>(static_cast<int64_t>(memberId) * 100000 + traderId);
}

// One field: `out` is the output field (its width bytes, within the output
// buffer), `source` the whole message being converted, `outBuffer` the whole
// output (for the reply's status word), `mode` 'O' or 'N'. False when the
// field would read past the source (nothing is written then).
bool convertqel(const FieldDescriptor& field, std::span<uint8_t> out, std::span<uint8_t> source,
                std::span<uint8_t> outBuffer, NarvPlusFieldContext& context, char mode);
// The same routine under the segment's names; convertqel dispatches on the
// context's segment, so these are for readers who look for them.
bool convertqelDer(const FieldDescriptor& field, std::span<uint8_t> out, std::span<uint8_t> source,
                   std::span<uint8_t> outBuffer, NarvPlusFieldContext& context, char mode);
bool convertqelCur(const FieldDescriptor& field, std::span<uint8_t> out, std::span<uint8_t> source,
                   std::span<uint8_t> outBuffer, NarvPlusFieldContext& context, char mode);

// Host nanoseconds since 1970 UTC as the exchange's date and time.
ExchangeDateTime HostTimeToExchange(int64_t nanoseconds, int32_t utcOffsetSeconds);

// A copy of a host message fit for a log: every password field of its
// template (session log-on, user log-on, password change and reset) holds
// eight '*' and zeros instead. Other messages are copied unchanged.
std::vector<uint8_t> MaskHostPasswords(std::span<const uint8_t> hostMessage);
// Eight '*': what a log shows in place of a password.
inline constexpr const char* kPasswordMask = "********";
