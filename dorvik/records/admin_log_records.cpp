/*
 * Turns one raw record of the administrators' log into the entry type that all four sections
 * share. The section chooses the packed struct the bytes are copied into, so the caller must pass
 * the section the record came from. `DecodeCommon` fills the trader, time and reply, and the case
 * adds its own fields; those of other sections keep their zero or empty defaults.
 */
#include "dorvik/records/admin_log_records.h"

#include <algorithm>
#include <cstring>

#include "dorvik/records/record_values.h"
#include "dorvik/records/trade_records.h"

namespace dorvik {
namespace {

// The cut at the line end comes first, then the limit of 47 characters: "OK\r\nmore" gives "OK".
std::string Reply(const char (&field)[48]) {
  std::string text = BoundedText(field);
  const size_t cut = text.find_first_of("\r\n");
  if (cut != std::string::npos) text.resize(cut);
  return text.substr(0, 47);
}

// What every section's record begins its entry with: the trader, the time
// and the reply.
template <typename Record>
void DecodeCommon(const Record& r, AdminLogEntry& e) {
  e.traderId = r.traderId;
  e.hour = r.hour, e.minute = r.minute, e.second = r.second;
  e.reply = Reply(r.replyText);
}

}  // namespace

// The mask has eight stars whatever the text's length, so the column does not give the length
// away.
std::string PasswordColumn(const char* field, size_t width) {
  const std::string text = BoundedText(field, width);
  return text.empty() || text == "-" ? text : std::string(8, '*');
}

AdminLogEntry DecodeAdminLogEntry(AdminLogSection section, std::span<const uint8_t> record) {
  AdminLogEntry e;
  switch (section) {
    case kTraderLimits: {
      const auto r = CopyRecordValue<TrdWiseLmtLog>(record);
      DecodeCommon(r, e);
      e.actionCode = r.actionCode;
      e.alias = BoundedText(r.alias).substr(0, 11);
      std::copy(std::begin(r.flags), std::end(r.flags), e.flags.begin());
      for (size_t i = 0; i < e.limits.size(); ++i) e.limits[i] = r.limits[i];
      break;
    }
    case kScripLimits: {
      const auto r = CopyRecordValue<SCWiseLmtLog>(record);
      DecodeCommon(r, e);
      e.actionCode = r.actionCode;
      e.scripCode = r.scripCode;
      e.buyQty = r.buyLimit;
      e.sellQty = r.sellLimit;
      e.scripId = BoundedText(r.scripId).substr(0, 11);
      break;
    }
    case kGroupLimits: {
      const auto r = CopyRecordValue<GrpWiseLmtLog>(record);
      DecodeCommon(r, e);
      e.actionCode = r.actionCode;
      e.buyValue = r.buyLimit;
      e.sellValue = r.sellLimit;
      e.groupName = BoundedText(r.groupName).substr(0, 2);
      break;
    }
    case kGeneralActivities: {
      const auto r = CopyRecordValue<GenActLog>(record);
      DecodeCommon(r, e);
      e.operation = BoundedText(r.operation);
      // `PasswordColumn` gets a bare pointer, so the field's size must go with it.
      e.oldPasswordColumn = PasswordColumn(r.oldPassword, sizeof r.oldPassword);
      e.newPasswordColumn = PasswordColumn(r.newPassword, sizeof r.newPassword);
      break;
    }
  }
  return e;
}

}  // namespace dorvik
