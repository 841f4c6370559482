/*
 * Turns limit records, scrip-wise and group-wise values and administrator actions into fixed-size
 * log entries, writes and reads the header that counts them, and formats currency entries as CSV
 * text. Each entry builder starts from a zero-filled buffer of its store's size and writes fields
 * at fixed offsets, so bytes it does not touch stay zero. CurrencyCsvBlock reads the offsets that
 * CurrencyScripEntry writes, so the two must change together. No state is kept between calls.
 */
#include "workstation/limits/admin/admin_log_layout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "protocol/admin_log_file.h"
#include "protocol/byte_reader.h"
#include "workstation/limits/admin/trader_limit_tables.h"

namespace admin_log {
namespace {

// Copies at most width - 1 bytes and writes no terminator: the closing NUL is the zero already in
// the buffer. A null text leaves the field empty. Nothing checks the offset, so at + width must
// fit the entry.
void PutText(std::vector<uint8_t>& e, size_t at, size_t width, const char* text) {
  if (!text) return;
  const size_t n = std::min(std::strlen(text), width - 1);
  std::memcpy(e.data() + at, text, n);
}
void Put32(std::vector<uint8_t>& e, size_t at, int32_t v) { protocol::StoreLe32(e.data() + at, static_cast<uint32_t>(v)); }
void Put16(std::vector<uint8_t>& e, size_t at, int16_t v) { protocol::StoreLe16(e.data() + at, static_cast<uint16_t>(v)); }
void PutDouble(std::vector<uint8_t>& e, size_t at, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  protocol::StoreLe64(e.data() + at, bits);
}
// Takes six single bytes. The year keeps its last two digits, so 2024 is stored as 24; the century
// survives only in FileHeader.
void PutClock(std::vector<uint8_t>& e, size_t at, const Clock& c) {
  const int parts[6] = {c.hour, c.minute, c.second, c.day, c.month, c.year % 100};
  for (int i = 0; i < 6; ++i) e[at + i] = static_cast<uint8_t>(parts[i]);
}
// The stored text: the first 47 characters.
void PutEntryText(std::vector<uint8_t>& e, size_t at, const char* text) { PutText(e, at, kTextLength + 1, text); }

}  // namespace

std::vector<uint8_t> TraderEntry(const TraderLimitRecord& r, const Clock& at, int16_t code, const char* text) {
  std::vector<uint8_t> e(kEntrySize[kTraderWise], 0);
  Put32(e, 0, r.traderId);
  // PutText measures with strlen, so the alias passes through a buffer whose twelfth byte stays
  // zero. An alias that fills all 11 bytes then still ends inside it.
  char alias[12] = {};
  std::memcpy(alias, r.alias, 11);
  PutText(e, 4, 12, alias);
  // The position in this array is the position in the file: r.active comes second and lands at
  // offset 17. Reordering the list would change what saved entries mean.
  const char flags[17] = {r.unrestrictedRights, r.active,   r.oddLot,      r.basket,
                          r.avmScrips,          r.stopLoss, r.sixA7A,      r.memberQuery,
                          r.clientRegistration, r.auction,  r.blockDeal,   r.scripMasterDownload,
                          r.exercise,           r.clientRectify, r.slb,    r.unrestrictedNetQty,
                          r.unrestrictedGroup};
  std::memcpy(e.data() + 16, flags, 17);
  PutClock(e, 33, at);
  Put16(e, 42, code);
  const int32_t limits[7] = {r.grossBuy, r.grossSell, r.netValue, r.netBuyQty,
                             r.netSellQty, r.singleOrderQty, r.singleOrderValue};
  for (int i = 0; i < 7; ++i) Put32(e, 46 + 4 * i, limits[i]);
  PutEntryText(e, 74, text);
  return e;
}

// Uses TraderEntry's offsets without a record: trader id -1, a dash for the alias and for each of
// the 17 flags, and the seven limits left at zero.
std::vector<uint8_t> FailedDownloadEntry(const Clock& at, int16_t code, const char* text) {
  std::vector<uint8_t> e(kEntrySize[kTraderWise], 0);
  Put32(e, 0, -1);
  PutText(e, 4, 12, "-");
  std::memset(e.data() + 16, '-', 17);
  PutClock(e, 33, at);
  Put16(e, 42, code);
  PutEntryText(e, 74, text);
  return e;
}

namespace {

// Both scrip-wise entries: the four numbers, then the scrip id, the time,
// the code and the text at the entry's own offsets.
std::vector<uint8_t> ScripWise(Store store, size_t idWidth, size_t clockAt, size_t codeAt, size_t textAt,
                               const AdminLogScripValues& v, const Clock& at, int16_t code, const char* text) {
  std::vector<uint8_t> e(kEntrySize[store], 0);
  const int32_t numbers[4] = {v.traderId, v.scripCode, v.buyQty, v.sellQty};
  for (int i = 0; i < 4; ++i) Put32(e, 4 * size_t(i), numbers[i]);
  PutText(e, 16, idWidth, v.scripId.c_str());
  PutClock(e, clockAt, at);
  Put16(e, codeAt, code);
  PutEntryText(e, textAt, text);
  return e;
}

}  // namespace

std::vector<uint8_t> ScripEntry(const AdminLogScripValues& v, const Clock& at, int16_t code, const char* text) {
  return ScripWise(kScripWise, 12, 28, 36, 40, v, at, code, text);
}

std::vector<uint8_t> CurrencyScripEntry(const AdminLogScripValues& v, const Clock& at, int16_t code,
                                        const char* text) {
  // The id field is 28 bytes wider than in ScripEntry, so each later field moves by 28: clock 28
  // to 56, code 36 to 64, text 40 to 68. The 48-byte text then ends at 116, exactly the entry
  // size.
  return ScripWise(kCurrencyScripWise, 40, 56, 64, 68, v, at, code, text);
}

std::vector<uint8_t> GroupEntry(const AdminLogGroupValues& v, const Clock& at, int16_t code, const char* text) {
  std::vector<uint8_t> e(kEntrySize[kGroupWise], 0);
  Put32(e, 0, v.traderId);
  PutDouble(e, 4, v.buyValue);
  PutDouble(e, 12, v.sellValue);
  PutClock(e, 20, at);
  // A width of 3 keeps at most two characters of the group name. Unlike in the other entries that
  // carry a code, the text comes before it: it fills 29 to 76 and the code sits at 80.
  PutText(e, 26, 3, v.groupName.c_str());
  PutEntryText(e, 29, text);
  Put16(e, 80, code);
  return e;
}

std::vector<uint8_t> GeneralEntry(int32_t traderId, const char* action, const Clock& at, const char* text) {
  std::vector<uint8_t> e(kEntrySize[kGeneral], 0);
  Put32(e, 0, traderId);
  PutText(e, 4, 20, action);
  // The two password fields are never filled: a password is not logged.
  PutText(e, 24, 11, "-");
  PutText(e, 35, 11, "-");
  PutClock(e, 46, at);
  PutEntryText(e, 52, text);
  return e;
}

std::vector<uint8_t> FileHeader(int32_t member, const std::array<int32_t, kStoreCount>& counts, const Clock& at) {
  std::vector<uint8_t> h(kFileHeaderSize, 0);
  Put32(h, 0, member);
  // The counts are indexed by Store, while kFileSections sets their order in the file. The
  // currency scrip-wise count is not among the four and is not written.
  for (int i = 0; i < 4; ++i) Put32(h, 4 + 4 * i, counts[kFileSections[i]]);
  // The year is split in two numbers, 2024 into 20 and 24, which ReadFileHeader hands back as
  // century and year2.
  const int parts[7] = {at.day, at.month, at.year / 100, at.year % 100, at.hour, at.minute, at.second};
  for (int i = 0; i < 7; ++i) Put16(h, 20 + 2 * i, static_cast<int16_t>(parts[i]));
  return h;
}

std::optional<FileCounts> ReadFileHeader(std::span<const uint8_t> bytes, size_t offset) {
  // This test must precede subspan, whose behaviour is undefined for an offset beyond the end of
  // the bytes.
  if (bytes.size() < offset + kFileHeaderSize) return std::nullopt;
  const std::optional<protocol::AdminLogLayout> layout =
      protocol::ReadAdminLogLayout(bytes.subspan(offset), bytes.size() - offset);
  if (!layout) return std::nullopt;
  FileCounts f;
  f.member = layout->memberId;
  // Undoes the mapping of FileHeader; the currency scrip-wise count stays 0 because the header
  // does not hold it.
  for (size_t i = 0; i < protocol::kAdminLogSections; ++i) f.counts[kFileSections[i]] = layout->counts[i];
  f.day = layout->day;
  f.month = layout->month;
  f.century = layout->century;
  f.year2 = layout->year;
  return f;
}

std::string CurrencyCsvBlock(const char* date, const Clock& at, const std::vector<uint8_t>& entries, int32_t count) {
  std::string out;
  char line[512];
  std::snprintf(line, sizeof line, "%s,%s,%02d:%02d:%02d,%s,%d\n", date, "Time", at.hour, at.minute, at.second,
                "No.Of Records = ", count);
  out += line;
  std::snprintf(line, sizeof line, "%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s\n", "Trader Id", "Scrip Code", "Scrip Id",
                "Scrip Buy Qty Limit", "Scrip Sell Qty Limit", "Transaction Time", "Transaction Date",
                "Operation Type", "Filler string", "Filler short", "Reply Text");
  out += line;
  const size_t size = kEntrySize[kCurrencyScripWise];
  // Stops at count or at the last whole entry, whichever comes first: 300 bytes hold two 116-byte
  // entries, so a count of 3 still gives two rows.
  for (int32_t i = 0; i < count && (static_cast<size_t>(i) + 1) * size <= entries.size(); ++i) {
    const uint8_t* e = entries.data() + static_cast<size_t>(i) * size;
    auto text = [e](size_t at, size_t width) {
      return std::string(reinterpret_cast<const char*>(e + at), strnlen(reinterpret_cast<const char*>(e + at), width));
    };
    // The columns follow the heading line, not the byte order: the id at 16 is printed before the
    // quantities at 8 and 12. CurrencyScripEntry leaves 62 to 63 and 66 to 67 at zero, so its
    // entries show an empty filler string and a filler short of 0.
    std::snprintf(line, sizeof line, "%d,%d,%s,%d,%d,%02d:%02d:%02d,%02d-%02d-%02d,%d,%s,%d,%s\n",
                  static_cast<int32_t>(protocol::LoadLe32(e)), static_cast<int32_t>(protocol::LoadLe32(e + 4)),
                  text(16, 40).c_str(), static_cast<int32_t>(protocol::LoadLe32(e + 8)),
                  static_cast<int32_t>(protocol::LoadLe32(e + 12)), e[56], e[57], e[58], e[59], e[60], e[61],
                  static_cast<int16_t>(protocol::LoadLe16(e + 64)), text(62, 2).c_str(),
                  static_cast<int16_t>(protocol::LoadLe16(e + 66)), text(68, 48).c_str());
    out += line;
  }
  return out;
}

}  // namespace admin_log
