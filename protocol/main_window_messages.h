// Host answers and notices that have no window of their own and are handled
// by the workstation's main window: hawala rates, news headlines at log-on,
// member reactivation, collateral, trader and scrip-wise limits, and the
// auction connection and downloads. Bytes not named are not read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "protocol/byte_reader.h"
#include "protocol/downloads.h"

namespace protocol {

#pragma pack(push, 1)

// The end of a download: code and the total the host sent (12 bytes).
struct DownloadEndNotice {
  int32_t code;
  int32_t total;
  uint8_t unread8[4];
};
static_assert(sizeof(DownloadEndNotice) == 12);

// 1529, the end of the member reactivation pages (8 bytes).
struct MemberReactivationEnd {
  int32_t code;
  int32_t total;
};
static_assert(sizeof(MemberReactivationEnd) == 8);

// A 10-byte answer whose only field read is its status (1124, 1126 replies).
struct StatusReply10 {
  int32_t code;
  int16_t status;
  uint8_t unread6[4];
};
static_assert(sizeof(StatusReply10) == 10);

struct HawalaRateEntry {
  int32_t first;
  int32_t second;
};
static_assert(sizeof(HawalaRateEntry) == 8);

// Unsolicited 1126 (928 bytes).
struct HawalaRatePage {
  int32_t code;
  uint16_t kept;
  int16_t count;
  HawalaRateEntry entries[115];
};
static_assert(sizeof(HawalaRatePage) == 928);
static_assert(offsetof(HawalaRatePage, count) == 6);
static_assert(offsetof(HawalaRatePage, entries) == 8);

struct NewsHeadlineEntry {
  uint8_t unread0[8];
  uint16_t type;  // handed to the ticker with the headline
  uint8_t unread10[6];
  char text[32];
};
static_assert(sizeof(NewsHeadlineEntry) == 48);

// Unsolicited 1124 (728 bytes): room for 14 entries and 40 trailing bytes.
struct NewsHeadlinePage {
  int32_t code;
  int16_t count;
  uint8_t unread6[10];
  NewsHeadlineEntry entries[14];
  uint8_t unread688[40];
};
static_assert(sizeof(NewsHeadlinePage) == 728);
static_assert(offsetof(NewsHeadlinePage, entries) == 16);

struct TraderRightsEntry {
  int32_t traderId;
  uint32_t rights;  // -111 (as a signed value): no rights word
};
static_assert(sizeof(TraderRightsEntry) == 8);

// Unsolicited 1528 (808 bytes).
struct MemberReactivationPage {
  int32_t code;
  int32_t count;
  char text[80];
  TraderRightsEntry entries[90];
};
static_assert(sizeof(MemberReactivationPage) == 808);
static_assert(offsetof(MemberReactivationPage, text) == 8);
static_assert(offsetof(MemberReactivationPage, entries) == 88);

// A 52-byte answer with a status at +8 and a text at +12 (1100 reply, 10018
// reply, 10019 notice). In the 10018 reply the u16 at +10 is kept.
struct StatusTextReply52 {
  int32_t code;
  uint8_t unread4[4];
  int16_t status;
  uint16_t word10;
  char text[40];
};
static_assert(sizeof(StatusTextReply52) == 52);
static_assert(offsetof(StatusTextReply52, status) == 8);
static_assert(offsetof(StatusTextReply52, text) == 12);
using CollateralReply = StatusTextReply52;
using AuctionConnectionReply = StatusTextReply52;
using AuctionDisconnectNotice = StatusTextReply52;

// The answer to the auction scrip master query (10011, 50 bytes).
struct AuctionScripMasterReply {
  int32_t code;
  uint8_t unread4[4];
  uint16_t status;
  char text[40];
};
static_assert(sizeof(AuctionScripMasterReply) == 50);
static_assert(offsetof(AuctionScripMasterReply, text) == 10);

// 10012 and 10500: the total sits at +16 (24 bytes).
struct AuctionEndNotice {
  int32_t code;
  uint8_t unread4[12];
  int32_t total;
  uint8_t unread20[4];
};
static_assert(sizeof(AuctionEndNotice) == 24);
static_assert(offsetof(AuctionEndNotice, total) == 16);

struct AuctionNumberEntry {
  uint16_t first;
  uint16_t second;
  char number[11];
  char date[11];
  uint8_t unread26[2];
};
static_assert(sizeof(AuctionNumberEntry) == 28);

// The answer to the backup auction numbers query (10013, 800 bytes).
struct BackupAuctionNumbersReply {
  int32_t code;
  int16_t status;
  uint8_t unread6[6];
  char text[40];
  int32_t count;
  char keptText[44];
  AuctionNumberEntry entries[25];
};
static_assert(sizeof(BackupAuctionNumbersReply) == 800);
static_assert(offsetof(BackupAuctionNumbersReply, text) == 12);
static_assert(offsetof(BackupAuctionNumbersReply, count) == 52);
static_assert(offsetof(BackupAuctionNumbersReply, keptText) == 56);
static_assert(offsetof(BackupAuctionNumbersReply, entries) == 100);

// Unsolicited 22001: the trader limits of one segment (56 bytes).
struct TraderLimitsNotice {
  int32_t code;
  int32_t segment;           // 601, 602 or 603
  char traderName[12];
  uint32_t rights;
  int32_t word24;
  int32_t grossBuyLimit;     // lakhs
  int32_t grossSellLimit;    // lakhs
  int32_t word36;
  int32_t defaultBuyQuantity;   // per scrip
  int32_t defaultSellQuantity;
  int32_t word48;
  int32_t netValueLimit;     // lakhs; -1 none
};
static_assert(sizeof(TraderLimitsNotice) == 56);
static_assert(offsetof(TraderLimitsNotice, traderName) == 8);
static_assert(offsetof(TraderLimitsNotice, rights) == 20);
static_assert(offsetof(TraderLimitsNotice, grossBuyLimit) == 28);
static_assert(offsetof(TraderLimitsNotice, defaultBuyQuantity) == 40);
static_assert(offsetof(TraderLimitsNotice, netValueLimit) == 52);

struct ScripLimitEntry {
  int32_t scripCode;
  int32_t buyQuantity;
  int32_t sellQuantity;
};
static_assert(sizeof(ScripLimitEntry) == 12);

// Unsolicited 22006: a page of scrip-wise limits (612 bytes). A count of -1
// ends the page.
struct ScripLimitsPage {
  int32_t code;
  uint8_t unread4[4];
  int32_t count;
  ScripLimitEntry entries[50];
};
static_assert(sizeof(ScripLimitsPage) == 612);
static_assert(offsetof(ScripLimitsPage, count) == 8);
static_assert(offsetof(ScripLimitsPage, entries) == 12);

// Unsolicited 22016: group-wise limits of a segment (512 bytes).
struct GroupLimitsNotice {
  int32_t code;
  int32_t segment;
  int32_t count;
  GroupLimitEntry entries[25];
};
static_assert(sizeof(GroupLimitsNotice) == 512);
static_assert(offsetof(GroupLimitsNotice, entries) == 12);

// Unsolicited 22017: one scrip-wise limit change (22 bytes).
struct ScripLimitChangeNotice {
  int32_t code;
  uint8_t unread4[4];
  int32_t scripCode;
  int32_t buyQuantity;
  int32_t sellQuantity;
  char action;  // 'A' add, 'U' update, 'D' delete
  uint8_t unread21;
};
static_assert(sizeof(ScripLimitChangeNotice) == 22);
static_assert(offsetof(ScripLimitChangeNotice, scripCode) == 8);
static_assert(offsetof(ScripLimitChangeNotice, action) == 20);

#pragma pack(pop)

// The entries of a page: its count bounded by the layout's capacity and by
// the length that arrived. Count offset, entry offset, entry size and
// capacity come from the layout itself.
template <class Page, class CountType, std::size_t CountOffset, std::size_t EntriesOffset,
          class Entry, std::size_t Capacity>
std::optional<std::size_t> PageEntryCount(std::span<const std::byte> body) {
  static_assert(EntriesOffset + Capacity * sizeof(Entry) <= sizeof(Page));
  auto count = ByteReader(body).At<CountType>(CountOffset);
  if (!count) return std::nullopt;
  return BoundedCount(*count, EntriesOffset, sizeof(Entry), body.size(), Capacity);
}

inline std::optional<std::size_t> HawalaRatePageCount(std::span<const std::byte> body) {
  return PageEntryCount<HawalaRatePage, int16_t, offsetof(HawalaRatePage, count),
                        offsetof(HawalaRatePage, entries), HawalaRateEntry, 115>(body);
}
inline std::optional<std::size_t> NewsHeadlinePageCount(std::span<const std::byte> body) {
  return PageEntryCount<NewsHeadlinePage, int16_t, offsetof(NewsHeadlinePage, count),
                        offsetof(NewsHeadlinePage, entries), NewsHeadlineEntry, 14>(body);
}
inline std::optional<std::size_t> MemberReactivationPageCount(std::span<const std::byte> body) {
  return PageEntryCount<MemberReactivationPage, int32_t, offsetof(MemberReactivationPage, count),
                        offsetof(MemberReactivationPage, entries), TraderRightsEntry, 90>(body);
}
inline std::optional<std::size_t> ScripLimitsPageCount(std::span<const std::byte> body) {
  return PageEntryCount<ScripLimitsPage, int32_t, offsetof(ScripLimitsPage, count),
                        offsetof(ScripLimitsPage, entries), ScripLimitEntry, 50>(body);
}
inline std::optional<std::size_t> GroupLimitsNoticeCount(std::span<const std::byte> body) {
  return PageEntryCount<GroupLimitsNotice, int32_t, offsetof(GroupLimitsNotice, count),
                        offsetof(GroupLimitsNotice, entries), GroupLimitEntry, 25>(body);
}
inline std::optional<std::size_t> BackupAuctionNumbersCount(std::span<const std::byte> body) {
  return PageEntryCount<BackupAuctionNumbersReply, int32_t, offsetof(BackupAuctionNumbersReply, count),
                        offsetof(BackupAuctionNumbersReply, entries), AuctionNumberEntry, 25>(body);
}

}  // namespace protocol
