// Trade files written byte by byte as the layouts' tables give them, for the
// report tests.
#pragma once

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dorvik/records/trade_records.h"
#include "protocol/export_file_header.h"

namespace dorvik::testing {

// Starts from all zeros, so whatever is not set here is written as 0. The year has two digits and
// the century is set to 20: 9 means 2009. Member 4321 and trader 7 show up in the expected prints,
// the trader as the "007" inside reduced order numbers.
inline protocol::ExportFileHeader Header(char type, char kind, int day, int month, int year2) {
  protocol::ExportFileHeader h{};
  h.fileType = static_cast<uint8_t>(type);
  h.fileKind = static_cast<uint8_t>(kind);
  h.memberId = 4321;
  h.traderId = 7;
  h.day = static_cast<uint16_t>(day);
  h.month = static_cast<uint16_t>(month);
  h.century = 20;
  h.year = static_cast<uint16_t>(year2);
  h.hour = 15;
  h.minute = 31;
  h.second = 2;
  return h;
}

// Clears the field, then copies at most N - 1 characters, so longer text is cut and a closing zero
// is left. N comes from the array itself.
template <size_t N>
void Put(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// Tests fill this by position, so the order of the members matters. The rate is in hundredths:
// 245050 prints as 2450.50.
struct V {
  int32_t code;
  std::string id;
  uint32_t trade;
  int32_t rate;
  int32_t qty;
  std::string time;
  std::string client;
  char side;
  char kind;
  int64_t order;
};

inline protocol::TradeFile Record(const V& v) {
  protocol::TradeFile r{};
  r.scripCode = v.code;
  Put(r.scripId, v.id);
  r.tradeNumber = v.trade;
  r.rate = v.rate;
  r.quantity = v.qty;
  Put(r.tradeTime, v.time);
  Put(r.tradeDate, "2026/12/16");
  Put(r.orderTime, "2026-12-16:" + v.time);
  Put(r.clientId, v.client);
  r.side = v.side;
  r.kind = v.kind;
  r.orderId = v.order;
  Put(r.clientTypeName, "CLIENT");
  Put(r.group, "A");
  r.settlementNumber = 245;
  r.financialYear = 2026;
  return r;
}

// Copies the structs' own memory, so their layout has to be the file's layout. `trailing` adds
// filler bytes, which imitate a last record that was cut off.
template <typename R>
std::string FileBytes(const protocol::ExportFileHeader& h, const std::vector<R>& records, size_t trailing = 0) {
  std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
  for (const R& r : records) bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
  bytes.append(trailing, 'x');
  return bytes;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Rates here are in ten-thousandths, not hundredths: 150000 prints as 15.00.
inline TradeFileRecordB LendingRecord(int32_t code, const std::string& id, int32_t rate, int32_t qty, char side,
                                      char kind, int32_t order, const std::string& client) {
  TradeFileRecordB r{};
  r.scripCode = code;
  Put(r.scripId, id);
  r.lendingDays = 7;
  r.tradeId = 501;
  r.rate = rate;
  r.quantity = qty;
  r.counterBrokerId = 12;
  r.counterTraderId = 3;
  Put(r.tradeTime, "10:00:00");
  Put(r.tradeDate, "2026/12/16");
  Put(r.clientId, client);
  r.side = side;
  r.orderType = kind;
  r.orderNumber = order;
  Put(r.settlementFyear, "2026245/2026");
  return r;
}

}  // namespace dorvik::testing
