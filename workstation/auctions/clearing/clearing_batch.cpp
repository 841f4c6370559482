/*
 * Turns clearing house trades from entry fields, a fast entry line or a batch file line into a
 * checked ChTrade, and carries that between batch records, saved lines and the entry request.
 * ReadChNumber judges the numbers for all of these ways in. A check that passes returns an empty
 * result; a refusal carries its text and, except for file lines, the number of the field.
 * CheckChSingleEntry writes into the caller's trade as it goes, while the other parsers fill a
 * local one and hand it over only when every field has passed.
 */
#include "workstation/auctions/clearing/clearing_batch.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "workstation/shell/ui/field_checks.h"

namespace {

// These views point at literals, so a text handed back to a caller stays valid after the call.
constexpr std::string_view kInvalidMember = "Invalid Member Id";
constexpr std::string_view kInvalidSettlementEntry = "Invalid Settlement Number";
constexpr std::string_view kInvalidSettlement = "Invalid Settlement No.";
// The entry and change checks use this text; the fast entry and the file use the next one, which
// differs only in the case of one letter.
constexpr std::string_view kInvalidScripEntry = "Invalid Scrip Code";
constexpr std::string_view kInvalidScripFile = "Invalid Scrip code";
constexpr std::string_view kInvalidQuantityEntry = "Invalid Quantity";
constexpr std::string_view kInvalidRecvdQty = "Invalid Recvd Qty";
constexpr std::string_view kInvalidParameters = "Invalid No. of parameters";
constexpr std::string_view kInvalidClient = "Invalid Client Id";
constexpr std::string_view kClientTooLong = "ClientId should not be more than 11 characters";
constexpr std::string_view kEmptyLine = "Empty String not allowed";

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  // The cast matters: toupper is undefined for a negative char, which a byte above 127 can be.
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Digits only (no blanks) with an optional leading minus: the fast entry's fields.
bool DigitsOnly(std::string_view s, bool signedValue) {
  // Only one leading minus is taken off, so "-50" passes while "-" alone is left empty and
  // refused.
  if (signedValue && !s.empty() && s.front() == '-') s.remove_prefix(1);
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The settlement number is stored in 16 bits, so 32767 is the largest that fits.
bool FitsShort(int32_t v) { return v >= INT16_MIN && v <= INT16_MAX; }

}  // namespace

// Holds each text ParseChBatchFileLine can refuse a line with; a new refusal there has to be added
// here to keep the two in step.
const std::vector<std::string_view> ChBatchLoadErrorTexts = {
    kEmptyLine, kInvalidSettlement, kInvalidScripFile, kInvalidMember, kInvalidRecvdQty,
    kInvalidParameters, kInvalidClient, kClientTooLong};

int FindFreeChBatchSlot(const std::vector<ClearingHouseBatchRecord>& table, int start) {
  // A negative start searches from the first slot, and a start past the end gives -1.
  for (size_t i = size_t(std::max(start, 0)); i < table.size(); ++i)
    if (table[i].state == kChSlotFree) return int(i);
  return -1;
}

void DropLoadedChBatchRecords(std::vector<ClearingHouseBatchRecord>& table) {
  for (ClearingHouseBatchRecord& r : table)
    if (r.state == kChSlotLoaded) FreeChBatchRecord(r);
}

void FreeChBatchRecord(ClearingHouseBatchRecord& record) { record = ClearingHouseBatchRecord{}; }

// `size` must be at least 1, or size - 1 wraps round. Text that is too long is cut so that a zero
// always ends it: 12 bytes hold at most 11 characters.
void CopyChText(char* to, size_t size, std::string_view text) {
  const size_t n = std::min(text.size(), size - 1);
  std::memcpy(to, text.data(), n);
  std::memset(to + n, 0, size - n);
}

// Leaves the slot's state alone; marking it as taken is up to the caller.
void StoreChTrade(ClearingHouseBatchRecord& record, const ChTrade& trade) {
  record.memberId = trade.memberId;
  record.settlementNumber = trade.settlementNumber;
  record.scripCode = trade.scripCode;
  record.receivedQuantity = trade.receivedQuantity;
  CopyChText(record.clientId, sizeof record.clientId, trade.clientId);
}

ChTrade TradeOf(const ClearingHouseBatchRecord& record) {
  ChTrade t;
  t.memberId = record.memberId;
  t.settlementNumber = record.settlementNumber;
  t.scripCode = record.scripCode;
  t.receivedQuantity = record.receivedQuantity;
  // strnlen stops at the end of the array, so an id that fills it without a closing zero is still
  // read within bounds.
  t.clientId.assign(record.clientId, strnlen(record.clientId, sizeof record.clientId));
  return t;
}

// Reads a number of at most `maxLength` characters, a minus and blanks included. `value` is
// written only on success, so a caller's old number survives a refusal. Callers must keep
// `maxLength` at 9 or less for the result to fit 32 bits.
bool ReadChNumber(std::string_view text, size_t maxLength, bool signedValue, int32_t& value) {
  if (text.size() > maxLength) return false;
  std::string_view rest = text;
  // Only a minus in the very first place is let through; with a blank before it, it counts as an
  // illegal character.
  if (signedValue && !rest.empty() && rest.front() == '-') rest.remove_prefix(1);
  if (FindIllegalChar(rest, "0123456789 ") != std::string_view::npos) return false;
  // The decimal number from the start: leading blanks skipped, up to the first other character.
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && text[i] == '-') negative = true, ++i;
  int64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = v * 10 + (text[i] - '0');
  if (negative) v = -v;
  // Zero is refused even for signed values, and an empty or all-blank text ends here too because
  // it reads as 0.
  if (v == 0 || (!signedValue && v < 1)) return false;
  value = int32_t(v);  // at most nine digits: it fits
  return true;
}

