/*
 * Checks one line of a batch confirmation file against the downloaded record with the same
 * confirmation id and counterparty code. The line is parsed into a local record, copied to the
 * caller's, then compared field by field with the stored one. The first mismatch decides the
 * number returned, and BatchLoadMessage turns that number into text for the load errors list.
 */
#include "workstation/auctions/custodial/custodial_batch_lines.h"

#include <cctype>

namespace {

// A message's number is its position plus one, and ParseBatchConfirmLine returns these numbers as
// literals, so a new text may only go at the end.
constexpr std::string_view kMessages[] = {"Record does not exist",
                                          "Invalid Transaction Code",
                                          "Invalid Quantity - too large",
                                          "Physical Qty + Dmat Qty Not equal to actual Qty",
                                          "Invalid Scrip",
                                          "Invalid ISIN Code",
                                          "Invalid Reporting Member",
                                          "Improper Delivery Method",
                                          "Invalid Buy/Sell Flag",
                                          "Invalid Contract Date",
                                          "Invalid Value",
                                          "Invalid ContractNumber",
                                          "Invalid Client",
                                          "Invalid Confirmation Flag",
                                          "Invalid Comment",
                                          "Invalid Settlement Number",
                                          "Invalid Trade Id",
                                          "Invalid Settlement Group",
                                          "Invalid Settlement Date",
                                          "Invalid number of parameters in record",
                                          "Sett Grp-DMAT:Cannot alter quantities",
                                          "Invalid Type of Deal(1:Bloack Deal,0:Others)"};

}  // namespace

// Numbers count from 1: 20 gives kMessages[19], "Invalid number of parameters in record".
std::string_view BatchLoadMessage(int n) { return n >= 1 && n <= 22 ? kMessages[n - 1] : std::string_view{}; }

int ParseBatchConfirmLine(std::string_view line, CustodialBatchRecord& b, const CustodialStore& store,
                          const CommentCodes& codes) {
  // Parsing into a local leaves the caller's record untouched when the line is refused with 20.
  // Any later failure returns with that record already overwritten, so the caller has to clear it.
  CustodialBatchRecord read;
  SetField(read.contractNumber, " ");
  SetField(read.replyText, " ");
  if (!ReadCustodialConfirmLine(line, read)) return 20;
  // The state belongs to the table slot and not to the line, so it is carried over before the
  // copy.
  read.state = b.state;
  b = read;
  const int index = FindCustodialRecord(store, b.confirmationId, b.counterpartyCode);
  if (index < 0 || index >= store.count) return 1;
  const CustodialConfirmRecord& r = store.records[size_t(index)];
  if (b.scripCode != r.scripCode) return 5;
  if (b.deliveryMethod != r.deliveryMethod) return 8;
  if (b.buySell != r.buySell) return 9;
  if (b.quantity != r.quantity) return 3;
  // The sum is taken in 64 bits so that three large parts cannot overflow. For a quantity of 100,
  // a split of 0, 60 and 30 gives 90 and returns 4.
  if (int64_t{b.physicalQty} + b.dematDepraQty + b.dematCdsQty != b.quantity) return 4;
  if (FieldText(b.contractDate) != FieldText(r.contractDate)) return 10;
  if (b.contractValue != r.contractValue) return 11;
  // The file's columns keep the blanks before the number; the record does not.
  std::string number = FieldText(b.contractNumber);
  while (!number.empty() && number.front() == ' ') number.erase(0, 1);
  if (number != FieldText(r.contractNumber)) return 12;
  if (b.settlementNumber != r.settlementNumber) return 16;
  if (b.tradeId != r.tradeId) return 17;
  if (FieldText(b.settlementDate) != FieldText(r.settlementDate)) return 19;
  // A lower-case flag passes too, but the record keeps it as read. The cast keeps toupper defined
  // for characters above 127.
  const char flag = char(std::toupper(static_cast<unsigned char>(b.confirmFlag)));
  if (flag != 'Y' && flag != 'N') return 14;
  if (!CommentDescription(FieldText(b.commentCode), codes)) return 15;
  if (b.blockDeal != int16_t(r.blockDeal)) return 22;
  return 0;
}
