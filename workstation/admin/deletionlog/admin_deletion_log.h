// The administrator's deletion log: one entry per deletion reply of the
// pending-order window, kept in memory ("OrderLog Data", blocks of 50) and
// written to two files below the installation folder, each with the export
// header of type 'J' kind 'J':
// - the current log "Adel<member>.<trader>" (three digits each), checksummed:
//   the checksum word, the header, the entries;
// - the day log "LogFiles\Admin\Adel<DDMMYY><member>.adl": the header, the
//   entries, no checksum word.
// The first save of a run puts the entries of the current log first when
// that file is today's, of this member and trader, and its checksum holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/named_hook.h"
#include "platform/window/types.h"
#include "protocol/admin_pending_orders.h"
#include "workstation/trades/files/trade_file_records.h"

#pragma pack(push, 1)
struct AdminDeletionLogEntry {
  int32_t scripCode;
  int32_t quantity;
  int32_t revealedQuantity;
  int32_t rate;
  int32_t triggerRate;
  uint8_t unused20[4];
  int64_t orderId;
  uint16_t orderWord;
  uint16_t clientType;
  char orderSuffix;
  char side;
  uint8_t replyTime[3];  // hour, minute, second of the deletion reply
  uint8_t replyDate[3];  // its day, month, year
  int16_t replyStatus;
  char clientId[12];
  char scripId[12];      // the scrip master's id, at most 11 characters
  char replyMessage[40];
  int32_t traderId;
  uint8_t unused114[20];
  int64_t locationId;
};

// A row of the pending-order window: the host's entry, the last reply text
// of a refused deletion, and the row's place in the list (-1: not listed).
struct AdminPendingOrderRow {
  protocol::AdminPendingOrderEntry order;
  char message[40];
  int32_t listPosition;
};
#pragma pack(pop)
static_assert(sizeof(AdminDeletionLogEntry) == 142);
static_assert(offsetof(AdminDeletionLogEntry, orderId) == 24);
static_assert(offsetof(AdminDeletionLogEntry, orderWord) == 32);
static_assert(offsetof(AdminDeletionLogEntry, orderSuffix) == 36);
static_assert(offsetof(AdminDeletionLogEntry, replyTime) == 38);
static_assert(offsetof(AdminDeletionLogEntry, replyDate) == 41);
static_assert(offsetof(AdminDeletionLogEntry, replyStatus) == 44);
static_assert(offsetof(AdminDeletionLogEntry, clientId) == 46);
static_assert(offsetof(AdminDeletionLogEntry, scripId) == 58);
static_assert(offsetof(AdminDeletionLogEntry, replyMessage) == 70);
static_assert(offsetof(AdminDeletionLogEntry, traderId) == 110);
static_assert(offsetof(AdminDeletionLogEntry, locationId) == 134);
static_assert(sizeof(AdminPendingOrderRow) == 128);

// The deletion reply (1312 to 1314, 68 bytes) as the log takes it.
struct AdminDeletionReply {
  int16_t status = 0;
  uint8_t date[3] = {};  // day, month, year
  uint8_t time[3] = {};  // hour, minute, second
  std::string message;
};
inline constexpr size_t kAdminDeletionReplyLength = 68;
// Reads a reply of `length` bytes; false when it is shorter than 68.
bool ReadAdminDeletionReply(const uint8_t* reply, size_t length, AdminDeletionReply& out);

struct AdminDeletionLogServices {
  // The scrip master's id of a scrip code; false when the scrip is unknown.
  NamedHook<bool(int32_t scripCode, std::string& scripId)> scripId{"AdminDeletionLogServices::scripId"};
  NamedHook<void(std::string_view text, std::string_view caption)> showBox{"AdminDeletionLogServices::showBox"};
  NamedHook<void(const std::string& line)> log{"AdminDeletionLogServices::log"};
  // The header's member, user and the workstation's date and time.
  NamedHook<TradeFileSession()> session{"AdminDeletionLogServices::session"};
  NamedHook<std::filesystem::path()> installFolder{"AdminDeletionLogServices::installFolder"};
};

struct AdminDeletionLogState {
  std::vector<AdminDeletionLogEntry> entries;  // the usable entries; the first `count` are taken
  size_t count = 0;
  bool allocated = false;
  bool merged = false;  // the current log of an earlier run was taken in
  AdminDeletionLogServices services;
};
AdminDeletionLogState& AdminDeletionLog();
void ResetAdminDeletionLog();

inline constexpr size_t kAdminDeletionLogBlock = 50;
// The store's first block; false (with its box) when it cannot be had.
bool AllocAdminDeletionLog();
// One more block; false (with its box) when the store cannot grow.
bool ExpandAdminDeletionLog();
// Clears `n` entries from `start`; the last one cleared.
size_t InitAdminDeletionLogRecords(size_t start, size_t n);
// The reply to a deletion of `row`, logged; false (with "Scrip not present
// in ScripMaster") when its scrip is unknown, or when the store cannot grow.
bool AppendAdminDeletionLog(const AdminPendingOrderRow& row, const AdminDeletionReply& reply);
// Writes both files (after the merge, once); false when the log is empty or
// a file could not be written whole.
bool SaveAdminDeletionLog();
// The entries of the current log of an earlier run of the day, put before
// those in memory; a file that is missing or fails its checks is left out.
void MergeAdminDeletionLog();

// The two files' paths.
std::filesystem::path AdminDeletionCurrentLogPath(const std::filesystem::path& folder, int32_t member, int32_t trader);
std::filesystem::path AdminDeletionDayLogPath(const std::filesystem::path& folder, const TradeFileSession& session);
