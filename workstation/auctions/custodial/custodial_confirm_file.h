// `CustodialConfirmFile`: the fixed-width text file of 6A7A records (.CON
// confirmed, .UNC unconfirmed, .ALL all, .REJ rejected batch records). One
// record a line, 173 characters and CR LF; numbers right-aligned and
// zero-filled, texts right-aligned and blank-filled. A value wider than its
// field widens the line, and the reader refuses such a line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "workstation/auctions/custodial/custodial_records.h"

inline constexpr size_t kCustodialLineLength = 173;

// One loaded line of the batch confirmation (`CustodialBatchRecord`).
struct CustodialBatchRecord {
  int32_t counterpartyCode = 0;  // columns 34-37 (0-3 are read first and replaced)
  int32_t tradeId = 0;
  int32_t quantity = 0;
  int64_t contractValue = 0;
  int32_t scripCode = 0;
  int32_t confirmationId = 0;
  int32_t reportingMember = 0;  // read and written back, never compared
  int32_t physicalQty = 0, dematDepraQty = 0, dematCdsQty = 0;
  int16_t settlementNumber = 0;
  int16_t financialYear = 0;
  uint16_t state = 0;  // 0 free, 2 loaded and not yet listed, 1 listed
  char buySell = 0;
  char deliveryMethod = 0;
  char contractNumber[26] = {};  // the 25 characters of the columns, blanks included
  char contractDate[11] = {};
  char clientCode[13] = {};      // the 12 characters of columns 102-113, blanks included
  char confirmFlag = 'N';        // as read
  char settlementDate[11] = {};
  char transactionCode = 'N';
  char settlementType[3] = {};
  char commentCode[3] = {};
  char isin[13] = {};
  char replyText[40] = {};
  int16_t blockDeal = 0;
};

// The authorisation window's line of a stored record: the logged-on member
// as reporting member, the comment's code, the financial year of the rule.
std::string CustodialConfirmLine(const CustodialConfirmRecord& record, int32_t memberId, const CommentCodes& codes);
// The batch window's line of a loaded record: every field as it was read,
// the client's 12 characters then the flag in columns 102-114.
std::string BatchConfirmLine(const CustodialBatchRecord& record);

// Reads one line (its line break, CR LF or LF, included or not) into the
// record, each field from its own columns only. False when the line is not
// 173 characters long: nothing is read.
bool ReadCustodialConfirmLine(std::string_view line, CustodialBatchRecord& record);
