// The demat break-up's tables: one record per scrip with its net positions,
// one per ISIN code of a scrip with its nine quantities, and the revert copy
// of the details (as last downloaded or accepted). The pages' checks, the
// linking of scrips to their runs of details, the netting check, the 1307
// request of one scrip and the detail window's field check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/clearing_house.h"

inline constexpr uint16_t kDematDownloaded = 8, kDematChanged = 9, kDematAccepted = 10;
inline constexpr size_t kDematScripStep = 100;   // scrip records the table grows by
inline constexpr size_t kDematDetailStep = 239;  // detail records (15,800 bytes of the host's) the tables grow by

struct DematBreakupScripRecord {
  char scripId[40] = {};
  char message[80] = {};  // the host's answer to the last submission, or a failed check's text
  int32_t scripCode = 0;
  int32_t netDelivery = 0, netReceive = 0, netShareBadla = 0;
  int16_t detailCount = 0;
  int32_t firstDetail = 0;
};

struct DematBreakupDetailRecord {
  int32_t scripCode = 0;
  char isin[16] = {};
  protocol::DematQuantities quantities{};
  int32_t owner = -1;  // the scrip record
  uint16_t state = kDematDownloaded;
};

struct DematTables {
  std::vector<DematBreakupScripRecord> scrips;
  std::vector<DematBreakupDetailRecord> details, revert;
  size_t scripRoom = 0, detailRoom = 0;
  size_t roomLimit = SIZE_MAX;  // records a table may reach (smaller in tests)
};

// Which table could not be had: the scrips, the details or their revert copy.
inline constexpr int kDematTablesOk = 0, kDematScripsFailed = 1, kDematDetailsFailed = 2, kDematRevertFailed = 3;
// Room afresh for one step of each table; kDematTablesOk or the table that failed.
int AllocDematTables(DematTables& t);
void FreeDematTables(DematTables& t);
// One record more, the table grown by its step first when full; false when it cannot grow.
bool AppendDematScrip(DematTables& t, const DematBreakupScripRecord& record);
// The detail and its revert copy: kDematTablesOk or the table that could not grow (nothing stored).
int AppendDematDetail(DematTables& t, const DematBreakupDetailRecord& record);

// A page's entries: its count within the page's capacity and the bytes received; none when it does not read.
std::optional<std::vector<protocol::DematBreakupScripEntry>> ReadDematScripPage(const uint8_t* page, size_t length);
std::optional<std::vector<protocol::DematBreakupDetailEntry>> ReadDematDetailPage(const uint8_t* page, size_t length);

// Gives each scrip, in table order, the next run of its detail count; every
// record of the run must carry the scrip's code. Empty when linked, else
// "Mismatch in NetPos and Detail structures" (a negative count or counts that
// do not add up to the records stored) or "Misalignment in Netpos and DetailBuf".
std::string_view LinkDematDetails(DematTables& t);

// The netting rules of one scrip's details against its net positions: empty
// when they add up, else the failure text (the detail window's wording when
// `detailWindow`).
std::string_view DematNettingFailure(const DematTables& t, size_t scrip, bool detailWindow);

// The 1307 request of a scrip; none (with the reason in `why`) when it has
// more details than the request carries.
std::optional<protocol::DematBreakupChangeRequest> MakeDematChangeRequest(const DematTables& t, size_t scrip,
                                                                          uint16_t subTraderId, std::string& why);
inline constexpr std::string_view kDematTooManyIsins = "More than 9 ISIN codes: cannot be submitted in one request";

void SetScripDematDetailState(DematTables& t, size_t scrip, uint16_t state);
void CopyScripDematDetailsToRevert(DematTables& t, size_t scrip);
void RevertScripDematDetails(DematTables& t, size_t scrip);
// The scrip's first detail record's state (8 when it has none).
uint16_t ScripDematState(const DematTables& t, size_t scrip);

// A quantity box of the detail window: digits and blanks (empty passes as 0),
// not below 0, a multiple of the trading unit (a unit of 0 imposes none).
// Empty when it passes, else the text with the field's name.
std::string DematQuantityFailure(std::string_view text, std::string_view name, int32_t tradingUnit, int32_t& value);

// The nine quantity names in the order of DematQuantities.
extern const std::string_view kDematQuantityNames[9];
int32_t& QuantityAt(protocol::DematQuantities& q, int index);
int32_t QuantityAt(const protocol::DematQuantities& q, int index);
