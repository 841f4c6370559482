/*
 * Turns a booked trade, its scrip and the session into the fixed-width records of the export
 * files. Both functions start from a zeroed record and copy text through bounded helpers, so unset
 * fields and the tails of short texts are zero.
 */
#include "workstation/trades/files/trade_file_records.h"

#include <cstdio>

#include "workstation/market/client_types.h"

protocol::ExportFileHeader MakeExportFileHeader(uint8_t fileType, uint8_t fileKind, const TradeFileSession& s) {
  protocol::ExportFileHeader h{};
  h.fileType = fileType;
  h.fileKind = fileKind;
  h.memberId = s.memberId;
  h.traderId = s.traderId;
  h.day = s.day;
  h.month = s.month;
  h.century = s.century;
  h.year = s.year;
  h.hour = s.hour;
  h.minute = s.minute;
  h.second = s.second;
  return h;
}

protocol::TradeFile MakeTradeFileRecord(const TradeRecord& t, const ScripMasterRecord& scrip,
                                        const TradeFileSession& session) {
  protocol::TradeFile r{};
  r.scripCode = scrip.ScripCode;
  // The view is limited to 11 characters, so the copy stops there even if the field holds no NUL.
  CopyFileText(r.scripId, std::string_view(scrip.ScripId, 11));
  r.tradeNumber = t.TradeNumber;
  r.rate = t.Rate;
  r.quantity = t.Quantity;
  // A confirmation word of -1 is written as 0; other values pass unchanged.
  r.confirmationWord = t.ConfirmationWord == -1 ? 0 : t.ConfirmationWord;
  r.secondWord = 0;
  char text[24];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.TradeTime[0], t.TradeTime[1], t.TradeTime[2]);
  CopyFileText(r.tradeTime, text);
  // Years are held as an offset from 1900, so 126, 12, 15 gives 2026/12/15.
  std::snprintf(text, sizeof text, "%04d/%02d/%02d", t.TradeDate[0] + 1900, t.TradeDate[1], t.TradeDate[2]);
  CopyFileText(r.tradeDate, text);
  CopyFileText(r.orderTime, t.OrderTime);
  CopyFileText(r.clientId, t.ClientId);
  r.side = t.Side;
  r.kind = t.Kind;
  r.orderId = t.OrderId;
  CopyFileText(r.clientTypeName, GetClientTypeName(int16_t(t.ClientType)));
  CopyFileText(r.isin, scrip.Isin);
  CopyFileText(r.group, std::string_view(scrip.Group, 2));
  r.settlementNumber = session.settlementNumber;
  r.financialYear = session.financialYear;
  return r;
}
