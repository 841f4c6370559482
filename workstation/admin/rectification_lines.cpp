/*
 * Turns one comma-separated line into a trade rectification entry, answering 0 or an error number
 * whose text can be looked up in a table. Fields are taken from left to right, and later ones lean
 * on earlier ones: the side picks the code of a client type, and the present id and type decide
 * whether the new ones change anything. A second check applies the id and type rules to an entry
 * already filled. Scrips and short client ids are looked up through functions in the caller's
 * context.
 */
#include "workstation/admin/rectification_lines.h"

#include <array>
#include <cctype>
#include <vector>

#include "common/csv_field.h"
#include "workstation/market/client_types.h"

namespace {

// These have to equal the codes in ClientTypeTable, since they are compared with what TypeCode
// takes from there.
constexpr uint16_t kOwn = 20;
constexpr uint16_t kClient = 30;
constexpr uint16_t kSplcli = 40;
constexpr size_t kFieldLimit = 24;
// Below the largest int32_t, 2,147,483,647, so an accepted rate fits the entry's 32-bit field.
constexpr int64_t kRectificationRateLimit = 2'140'000'000;  // a longer field is wrong as a whole

// The texts of the error numbers, by number.
constexpr std::array<std::string_view, 29> RectificationErrorTable = {
    "",
    "Invalid Buy/Sell flag",
    "Invalid Qty",
    "Invalid Scrip code",
    "Invalid Rate",
    "Invalid Transaction Id",
    "Invalid Trade Id",
    "Invalid Client Id",
    "Invalid Client Type",
    "Invalid New Client Id",
    "Invalid New Client Type",
    "Invalid No. of Fields",
    "Invalid Client Id for new Client Type OWN",
    "Client Type change not allowed for I group",
    "QFI,NRI,CLIENT and OWN cannot be changed",
    "Invalid TraderId",
    "No input for rectification",
    "QFI cannot be changed",
    "NRI cannot be changed",
    "Rectification disallowed for CLIENT",
    "Rectification disallowed for OWN",
    "HNI cannot be changed",
    "BCO cannot be changed",
    "Spread Trades can not be rectified",
    "Warning: ClientID is not present in Short Client List, Please add through Client Profiling.",
    "ClientID is not present in Short Client List, Please add through Client Profiling.",
    "Rectification disallowed for SPLCLI",
    "Rectification disallowed for Currency Derivative Trades",
    "Rectification disallowed for Derivative Trades",
};

// Takes off spaces only; a tab stays and counts as content. The result points into the caller's
// text.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool AllBlank(std::string_view s) { return Trim(s).empty(); }

// True for an empty string, which is why Number tests for that case first.
bool AllDigits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// A digit string as a number; nullopt when empty, not digits or above `max`.
std::optional<int64_t> Number(std::string_view s, int64_t max) {
  if (s.empty() || !AllDigits(s)) return std::nullopt;
  int64_t v = 0;
  for (char c : s) {
    v = v * 10 + (c - '0');
    if (v > max) return std::nullopt;
  }
  return v;
}

// The code of a client type name for the side; nullopt for another name.
std::optional<uint16_t> TypeCode(std::string_view name, char side) {
  // The match is exact, which works because SplitUpper has already put the fields in capitals. A
  // type may have different codes for buying and selling, so the side must be known first.
  for (const ClientTypeRow& row : ClientTypeTable)
    if (name == std::string_view(row.Name)) return uint16_t(side == 'B' ? row.BuyCode : row.SellCode);
  return std::nullopt;
}

// The refusal of a type change by the present type (only INST may change).
int TypeChangeRefusal(uint16_t present) {
  if (present == kOwn) return 20;
  if (present == kClient) return 19;
  if (present == kSplcli) return 26;
  return 0;
}

// Each comma splits, even inside quotes. An empty line gives one empty field and a closing comma
// adds one more, which counts towards the number of fields.
std::vector<std::string> SplitUpper(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  std::vector<std::string> fields(1);
  for (char c : line) {
    if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back().push_back(char(std::toupper(static_cast<unsigned char>(c))));
    }
  }
  // A file the workstation saved guarded its texts for spreadsheets: undone.
  for (std::string& f : fields) f = CsvFieldText(f);
  return fields;
}

}  // namespace

