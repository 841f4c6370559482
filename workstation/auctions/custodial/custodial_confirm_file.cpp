/*
 * Writes and parses the fixed-width line of a 6A7A record. Both writers join the same three
 * pieces: Head fills columns 0 to 101, the writer's own client code and flag fill 102 to 114, and
 * Tail fills 115 to 172. The reader takes the line apart by column number, so a width changed in a
 * format must also be changed in the reader's offsets and in kCustodialLineLength. Nothing is kept
 * between calls.
 */
#include "workstation/auctions/custodial/custodial_confirm_file.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace {

// Columns 102 to 114 differ between the two writers; the rest is one format.
std::string Line(const char* head, const char* clientAndFlag, const char* tail) {
  return std::string(head) + clientAndFlag + tail + "\r\n";
}

// The widths add up to 4+8+6+12+4+4+1+1+9+10+18+25 = 102 characters. The counterparty goes in
// twice, at column 0 and at column 34.
std::string Head(int32_t counterparty, int32_t confirmationId, int32_t scripCode, const std::string& isin,
                 int32_t reportingMember, char delivery, char buySell, int32_t quantity, const std::string& date,
                 int64_t value, const std::string& contractNumber) {
  char text[400];
  // A zero delivery or buy/sell character becomes a blank: the buffer is returned as a C string,
  // so a zero byte would end it there and cut off the rest.
  std::snprintf(text, sizeof text, "%04ld%08ld%06ld%12s%04ld%04ld%c%c%09ld%10s%018" PRId64 "%25s", long(counterparty),
                long(confirmationId), long(scripCode), isin.c_str(), long(reportingMember), long(counterparty),
                delivery ? delivery : ' ', buySell ? buySell : ' ', long(quantity), date.c_str(), value,
                contractNumber.c_str());
  return text;
}

// 2+4+3+7+1+3+10+9+9+9+1 = 58 characters, which with the 102 of Head and the 13 between them make
// 173.
std::string Tail(const std::string& commentCode, int financialYear, int16_t settlementNumber, int32_t tradeId,
                 char transactionCode, const std::string& settlementType, const std::string& settlementDate,
                 int32_t physical, int32_t depra, int32_t cds, int blockDeal) {
  char text[400];
  std::snprintf(text, sizeof text, "%2s%04d%03hd%07ld%c%3s%10s%09ld%09ld%09ld%hd", commentCode.c_str(), financialYear,
                settlementNumber, long(tradeId), transactionCode ? transactionCode : ' ', settlementType.c_str(),
                settlementDate.c_str(), long(physical), long(depra), long(cds), static_cast<short>(blockDeal));
  return text;
}

// The characters of columns [at, at + width), bounded by the line.
std::string_view Columns(std::string_view line, size_t at, size_t width) {
  // substr throws when its start lies beyond the end, but clips a width that is too long by
  // itself.
  if (at >= line.size()) return {};
  return line.substr(at, width);
}

// A number scanned within its columns only: leading blanks, a sign, digits.
long long Number(std::string_view line, size_t at, size_t width) {
  // The copy ends at the last column. Scanned in place, a number would run on into the next one,
  // as zero-filled fields touch: "0012" followed by "00000345" must give 12. Blank columns give 0.
  const std::string field(Columns(line, at, width));
  return std::strtoll(field.c_str(), nullptr, 10);
}

template <size_t N>
void TakeText(char (&to)[N], std::string_view line, size_t at, size_t width) {
  SetField(to, Columns(line, at, width));
}

// The first word of the columns, as a scan of "%10s" reads it.
template <size_t N>
void TakeWord(char (&to)[N], std::string_view line, size_t at, size_t width) {
  std::string_view field = Columns(line, at, width);
  size_t b = 0;
  while (b < field.size() && (field[b] == ' ' || field[b] == '\t')) ++b;
  size_t e = b;
  while (e < field.size() && field[e] != ' ' && field[e] != '\t') ++e;
  // Blank columns leave b and e both at the end, which makes the field empty.
  SetField(to, field.substr(b, e - b));
}

}  // namespace