// The number in a refusal names the field: 0 member, 1 settlement, 2 scrip, 3 quantity, 4 client.
// After a refusal `trade` holds the fields that passed before it, so it is usable only when the
// result is empty.
ChCheck CheckChSingleEntry(std::string_view member, std::string_view settlement, std::string_view scrip,
                           std::string_view quantity, std::string_view clientId, ChTrade& trade) {
  constexpr size_t kField = 9;
  int32_t settle = 0;
  if (!ReadChNumber(member, kField, false, trade.memberId)) return {kInvalidMember, 0};
  // Kept in 16 bits: a number that does not fit is refused, not wrapped.
  if (!ReadChNumber(settlement, kField, false, settle) || !FitsShort(settle)) return {kInvalidSettlementEntry, 1};
  trade.settlementNumber = int16_t(settle);
  if (!ReadChNumber(scrip, kField, false, trade.scripCode)) return {kInvalidScripEntry, 2};
  if (!ReadChNumber(quantity, kField, true, trade.receivedQuantity)) return {kInvalidQuantityEntry, 3};
  const std::string_view id = Trim(clientId);
  if (const std::string_view refusal = CheckClientId(id); !refusal.empty()) return {refusal, 4};
  trade.clientId.assign(id);
  return {};
}

// The fields are checked in another order than in CheckChSingleEntry, but the refusal numbers name
// the same fields.
ChCheck CheckChChange(std::string_view settlement, std::string_view scrip, std::string_view member,
                      std::string_view quantity, std::string_view clientId, ChTrade& trade) {
  ChTrade t;
  int32_t settle = 0;
  // Four digits reach 9999 at most, so the 16-bit conversion below needs no range test.
  if (!ReadChNumber(settlement, 4, false, settle)) return {kInvalidSettlement, 1};
  t.settlementNumber = int16_t(settle);
  if (!ReadChNumber(scrip, 9, false, t.scripCode)) return {kInvalidScripEntry, 2};
  if (!ReadChNumber(member, 9, false, t.memberId)) return {kInvalidMember, 0};
  if (!ReadChNumber(quantity, 9, true, t.receivedQuantity)) return {kInvalidRecvdQty, 3};
  const std::string_view id = Trim(clientId);
  if (!CheckClientId(id).empty()) return {"Invalid ClientId", 4};
  t.clientId.assign(id);
  trade = t;
  return {};
}

// Expects member, settlement, scrip, quantity and client parted by blanks, such as "101 1234
// 500325 -50 AB12". Runs of blanks count as one, so a client id with a blank inside makes six
// fields and is refused by the count.
ChCheck ParseChFastEntryText(std::string_view text, ChTrade& trade) {
  std::vector<std::string_view> fields;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) fields.push_back(text.substr(start, i - start));
  }
  if (fields.empty()) return {kEmptyLine, 0};
  if (fields.size() != 5) return {kInvalidParameters, 0};
  ChTrade t;
  int32_t settle = 0;
  if (!DigitsOnly(fields[0], false) || !ReadChNumber(fields[0], 9, false, t.memberId)) return {kInvalidMember, 0};
  if (!DigitsOnly(fields[1], false) || !ReadChNumber(fields[1], 4, false, settle)) return {kInvalidSettlement, 1};
  t.settlementNumber = int16_t(settle);
  if (!DigitsOnly(fields[2], false) || !ReadChNumber(fields[2], 9, false, t.scripCode)) return {kInvalidScripFile, 2};
  // The quantity alone may be negative.
  if (!DigitsOnly(fields[3], true) || !ReadChNumber(fields[3], 9, true, t.receivedQuantity)) return {kInvalidRecvdQty, 3};
  if (fields[4].size() > kClientIdMax) return {kClientTooLong, 4};
  t.clientId.assign(fields[4]);
  trade = t;
  return {};
}