std::string_view RectificationErrorText(int number) {
  // 0, negative numbers and numbers beyond the table give an empty text.
  return number > 0 && number < int(RectificationErrorTable.size()) ? RectificationErrorTable[size_t(number)] : std::string_view();
}

// Writes into `e` as it goes, so after a refusal `e` holds the fields before the wrong one; it is
// complete only when 0 comes back.
int ParseRectificationLine(std::string_view line, const RectificationContext& context, TradeLogEntry& e) {
  // Measured with the line end still on, as that is taken off later in SplitUpper.
  if (line.size() > kRectificationLineLimit) return kRectificationLineTooLong;
  const std::vector<std::string> fields = SplitUpper(line);
  const size_t n = fields.size();
  // The error number of each field, in order; a field too long for its buffer is that field's error.
  constexpr std::array<int, 11> kFieldError = {15, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // Runs before any field is read, so a fourth field of 25 characters gives 3 even when the side
  // in front of it is wrong.
  for (size_t i = 0; i < n && i < kFieldError.size(); ++i)
    if (fields[i].size() > kFieldLimit) return kFieldError[i];
  auto field = [&](size_t i) -> std::string_view { return i < n ? std::string_view(fields[i]) : std::string_view(); };
  const bool administrator = context.traderId == 0 || context.traderId == 200;

  // 1 trader id
  {
    const std::string_view f = field(0);
    // The length is taken with its blanks: " 12" passes and is trimmed below, while five
    // characters are refused whatever they hold.
    if (f.empty() || AllBlank(f) || f.size() > 4) return 15;
    const auto v = Number(Trim(f), 9999);
    if (!v) return 15;
    // Only a logon of kind 0 is held to its own trader id; traders 0 and 200 may name another.
    if (!administrator && context.logonUserKind == 0 && *v != context.traderId) return 15;
    e.traderId = int32_t(*v);
  }
  // The count is tested field by field, so a wrong value in an early field is reported before the
  // missing ones.
  if (n < 2) return 11;
  // 2 side
  {
    const std::string_view f = field(1);
    if (f != "B" && f != "S") return 1;
    e.side = f[0];
  }
  if (n < 3) return 11;
  // 3 quantity
  {
    // Not trimmed, so a blank around the digits is refused, as is a quantity of 0.
    const auto v = Number(field(2), 999'999'999);
    if (!v || *v < 1) return 2;
    e.quantity = int32_t(*v);
  }
  if (n < 4) return 11;
  // 4 scrip code
  {
    const auto v = Number(field(3), INT32_MAX);
    if (!v) return 3;
    const auto scrip = context.findScrip ? context.findScrip(int32_t(*v)) : std::nullopt;
    if (!scrip) return 3;
    if (scrip->spread) return 23;
    if (scrip->segment == 'X') return 27;
    if (scrip->segment != 'E') return 28;
    e.scripCode = int32_t(*v);
  }
  if (n < 5) return 11;
  // 5 rate in hundredths: at most Rs 2,14,00,000, the top of every rate field
  // of the workstation (a file saved from the trade list loads back, whatever
  // the scrip's price)
  {
    const std::string_view f = field(4);
    // Ten digits are as many as the limit has. Leading zeros count: "00000012345" is refused by
    // its length though its value is small. "12345" stands for 123.45.
    if (f.size() > 10) return 4;
    const auto v = Number(f, kRectificationRateLimit);
    if (!v) return 4;
    e.rate = int32_t(*v);
  }
  if (n < 6) return 11;
  // 6 order id: its leading number (a suffix letter is ignored)
  {
    std::string_view f = field(5);
    if (AllBlank(f)) return 5;
    while (!f.empty() && f.front() == ' ') f.remove_prefix(1);
    // "123A" gives 123; "A123" has no leading digits, and Number refuses the empty string.
    size_t digits = 0;
    while (digits < f.size() && f[digits] >= '0' && f[digits] <= '9') ++digits;
    const auto v = Number(f.substr(0, digits), INT64_MAX / 10);
    if (!v) return 5;
    e.orderNumber = *v;
  }
  if (n < 7) return 11;
  // 7 trade id
  {
    const auto v = Number(field(6), INT32_MAX);
    if (!v) return 6;
    e.tradeNumber = int32_t(*v);
  }
  if (n < 8) return 11;
  // 8 client id
  {
    const std::string_view f = Trim(field(7));
    if (f.empty() || f.size() > 11) return 7;
    SetEntryText(e.clientId, f);
  }
  if (n < 9) return 11;
  // 9 client type
  {
    const auto code = TypeCode(Trim(field(8)), e.side);
    if (!code) return 8;
    // A trade whose present type is OWN ends here, whatever new id or type follows.
    if (*code == kOwn) return 20;
    e.clientType = *code;
  }
  // Nine fields describe the trade but ask for no change.
  if (n == 9) return 16;
  // 10 new client id
  std::string newId;
  {
    const std::string_view f = Trim(field(9));
    if (!f.empty()) {
      if (f.find(' ') != std::string_view::npos || f.size() > 11) return 9;
      std::string resolved;
      // Without a check function each new id is refused, as if it were not in the list.
      if (!context.checkShortClient || context.checkShortClient(f, resolved) != 0) return 25;
      // A short id is replaced by the complete id the check found, cut to the 11 characters an id
      // may have.
      newId = resolved.empty() ? std::string(f) : resolved.substr(0, 11);
    }
  }
  // 11 new client type
  std::optional<uint16_t> newType;
  if (n >= 11) {
    const std::string_view f = Trim(field(10));
    if (!f.empty()) {
      newType = TypeCode(f, e.side);
      if (!newType) return 10;
      // When no new id is given the present one is judged, so changing the type to OWN needs the
      // id OWN from one of the two.
      const std::string_view effectiveId = newId.empty() ? EntryText(e.clientId) : std::string_view(newId);
      if (*newType != e.clientType)
        if (const int refusal = TypeChangeRefusal(e.clientType)) return refusal;
      if (*newType == kOwn && effectiveId != "OWN") return 12;
      // Giving the present type again is fine as long as the id changes; with both the same there
      // is nothing to rectify.
      if (*newType == e.clientType && effectiveId == EntryText(e.clientId)) return 16;
    }
  }
  // Comes last, so a fault in the first eleven fields is reported before a surplus field.
  if (n > 11) return 11;
  if (newId.empty() && !newType) return 16;
  // Whatever was left blank is filled from the present values, so the entry always carries a full
  // new id and type.
  SetEntryText(e.newClientId, newId.empty() ? EntryText(e.clientId) : std::string_view(newId));
  e.newClientType = newType ? *newType : e.clientType;
  return 0;
}

// Judges a filled entry by comparing its new id and type with the present ones, with the same
// error numbers as the line parser.
int CheckRectificationRecord(const TradeLogEntry& e, const RectificationContext& context) {
  const auto scrip = context.findScrip ? context.findScrip(e.scripCode) : std::nullopt;
  if (!scrip) return 3;
  if (scrip->segment == 'X') return 27;
  const bool idChanges = EntryText(e.newClientId) != EntryText(e.clientId);
  const bool ownWithOtherId = e.newClientType == kOwn && EntryText(e.newClientId) != "OWN";
  if (idChanges) {
    if (e.clientType == kOwn) return 20;
    if (ownWithOtherId) return 12;
  }
  // With the type unchanged only the id counts, so a CLIENT trade may get another id, while giving
  // it another type is refused with 19 below.
  if (e.newClientType == e.clientType) return idChanges ? 0 : 16;
  if (const int refusal = TypeChangeRefusal(e.clientType)) return refusal;
  // Reached when the id stays and the type turns to OWN: C001 kept as the id gives 12.
  if (ownWithOtherId) return 12;
  return 0;
}
