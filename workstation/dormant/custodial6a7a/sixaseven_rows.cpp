/*
 * Turns 6A7A records into list cells, sort orders and save-file lines. Column numbers tie the
 * parts together: a caption, a width and a cell case with the same number belong to one column,
 * and the administrator's view puts the trader in front and shifts the rest by one. Scrip texts
 * come from a lookup passed in by the caller, so an unknown code gives an empty cell and sorts
 * last among scrips. Comparators return -1, 0 or 1 and fall through to further keys on a tie.
 */
#include "workstation/dormant/custodial6a7a/sixaseven_rows.h"

#include <cstdio>
#include <cstring>

#include <cstdlib>

// The header's declarations, seen first, give these const arrays external linkage. Header and cell
// widths differ only in column 20, 18 against 20, so the edges of later columns differ too.
const std::array<int, kSixASevenColumns> kSixASevenHeaderWidths = {7,  10, 12, 14, 5, 13, 22, 6, 27, 12, 24, 30,
                                                                   6,  6,  9,  8,  12, 15, 8, 10, 18, 15, 10};
const std::array<int, kSixASevenColumns> kSixASevenCellWidths = {7,  10, 12, 14, 5, 13, 22, 6, 27, 12, 24, 30,
                                                                 6,  6,  9,  8,  12, 15, 8, 10, 20, 15, 10};
const std::array<int, kSixASevenAdminColumns> kSixASevenAdminHeaderWidths = {
    6, 10, 10, 12, 14, 5, 12, 22, 6, 27, 14, 26, 30, 6, 6, 9, 9, 13, 16, 8, 10, 17, 15, 10};
// The first two widths differ from the header's, 5 + 11 against 6 + 10, but both add up to 16, so
// column 2 starts at the same place in both.
const std::array<int, kSixASevenAdminColumns> kSixASevenAdminCellWidths = {
    5, 11, 10, 12, 14, 5, 12, 22, 6, 27, 14, 26, 30, 6, 6, 9, 9, 12, 15, 8, 9, 16, 14, 10};