std::string CustodialConfirmLine(const CustodialConfirmRecord& r, int32_t memberId, const CommentCodes& codes) {
  char clientAndFlag[64];
  // Eleven characters, a blank and the flag make the 13 of columns 102 to 114. The reader takes
  // that blank as the client code's twelfth character, and the "%12s" of BatchConfirmLine writes
  // the same text back.
  std::snprintf(clientAndFlag, sizeof clientAndFlag, "%11s %c", FieldText(r.clientCode).c_str(),
                r.confirmFlag ? r.confirmFlag : ' ');
  return Line(Head(r.counterpartyCode, r.confirmationId, r.scripCode, FieldText(r.isin), memberId, r.deliveryMethod,
                   r.buySell, r.quantity, FieldText(r.contractDate), r.contractValue, FieldText(r.contractNumber))
                  .c_str(),
              clientAndFlag,
              Tail(CommentCodeOf(FieldText(r.comment), codes), CustodialFinancialYear(FieldText(r.settlementDate),
                                                                                    r.settlementNumber),
                   r.settlementNumber, r.tradeId, r.transactionCode, FieldText(r.settlementType),
                   FieldText(r.settlementDate), r.physicalQty, r.dematDepraQty, r.dematCdsQty, r.blockDeal)
                  .c_str());
}

std::string BatchConfirmLine(const CustodialBatchRecord& r) {
  char clientAndFlag[64];
  std::snprintf(clientAndFlag, sizeof clientAndFlag, "%12s%c", FieldText(r.clientCode).c_str(),
                r.confirmFlag ? r.confirmFlag : ' ');
  return Line(Head(r.counterpartyCode, r.confirmationId, r.scripCode, FieldText(r.isin), r.reportingMember,
                   r.deliveryMethod, r.buySell, r.quantity, FieldText(r.contractDate), r.contractValue,
                   FieldText(r.contractNumber))
                  .c_str(),
              clientAndFlag,
              Tail(FieldText(r.commentCode), r.financialYear, r.settlementNumber, r.tradeId, r.transactionCode,
                   FieldText(r.settlementType), FieldText(r.settlementDate), r.physicalQty, r.dematDepraQty,
                   r.dematCdsQty, r.blockDeal)
                  .c_str());
}

bool ReadCustodialConfirmLine(std::string_view line, CustodialBatchRecord& r) {
  // A file written with CR LF keeps its CR when read here: both endings count as the line break.
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  // Tested after the LF, so that CR LF loses both characters: 175 become 173.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // The direct line[...] accesses below rely on this check; the last column read is 172.
  if (line.size() != kCustodialLineLength) return false;
  r.counterpartyCode = int32_t(Number(line, 0, 4));
  r.confirmationId = int32_t(Number(line, 4, 8));
  r.scripCode = int32_t(Number(line, 12, 6));
  TakeText(r.isin, line, 18, 12);
  r.reportingMember = int32_t(Number(line, 30, 4));
  r.counterpartyCode = int32_t(Number(line, 34, 4));
  r.deliveryMethod = line[38];
  r.buySell = line[39];
  // Nine columns hold at most 999999999, which fits 32 bits; the 18 of the contract value fit 64.
  r.quantity = int32_t(Number(line, 40, 9));
  TakeWord(r.contractDate, line, 49, 10);
  r.contractValue = int64_t(Number(line, 59, 18));
  TakeText(r.contractNumber, line, 77, 25);
  TakeText(r.clientCode, line, 102, 12);
  r.confirmFlag = line[114];
  TakeText(r.commentCode, line, 115, 2);
  r.financialYear = int16_t(Number(line, 117, 4));
  r.settlementNumber = int16_t(Number(line, 121, 3));
  r.tradeId = int32_t(Number(line, 124, 7));
  r.transactionCode = line[131];
  // Written right-aligned in three columns: its two characters are the last two, not the first.
  TakeWord(r.settlementType, line, 132, 3);
  TakeText(r.settlementDate, line, 135, 10);
  r.physicalQty = int32_t(Number(line, 145, 9));
  r.dematDepraQty = int32_t(Number(line, 154, 9));
  r.dematCdsQty = int32_t(Number(line, 163, 9));
  r.blockDeal = int16_t(Number(line, 172, 1));
  // The line has no columns for state and replyText, so these stay as the caller left them.
  return true;
}
