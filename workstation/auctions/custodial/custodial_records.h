// The 6A7A confirmation as the custodian's workstation keeps it
// (`CustodialConfirmRecord`), the host's entry turned into one and back, the
// comment codes of the log-on's error-code table, and the two rules the
// confirmation file takes from them: the financial year and the comment code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/custodial.h"

struct CustodialConfirmRecord {
  int32_t scripCode = 0;
  int32_t confirmationId = 0;
  int32_t counterpartyCode = 0;
  int32_t quantity = 0;
  int64_t contractValue = 0;  // paise
  int32_t tradeId = 0;
  char contractDate[11] = {};
  char buySell = 0;
  char clientCode[13] = {};
  char confirmFlag = 'N';
  uint8_t confirmState = 0;
  char deliveryMethod = 0;
  char transactionCode = 'N';
  char comment[21] = {};
  char contractNumber[26] = {};
  char settlementDate[11] = {};
  char settlementType[3] = {};
  char extraCode[4] = {};
  char isin[13] = {};
  int16_t settlementNumber = 0;
  int32_t physicalQty = 0;
  int32_t dematDepraQty = 0;
  int32_t dematCdsQty = 0;
  uint16_t blockDeal = 0;
};

// Every text is copied bounded by both fields and terminated.
CustodialConfirmRecord RecordFromEntry(const protocol::CustodialConfirmEntry& entry);
protocol::CustodialConfirmEntry EntryFromRecord(const CustodialConfirmRecord& record);

// A text field as a string: up to its terminator or its end.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  size_t n = 0;
  while (n < N && field[n]) ++n;
  return std::string(field, n);
}
// Copies at most N - 1 characters and terminates; the rest of the field is zero.
template <size_t N>
void SetField(char (&field)[N], std::string_view text) {
  const size_t n = text.size() < N - 1 ? text.size() : N - 1;
  for (size_t i = 0; i < N; ++i) field[i] = i < n ? text[i] : '\0';
}

// One row of the log-on's error-code table: the two-digit code and its text.
struct CommentCode {
  std::string code;
  std::string description;
};
// The log-on's `ErrorCodeTable`, the rows in use: the comment codes.
using ErrorCodeTable = std::vector<CommentCode>;
using CommentCodes = ErrorCodeTable;

// The two-digit code whose description is the whole comment, in table
// order; "00" when none is.
std::string CommentCodeOf(std::string_view comment, const CommentCodes& codes);
// The description of a code; nullptr when no row has it.
const std::string* CommentDescription(std::string_view code, const CommentCodes& codes);

// The settlement date's year, one less for January to March unless the
// settlement number is 1 or 2. 0 for a date without a year.
int CustodialFinancialYear(std::string_view settlementDate, int16_t settlementNumber);

// The text of a contract value: rupees, a point and two digits of paise.
std::string CustodialValueText(int64_t paise);
