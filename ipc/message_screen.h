// The slots of kdpCMW_msgmapfile, through which the workstation copies
// requests, replies, unsolicited messages and alerts to the outside common
// message screen. The workstation takes only a slot whose in-use word is 0
// and sets it to 1; the outside program clears it once it has read the slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ipc {

inline constexpr uint32_t kCmwSlots = 1'000;
inline constexpr std::size_t kCmwTextSize = 370;
// The copy of the message: a longer message is cut to this size, and the
// cut is reported, never written past the slot.
inline constexpr std::size_t kCmwMessageCapacity = 1'402;

enum CmwKind : uint16_t {
  kCmwRequest = 1,
  kCmwFirstReplyCopy = 2,
  kCmwOtherMessage = 3,  // a further copy of a reply, or an unsolicited message
  kCmwAlert = 4,
};

#pragma pack(push, 1)

struct CmwSlot {
  uint32_t inUse;
  uint32_t memberId;
  uint32_t traderId;
  uint32_t terminalId;       // member id x 1,000 + trader id
  uint32_t sessionNumber;    // current trading session
  char exchangeTime[12];     // "hh:mm:ss" and its terminator
  char text[kCmwTextSize];   // alerts only, else empty
  uint16_t kind;             // CmwKind
  uint32_t reference;        // request slot (kind 1), reply slot (kind 2), OUQ entry (kind 3), else 0
  uint8_t zero408[8];
  uint16_t textFlag;         // 1 when the text is given
  uint8_t zero418[228];
  uint8_t message[kCmwMessageCapacity];
};
static_assert(sizeof(CmwSlot) == 2'048);
static_assert(offsetof(CmwSlot, memberId) == 4);
static_assert(offsetof(CmwSlot, terminalId) == 12);
static_assert(offsetof(CmwSlot, sessionNumber) == 16);
static_assert(offsetof(CmwSlot, exchangeTime) == 20);
static_assert(offsetof(CmwSlot, text) == 32);
static_assert(offsetof(CmwSlot, kind) == 402);
static_assert(offsetof(CmwSlot, reference) == 404);
static_assert(offsetof(CmwSlot, zero408) == 408);
static_assert(offsetof(CmwSlot, textFlag) == 416);
static_assert(offsetof(CmwSlot, zero418) == 418);
static_assert(offsetof(CmwSlot, message) == 646);

struct CmwMapping {
  CmwSlot slots[kCmwSlots];
};
static_assert(sizeof(CmwMapping) == 2'048'000);

#pragma pack(pop)

// Codes that are copied only when they are the first copy after a reply.
inline constexpr int32_t kCmwFirstCopyOnlyCodes[] = {4026, 4027, 1143};

// The title of the outside program's window that is told of each copy.
inline constexpr std::string_view kCommonMessageWindowTitle = "Common Message Window";

}  // namespace ipc
