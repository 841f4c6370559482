/*
 * Converts 6A7A confirmations between the host's entry and the workstation's record, and derives
 * the values that the confirmation file and the display need. The two converters mirror each other
 * field by field, so a field added to one has to be added to the other or it is lost on the way
 * back to the host. The remaining functions are plain lookups and calculations on their arguments,
 * with no shared state.
 */
#include "workstation/auctions/custodial/custodial_records.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Stops at a terminator, at the end of the source or at To - 1, whichever comes first, so a source
// filled to its last byte is no problem. Five characters going into a field of four leave three
// and a terminator.
template <size_t To, size_t From>
void CopyText(char (&to)[To], const char (&from)[From]) {
  size_t n = 0;
  while (n < From && n < To - 1 && from[n]) ++n;
  // Zeroes the rest too, so no old bytes remain behind the text.
  for (size_t i = 0; i < To; ++i) to[i] = i < n ? from[i] : '\0';
}

// Empty text is not a number, though the loop alone would accept it.
bool Digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

CustodialConfirmRecord RecordFromEntry(const protocol::CustodialConfirmEntry& e) {
  CustodialConfirmRecord r;
  r.scripCode = e.scripCode;
  r.confirmationId = e.confirmationId;
  r.counterpartyCode = e.counterpartyCode;
  r.quantity = e.quantity;
  r.contractValue = e.contractValue;
  r.tradeId = e.tradeId;
  CopyText(r.contractDate, e.contractDate);
  r.buySell = e.buySell;
  CopyText(r.clientCode, e.clientCode);
  r.confirmFlag = e.confirmFlag;
  r.confirmState = e.confirmState;
  r.deliveryMethod = e.deliveryMethod;
  r.transactionCode = e.transactionCode;
  CopyText(r.comment, e.comment);
  CopyText(r.contractNumber, e.contractNumber);
  CopyText(r.settlementDate, e.settlementDate);
  CopyText(r.settlementType, e.settlementType);
  CopyText(r.extraCode, e.extraCode);
  CopyText(r.isin, e.isin);
  r.settlementNumber = e.settlementNumber;
  r.physicalQty = e.physicalQty;
  r.dematDepraQty = e.dematDepraQty;
  r.dematCdsQty = e.dematCdsQty;
  r.blockDeal = e.blockDeal;
  return r;
}

protocol::CustodialConfirmEntry EntryFromRecord(const CustodialConfirmRecord& r) {
  // Zeroed first, so a member not assigned below goes out as zero.
  protocol::CustodialConfirmEntry e{};
  e.scripCode = r.scripCode;
  e.confirmationId = r.confirmationId;
  e.counterpartyCode = r.counterpartyCode;
  e.quantity = r.quantity;
  e.contractValue = r.contractValue;
  e.tradeId = r.tradeId;
  CopyText(e.contractDate, r.contractDate);
  e.buySell = r.buySell;
  CopyText(e.clientCode, r.clientCode);
  e.confirmFlag = r.confirmFlag;
  e.confirmState = r.confirmState;
  e.deliveryMethod = r.deliveryMethod;
  e.transactionCode = r.transactionCode;
  CopyText(e.comment, r.comment);
  CopyText(e.contractNumber, r.contractNumber);
  CopyText(e.settlementDate, r.settlementDate);
  CopyText(e.settlementType, r.settlementType);
  CopyText(e.extraCode, r.extraCode);
  CopyText(e.isin, r.isin);
  e.settlementNumber = r.settlementNumber;
  e.physicalQty = r.physicalQty;
  e.dematDepraQty = r.dematDepraQty;
  e.dematCdsQty = r.dematCdsQty;
  e.blockDeal = r.blockDeal;
  return e;
}

std::string CommentCodeOf(std::string_view comment, const CommentCodes& codes) {
  for (const CommentCode& c : codes)
    if (c.description == comment) return c.code;
  // Two characters, to fill the comment code's two columns in the file.
  return "00";
}

const std::string* CommentDescription(std::string_view code, const CommentCodes& codes) {
  for (const CommentCode& c : codes)
    if (c.code == code) return &c.description;
  return nullptr;
}

// Expects the year in the first four characters and the month in the sixth and seventh.
// "2024/02/10" with settlement 5 gives 2023, with settlement 1 it gives 2024; "2024/04/01" gives
// 2024.
int CustodialFinancialYear(std::string_view date, int16_t settlementNumber) {
  if (date.size() < 4 || !Digits(date.substr(0, 4))) return 0;
  int year = std::atoi(std::string(date.substr(0, 4)).c_str());
  // A date too short to hold a month leaves it empty, and the year stays as written.
  const std::string_view month = date.size() >= 7 ? date.substr(5, 2) : std::string_view{};
  if ((month == "01" || month == "02" || month == "03") && settlementNumber != 1 && settlementNumber != 2) --year;
  return year;
}

std::string CustodialValueText(int64_t paise) {
  char text[40];
  // Division truncates toward zero and the remainder takes the sign: -1234 gives -12 and -34,
  // printed as "-12.34". For -50 the rupees are 0 and have lost the sign, so the format adds it:
  // "-0.50".
  const long long rupees = paise / 100;
  long long rest = paise % 100;
  if (rest < 0) rest = -rest;
  // A value of less than a rupee below zero keeps its sign.
  std::snprintf(text, sizeof text, paise < 0 && rupees == 0 ? "-%lld.%02lld" : "%lld.%02lld", rupees, rest);
  return text;
}