namespace {

// The order must match the cases of SixASevenCellText and the width arrays.
const char* const kCaptions[kSixASevenColumns] = {
    "Custd",     "CTID",    "Scrip Code", "Scrip Id",  "B/S",     "Qty",     "Cont Value",      "Conf",
    "Contract No", "Cont Date", "Client", "Comment",   "Tran",    "Delv",    "Trade Id",        "Sett No",
    "Sett Date", "ISIN Code", "Fi Year",  "Phy Qty",   "Demat-DEPRA Qty", "Demat-CDS Qty", "Block Deal"};
// After the trader, the order is that of kCaptions moved by one; SixASevenAdminCellText relies on
// it.
const char* const kAdminCaptions[kSixASevenAdminColumns] = {
    " Trd",     "Custd.",    "CTID",      "Scrip Code", "Scrip Id", "B/S",     "Qty",     "Cont Value",
    "Conf",     "Contract No", "Cont Date", "Client",   "Comment",  "Tran",    "Delv",    "Trade Id",
    "Sett No",  "Sett Date", "ISIN Code", "Fi Year",    "Phy Qty",  "Demat-DEPRA Qty", "Demat-CDS Qty", "Block Deal"};

template <class... A>
std::string RowFormat(const char* format, A... args) {
  // Text past 159 characters is cut silently, so a long line has to be joined from several calls,
  // as the save lines are.
  char text[160];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

std::string Side(char side) { return side == 'B' ? " B " : side == 'S' ? " S " : ""; }
// A flag other than 0 or 1 shows as a blank rather than as a yes or no.
std::string BlockDeal(int32_t flag) { return flag == 0 ? "N" : flag == 1 ? "Y" : " "; }
std::string Value(int64_t paise) {
  // Hundredths become rupees with two digits after the point: 1250 gives "12.50" and 5 gives
  // "0.05". Zero leaves the cell empty.
  return paise == 0 ? "" : RowFormat("%lld.%02lld", (long long)(paise / 100), (long long)(paise % 100));
}

// Callers widen to long long before subtracting, since the difference of two 32-bit numbers may
// not fit in 32 bits.
int Sign(long long v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }
// strcoll follows the process's collation locale, so the same rows may sort differently under
// another one. Its result can be any size, hence Sign.
int Texts(const std::string& a, const std::string& b) { return Sign(std::strcoll(a.c_str(), b.c_str())); }

// Known scrips by display text, then the unknown ones by code.
int Scrips(int32_t a, int32_t b, const Scrip6A7ALookup& scrip) {
  const std::optional<Scrip6A7AFacts> fa = scrip ? scrip(a) : std::nullopt;
  const std::optional<Scrip6A7AFacts> fb = scrip ? scrip(b) : std::nullopt;
  if (fa && fb) {
    if (const int c = Texts(fa->scripId, fb->scripId)) return c;
    // Two codes with the same display text are ordered by code, so only equal codes compare as 0.
    return Sign((long long)a - b);
  }
  if (fa) return -1;
  if (fb) return 1;
  return Sign((long long)a - b);
}

// The comment field of a save line: blank when empty, else its last character a full stop.
std::string AdminComment(const char (&comment)[21]) {
  std::string text = FieldText(comment);
  // back() on an empty string is undefined, so the empty comment must leave first.
  if (text.empty()) return text;
  text.back() = '.';
  return text;
}

}  // namespace

std::string ScripIdCell(int32_t scripCode, const Scrip6A7ALookup& scrip) {
  const std::optional<Scrip6A7AFacts> facts = scrip ? scrip(scripCode) : std::nullopt;
  if (!facts) return {};
  // "ABC LTD" shows as "ABC"; without a blank, find returns npos and the whole text is kept.
  return facts->scripId.substr(0, facts->scripId.find(' '));
}

std::string SixASevenHeaderText(int column, int row) {
  if (column < 0 || column >= kSixASevenColumns) return {};
  if (row == 0) return kCaptions[column];
  // Any row but 0 gets the second line: columns 0 and 12 complete their captions, while 9 and 16
  // show the date form.
  if (column == 0 || column == 12) return "Code";
  if (column == 9 || column == 16) return "yyyy-mm-dd";
  return {};
}

std::string SixASevenAdminHeaderText(int column) {
  return column >= 0 && column < kSixASevenAdminColumns ? kAdminCaptions[column] : "";
}

int SixASevenFinancialYear(std::string_view date, int16_t settlementNumber) {
  // The month is read at positions 5 and 6, so shorter text, an empty date included, gives 0.
  if (date.size() < 7) return 0;
  const int year = std::atoi(std::string(date.substr(0, 4)).c_str());
  const int month = std::atoi(std::string(date.substr(5, 2)).c_str());
  // "2024-02-10" with settlement 45 belongs to 2023, with settlement 1 to 2024; "2024-04-01" is
  // 2024 under any number.
  return month < 4 && settlementNumber != 1 && settlementNumber != 2 ? year - 1 : year;
}

// Zero or negative numbers that mean nothing to show become empty cells in some columns, while
// quantities are printed even when 0. A column outside the range gives empty text.
std::string SixASevenCellText(const SixASevenARecord& r, int column, const Scrip6A7ALookup& scrip) {
  switch (column) {
    case 0: return r.counterpartyCode == 0 ? "" : RowFormat("%4ld", long(r.counterpartyCode));
    case 1: return r.confirmationId == 0 ? "" : RowFormat("%ld", long(r.confirmationId));
    case 2: return RowFormat("%ld", long(r.scripCode));
    case 3: return ScripIdCell(r.scripCode, scrip);
    case 4: return Side(r.buySell);
    case 5: return RowFormat("%ld", long(r.quantity));
    case 6: return Value(r.contractValue);
    // Anything but 'Y' shows as N, an unset flag included.
    case 7: return r.confirmFlag == 'Y' ? " Y " : " N ";
    case 8: return FieldText(r.contractNumber);
    case 9: return FieldText(r.contractDate);
    case 10: return FieldText(r.clientCode);
    case 11: return FieldText(r.comment);
    // A zero character would end the text early, so it is replaced by a blank.
    case 12: return RowFormat(" %c ", r.transactionCode ? r.transactionCode : ' ');
    case 13: return r.deliveryMethod == 'H' ? " H " : " B ";
    case 14: return r.tradeId < 1 ? "" : RowFormat("%7ld", long(r.tradeId));
    case 15: return r.settlementNumber < 1 ? "" : RowFormat("%2d", int(r.settlementNumber));
    case 16: return FieldText(r.settlementDate);
    case 17: return FieldText(r.isin);
    // Without a settlement date this shows "0", not an empty cell.
    case 18: return RowFormat("%d", SixASevenFinancialYear(FieldText(r.settlementDate), r.settlementNumber));
    case 19: return RowFormat("%ld", long(r.physicalQty));
    case 20: return RowFormat("%ld", long(r.dematDepraQty));
    case 21: return RowFormat("%ld", long(r.dematCdsQty));
    case 22: return BlockDeal(r.blockDeal);
    default: return {};
  }
}

// Uses the column numbers of SixASevenCellText, so the same captions and widths fit both kinds of
// record. Columns without a case here, such as 1 for the 6A7A number, stay empty.
std::string Batch6A7ACellText(const Entry6A7ARecord& r, int column, const Scrip6A7ALookup& scrip) {
  switch (column) {
    case 0: return r.custodianCode == 0 ? "" : RowFormat("%4ld", long(r.custodianCode));
    case 2: return RowFormat("%ld", long(r.scripCode));
    case 3: return ScripIdCell(r.scripCode, scrip);
    case 4: return Side(r.buySell);
    case 5: return RowFormat("%ld", long(r.quantity));
    case 6: return Value(r.contractValue);
    case 7: return " ";
    case 8: return FieldText(r.contractNumber);
    case 9: return FieldText(r.contractDate);
    case 10: return FieldText(r.clientCode);
    case 13: return r.deliveryMethod == 'H' ? " H " : " B ";
    case 15: return r.settlementNumber < 1 ? "" : RowFormat("%hd", r.settlementNumber);
    case 22: return BlockDeal(r.blockDeal);
    default: return {};
  }
}

std::string SixASevenAdminCellText(const SixASevenAAdminRecord& r, int column, const Scrip6A7ALookup& scrip) {
  // The trader column is handled before the range test; the rest map one down, so column 7 here is
  // the contract value of column 6 there.
  if (column == 0) return r.traderNumber == 0 ? "" : RowFormat("%4ld", long(r.traderNumber));
  if (column < 0 || column >= kSixASevenAdminColumns) return {};
  return SixASevenCellText(r, column - 1, scrip);
}

int Compare6A7AByScrip(const SixASevenARecord& a, const SixASevenARecord& b, const Scrip6A7ALookup& scrip) {
  if (const int c = Scrips(a.scripCode, b.scripCode, scrip)) return c;
  // Rows of one scrip follow their 6A7A numbers; 0 is left only for the same scrip and number.
  return Sign((long long)a.confirmationId - b.confirmationId);
}

// The lookup is not used; taking it gives the three comparators one signature.
int Compare6A7AByClient(const SixASevenARecord& a, const SixASevenARecord& b, const Scrip6A7ALookup&) {
  if (const int c = Texts(FieldText(a.clientCode), FieldText(b.clientCode))) return c;
  return Sign((long long)a.confirmationId - b.confirmationId);
}

int Compare6A7AByCustodian(const SixASevenARecord& a, const SixASevenARecord& b, const Scrip6A7ALookup&) {
  if (const int c = Sign((long long)a.counterpartyCode - b.counterpartyCode)) return c;
  return Sign((long long)a.confirmationId - b.confirmationId);
}

int Compare6A7ARecords(SixASevenSort sort, const SixASevenARecord& a, const SixASevenARecord& b,
                       const Scrip6A7ALookup& scrip) {
  switch (sort) {
    case SixASevenSort::kClient: return Compare6A7AByClient(a, b, scrip);
    case SixASevenSort::kCustodian: return Compare6A7AByCustodian(a, b, scrip);
    // The scrip order also serves any sort value without a case of its own.
    default: return Compare6A7AByScrip(a, b, scrip);
  }
}

int CompareBatch6A7ARecords(SixASevenSort sort, const Entry6A7ARecord& a, const Entry6A7ARecord& b,
                            const Scrip6A7ALookup& scrip) {
  switch (sort) {
    case SixASevenSort::kClient:
      if (const int c = Texts(FieldText(a.clientCode), FieldText(b.clientCode))) return c;
      break;
    case SixASevenSort::kCustodian:
      if (const int c = Sign((long long)a.custodianCode - b.custodianCode)) return c;
      break;
    default:
      break;
  }
  // Reached directly for the scrip sort and as the tie-break of the other two. There is no further
  // key, so batch records with equal keys and scrip compare as 0.
  return Scrips(a.scripCode, b.scripCode, scrip);
}

int Compare6A7AAdminRecords(SixASevenAdminSort sort, const SixASevenAAdminRecord& a, const SixASevenAAdminRecord& b,
                            const Scrip6A7ALookup& scrip) {
  // Trader and custodian are each other's second key. c stays 0 until a key differs, and the 6A7A
  // number decides what is left.
  int c = 0;
  switch (sort) {
    case SixASevenAdminSort::kTrader:
      c = Sign((long long)a.traderNumber - b.traderNumber);
      if (!c) c = Sign((long long)a.counterpartyCode - b.counterpartyCode);
      break;
    case SixASevenAdminSort::kCustodian:
      c = Sign((long long)a.counterpartyCode - b.counterpartyCode);
      if (!c) c = Sign((long long)a.traderNumber - b.traderNumber);
      break;
    case SixASevenAdminSort::kScrip: c = Scrips(a.scripCode, b.scripCode, scrip); break;
    case SixASevenAdminSort::kSettlementDate:
      // Compared as text, which gives date order as long as the dates are written yyyy-mm-dd.
      c = Texts(FieldText(a.settlementDate), FieldText(b.settlementDate));
      break;
  }
  return c ? c : Sign((long long)a.confirmationId - b.confirmationId);
}

std::string SixASevenAFileHeader(int day, int month, int year, int hour, int minute) {
  // Only the last two digits of the year are written: 5 March 2024 at 9:07 gives
  // "05-03-24|09:07|".
  return RowFormat("%02d-%02d-%02d|%02d:%02d|\n", day, month, year % 100, hour, minute);
}

std::string SixASevenAFileLine(SixASevenARecord& r, bool entryWindow) {
  if (FieldText(r.comment).empty()) SetField(r.comment, " ");
  const std::string client = FieldText(r.clientCode), contract = FieldText(r.contractNumber);
  // The flag is narrowed to 16 bits before the test. A stored -1 is written as 0 by the entry
  // window and as -1 by the view.
  const int blockDeal = entryWindow && int16_t(r.blockDeal) < 1 ? 0 : int(int16_t(r.blockDeal));
  // Unset characters are written as blanks, because a zero character would end its piece early and
  // lose the separators after it. A transaction code other than 'S' is also blank. The value is in
  // plain hundredths, 1250 rather than 12.50.
  return RowFormat("%ld|%ld|", long(r.scripCode), long(r.counterpartyCode < 1 ? 0 : r.counterpartyCode)) +
         RowFormat("%c|%ld|", r.transactionCode == 'S' ? 'S' : ' ', long(r.tradeId < 1 ? 0 : r.tradeId)) +
         RowFormat("%c|%c|%ld|%lld|", r.buySell ? r.buySell : ' ', r.deliveryMethod ? r.deliveryMethod : ' ',
                long(r.quantity), (long long)r.contractValue) +
         FieldText(r.contractDate) + "|" + (client.empty() ? " " : client) + "|" +
         RowFormat("%c|%ld|", r.confirmFlag ? r.confirmFlag : ' ', long(r.confirmationId)) +
         (contract.empty() ? " " : contract) + "|" + FieldText(r.comment) + "|" + RowFormat("%d|\n", blockDeal);
}

std::string SixASevenAAdminFileLine(const SixASevenAAdminRecord& r, int32_t memberId) {
  const std::string settlementDate = FieldText(r.settlementDate);
  // Widths are minimums: numbers are padded with zeros and texts with blanks on the left, but a
  // longer value pushes the following fields right. The custodian code is written twice, as second
  // and sixth field. The record stays unchanged, since AdminComment edits a copy.
  return RowFormat("%04ld|%04ld|%08ld|%06ld|", long(r.traderNumber), long(r.counterpartyCode), long(r.confirmationId),
                long(r.scripCode)) +
         RowFormat("%12s|%04ld|%04ld|", FieldText(r.isin).c_str(), long(r.counterpartyCode), long(memberId)) +
         RowFormat("%c|%c|%09ld|", r.deliveryMethod ? r.deliveryMethod : ' ', r.buySell ? r.buySell : ' ',
                long(r.quantity)) +
         RowFormat("%10s|%18lld|", FieldText(r.contractDate).c_str(), (long long)r.contractValue) +
         RowFormat("%25s|%11s|%c|", FieldText(r.contractNumber).c_str(), FieldText(r.clientCode).c_str(),
                r.confirmFlag ? r.confirmFlag : ' ') +
         RowFormat("%20s|%04d|", AdminComment(r.comment).c_str(),
                SixASevenFinancialYear(settlementDate, r.settlementNumber)) +
         RowFormat("%03hd|%07ld|%c|", r.settlementNumber, long(r.tradeId), r.transactionCode ? r.transactionCode : ' ') +
         RowFormat("%3s|%10s|", FieldText(r.settlementType).c_str(), settlementDate.c_str()) +
         RowFormat("%09ld|%09ld|%09ld|%hd|\n", long(r.physicalQty), long(r.dematDepraQty), long(r.dematCdsQty),
                int16_t(r.blockDeal));
}