std::string_view ParseChBatchFileLine(std::string_view line, ChTrade& trade) {
  // CR LF and LF end a line alike.
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.empty()) return kEmptyLine;
  // Unlike the fast entry, empty fields are kept here, so a missing value is refused under its own
  // name and does not shift the later ones.
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    const size_t bar = line.find(ClearingHouseBatchFile::separator, start);
    parts.push_back(line.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  // Only one empty end is dropped. "101|1234|500325|50|AB12|" comes down to five fields, while
  // "101|1234|500325|50||" keeps an empty fifth and is refused for its client id.
  if (parts.size() > 1 && parts.back().empty()) parts.pop_back();  // the last field's own "|"
  // A "|" right behind a field's separator leaves the next field empty.
  static constexpr std::string_view kEmptyField[] = {kInvalidSettlement, kInvalidScripFile, kInvalidRecvdQty,
                                                     kInvalidClient};
  // Runs before the count, so "101||" is refused for its settlement number, not its number of
  // fields. The member, at 0, is left to ReadChNumber, which refuses an empty text.
  for (size_t k = 1; k <= 4 && k < parts.size(); ++k)
    if (parts[k].empty()) return kEmptyField[k - 1];
  // A line one field short is let past so that its numbers are checked first; a bad one is
  // reported ahead of the missing client id.
  if (parts.size() + 1 < ClearingHouseBatchFile::fields || parts.size() > ClearingHouseBatchFile::fields)
    return kInvalidParameters;
  ChTrade t;
  int32_t settle = 0;
  if (!ReadChNumber(parts[0], 9, false, t.memberId)) return kInvalidMember;
  if (!ReadChNumber(parts[1], 4, false, settle)) return kInvalidSettlement;
  t.settlementNumber = int16_t(settle);
  if (!ReadChNumber(parts[2], 9, false, t.scripCode)) return kInvalidScripFile;
  if (!ReadChNumber(parts[3], 9, true, t.receivedQuantity)) return kInvalidRecvdQty;
  // Four fields carry no client id: refused rather than keep the slot's old one.
  if (parts.size() < ClearingHouseBatchFile::fields) return kInvalidClient;
  const std::string_view id = Trim(parts[4]);
  // Blanks around the id were trimmed, so one found here lies inside it.
  if (id.empty() || id.find(' ') != std::string_view::npos) return kInvalidClient;
  if (id.size() > kClientIdMax) return kClientTooLong;
  t.clientId = Upper(id);
  trade = t;
  return {};
}

std::string ChBatchSaveLine(const ClearingHouseBatchRecord& record) {
  char line[96];
  constexpr char bar = ClearingHouseBatchFile::separator;
  // The temporary from TradeOf lives until the call ends, so its text pointer is valid here. The
  // closing bar is the one ParseChBatchFileLine drops; no line end is added.
  std::snprintf(line, sizeof line, "%ld%1c%hd%1c%ld%1c%ld%1c%s%1c", long(record.memberId), bar,
                record.settlementNumber, bar, long(record.scripCode), bar, long(record.receivedQuantity), bar,
                TradeOf(record).clientId.c_str(), bar);
  return line;
}

protocol::ClearingHouseTradeEntryRequest MakeChTradeEntryRequest(const ChTrade& trade) {
  // The braces clear the request, so fields not set below do not go out with stray contents;
  // CopyChText does the same for the bytes behind the id.
  protocol::ClearingHouseTradeEntryRequest q{};
  q.code = protocol::code::kClearingHouseTradeEntry;
  q.scripCode = trade.scripCode;
  q.settlementNumber = trade.settlementNumber;
  q.memberId = trade.memberId;
  q.receivedQuantity = trade.receivedQuantity;
  CopyChText(q.clientId, sizeof q.clientId, trade.clientId);
  return q;
}
