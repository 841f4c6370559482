/*
 * Turns the text of a limits file into checked trader rows. LoadTraderLimitsText walks the lines
 * after the header, splits each one, checks it field by field into one working row, and keeps that
 * row only when the line added no error. LoadTraderLimitsIntoFileTable runs this against the main
 * table and replaces the file table with the result, with fileCount marking how many rows are in
 * use. BuildRightsFromLoadedRow and DeleteLoadedRow then work on such rows one at a time.
 */
#include "workstation/limits/admin/trader_limits_loading.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "workstation/limits/admin/trader_admin_helpers.h"

namespace {

// An empty string passes, so a caller that must refuse an empty field tests for it separately, as
// the gross limits do.
bool Digits(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Reads the leading digits and stops at the first other character: "12x" gives 12, and an empty or
// non-numeric text gives 0.
long long Number(const std::string& s) {
  long long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    // The cap lies above every limit tested below, so a 40-digit field still compares as too
    // large.
    v = std::min<long long>(v * 10 + (c - '0'), 99999999999LL);  // bounded, never wraps
  }
  return v;
}

// Gives one field more than there are separators: "a||b" yields three with an empty middle one,
// and an empty line yields one. Quotes have no special meaning, so a separator inside them still
// splits.
std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::string field;
  for (char c : line) {
    if (c == separator) {
      // With fields cut to 49 characters, a message that quotes one fits in the 160 bytes of
      // LineCheck::Error.
      fields.push_back(field.substr(0, 49));
      field.clear();
    } else {
      field += c;
    }
  }
  fields.push_back(field.substr(0, 49));
  return fields;
}

struct LineCheck {
  int line;
  std::vector<std::string>& errors;
  int& beeps;
  // The line number is passed ahead of args, so each format must have %d as its first conversion.
  // A %s needs a C string, not a std::string.
  template <class... A>
  void Error(const char* format, A... args) {
    char text[160];
    std::snprintf(text, sizeof text, format, line, args...);
    errors.push_back(text);
  }
};

// Only the first character counts, in either case, so "yes" reads as 'Y'. Anything else, an empty
// field included, records the error and gives ' '.
char YesNo(const std::string& field, LineCheck& c, const char* text) {
  const char flag = field.empty() ? 0 : static_cast<char>(std::toupper(static_cast<unsigned char>(field[0])));
  if (flag == 'Y' || flag == 'N') return flag;
  c.Error(text);
  return ' ';
}

// Stores a group or branch in upper case and zero-padded; at most 15 characters are accepted, so a
// final zero byte remains. An empty field or the " Not Assigned" marker is stored as all zeros and
// counts as success. A name that is too long records the error and leaves out untouched.
bool Assignment(std::string field, char (&out)[16], LineCheck& c, const char* tooLong, bool branch) {
  // The marker begins with a blank, so it is compared before TrimSpaces runs. For a branch,
  // trailing white space is dropped first, which lets a padded marker match too.
  if (branch) while (!field.empty() && std::isspace(static_cast<unsigned char>(field.back()))) field.pop_back();
  if (field != " Not Assigned") field = TrimSpaces(field);
  if (field.empty() || field == " Not Assigned") {
    std::memset(out, 0, sizeof out);
    return true;
  }
  if (field.size() >= 16) {
    c.Error(tooLong);
    return false;
  }
  for (char& ch : field) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  std::memset(out, 0, sizeof out);
  std::memcpy(out, field.data(), field.size());
  return true;
}

}  // namespace

TraderLimitRecord ClearedLoadedRow() {
  TraderLimitRecord r;
  r.traderId = 0;
  char* flags[] = {&r.unrestrictedRights, &r.active, &r.oddLot, &r.basket, &r.avmScrips, &r.blockDeal,
                   &r.stopLoss, &r.sixA7A, &r.memberQuery, &r.clientRegistration, &r.auction,
                   &r.unrestrictedNetQty, &r.unrestrictedGroup, &r.scripMasterDownload, &r.exercise,
                   &r.clientRectify, &r.slb};
  // ' ' is neither 'Y' nor 'N', so a flag that no line has filled can be told from a real answer.
  // The -2 below does the same for the limits, where -1 already means no limit.
  for (char* f : flags) *f = ' ';
  r.grossBuy = r.grossSell = 0;
  r.netValue = r.netBuyQty = r.netSellQty = r.singleOrderQty = r.singleOrderValue = -2;
  return r;
}

// Checking goes on after the first error, so one line can add several. Without mainRow every
// trader counts as unknown and no row is kept.
TraderLimitsLoad LoadTraderLimitsText(const std::string& text, bool trd,
                                      const std::function<const TraderLimitRecord*(int32_t)>& mainRow) {
  TraderLimitsLoad out;
  const char separator = trd ? '|' : ',';
  std::istringstream in(text);
  std::string line;
  // The loop condition does the reading, so the body is empty. A text that ends within its header
  // leaves nothing for the main loop.
  for (int header = trd ? 3 : 2; header > 0 && std::getline(in, line); --header) {
  }
  // Messages count data lines from 1, starting after the header, and refused lines count too.
  int number = 1;
  // The rows start zero-filled, as the file table's block does.
  TraderLimitRecord fresh = ClearedLoadedRow();
  fresh.grossBuy = fresh.grossSell = 0;
  // Declared outside the loop because its contents outlast a rejected line: if a full line is
  // refused and the next has only 5 fields, fields 6 to 29 still hold what the refused line put
  // there.
  TraderLimitRecord row = fresh;
  while (std::getline(in, line)) {
    // Removed before the test for an empty line, so that a blank line in a file with CRLF ends is
    // recognised. The first empty line ends the load, and what follows it is neither read nor
    // counted.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) break;
    ++out.dataLines;
    line = line.substr(0, 999);
    LineCheck c{number, out.errors, out.beeps};
    const size_t before = out.errors.size();
    std::vector<std::string> f = Split(line, separator);
    // A line of fewer fields leaves the row's later fields as they were.
    const size_t given = f.size();
    // Padding to 29 lets the code index f[28] on a short line, while given, taken before it, still
    // tells which fields were there. Field numbers start at 1, so has(22) guards f[21].
    f.resize(std::max<size_t>(f.size(), 29));
    auto has = [given](size_t field) { return field <= given; };
    // Clamped before narrowing, so an id too large for 32 bits becomes INT32_MAX instead of
    // wrapping to another trader's number.
    const int32_t trader = static_cast<int32_t>(std::min<long long>(Number(f[0]), INT32_MAX));
    const TraderLimitRecord* main = mainRow ? mainRow(trader) : nullptr;
    row.traderId = trader;
    // Trader 0 is refused whether or not the main table knows it, so a kept row has a non-zero id.
    if (!main) {
      c.Error("Line No. %d Field No.1 : Invalid Trader Id->%d", trader);
      row.traderId = 0;
    } else if (trader == 0) {
      c.Error("Line No. %d Field No.1 : Trader 0->no trading rights ");
    }
    if (has(2)) {
      const std::string alias = TrimSpaces(f[1]).substr(0, 11);
      std::memset(row.alias, 0, sizeof row.alias);
      std::memcpy(row.alias, alias.data(), alias.size());
    }
    // A Y/N field (check A); with `followsRights` it is 'Y' whenever the
    // unrestricted rights are (check B). `always`: a field that is 'Y'
    // whatever the file says.
    auto flag = [&](size_t no, char& into, const char* message, bool followsRights = false) {
      if (!has(no)) return;
      // The field is checked even when the unrestricted rights then override it, so a bad letter
      // still rejects the line. Field 3 must be read before the fields that follow the rights.
      const char read = YesNo(f[no - 1], c, message);
      into = followsRights && row.unrestrictedRights == 'Y' ? 'Y' : read;
    };
    auto always = [&](size_t no, char& into) {
      if (has(no)) into = 'Y';
    };
    flag(3, row.unrestrictedRights, "Line No. %d Field No.3 : Invalid option only Y/N allowed");
    flag(4, row.scripMasterDownload, "Line No. %d Field No.4 : Invalid option only Y/N allowed ");
    // The file's own value is ignored; the flag is copied from the trader's main row.
    if (has(5)) row.slb = main ? main->slb : 'N';
    flag(6, row.active, "Line No. %d Field No.6 : Invalid option only Y/N allowed ");
    flag(7, row.oddLot, "Line No. %d Field No.7 : Invalid option only Y/N allowed ", true);
    flag(8, row.basket, "Line No. %d Field No.8 : Invalid option only Y/N allowed ", true);
    always(9, row.avmScrips);
    flag(10, row.stopLoss, "Line No. %d Field No.10 : Invalid option Y/N allowed ", true);
    flag(11, row.sixA7A, "Line No %d Field No.11: Invalid option Y/N allowed ", true);
    flag(12, row.memberQuery, "Line No. %d Field No.12 : Invalid option Y/N allowed ", true);
    always(13, row.clientRegistration);
    flag(14, row.auction, "Line No. %d Field No.14 : Invalid option Y/N allowed ", true);
    flag(15, row.clientRectify, "Line No. %d Field No.15 : Invalid option Y/N allowed ", true);
    always(16, row.exercise);
    flag(17, row.blockDeal, "Line No. %d Field No.17 : Invalid option Y/N allowed ", true);
    flag(18, row.unrestrictedNetQty, "Line No. %d Field No.18 : Invalid option Y/N allowed ");
    flag(19, row.unrestrictedGroup, "Line No. %d Field No.19 : Invalid option Y/N allowed ");
    // A refusal leaves into as it was. An empty field passes Digits and is caught by the separate
    // test. Exactly 2000000000 is accepted and still fits an int32_t.
    auto gross = [&](const std::string& field, int no, const char* name, int32_t& into) {
      if (!has(size_t(no))) return;
      bool ok = true;
      if (!Digits(field)) {
        c.Error(no == 20 ? "Line No. %d Field No.20 : Non-Numeric Gross Buy Limit->%s"
                         : "Line No. %d Field No.21 : Non-Numeric Gross Sell Limit->%s",
                field.c_str());
        ok = false;
      }
      if (field.empty()) {
        c.Error(no == 20 ? "Line No. %d Field No.20 : Invalid Gross Buy Limit->%s"
                         : "Line No. %d Field No.21 : Invalid Gross Sell Limit->%s",
                field.c_str());
        ok = false;
      }
      (void)name;
      if (ok && Number(field) > 2000000000LL) {
        c.Error(no == 20 ? "Line No. %d Field No.20 : Gross Buy Limit exceeds 200 Lakh Crores"
                         : "Line No. %d Field No.21 : Gross Sell Limit exceeds 200 Lakh Crores");
      } else if (ok) {
        into = static_cast<int32_t>(Number(field));
      }
    };
    gross(f[19], 20, "Buy", row.grossBuy);
    gross(f[20], 21, "Sell", row.grossSell);
    // "-1" is the export's own "no limit": a file the window wrote loads back.
    if (has(22)) {
      // An empty field passes Digits and reads as 0 here, whereas an empty net quantity below
      // becomes -1.
      if (f[21] == "-1") row.netValue = -1;
      else if (!Digits(f[21])) c.Error("Line No. %d Field No.22 : Non-Numeric Net Value->%s", f[21].c_str());
      else if (Number(f[21]) > 1000000000LL) c.Error("Line No. %d Field No.22 : Net Value exceeds 100 Lakh Crores");
      else row.netValue = static_cast<int32_t>(Number(f[21]));
    }
    auto netQty = [&](const std::string& field, int no, int32_t& into) {
      if (!has(size_t(no))) return;
      if (field == "-1" || field.empty()) into = -1;
      else if (!Digits(field))
        c.Error(no == 23 ? "Line No. %d Field No.23 : Non-Numeric Net Buy Qty->%s"
                         : "Line No. %d Field No.24 : Non-Numeric Net Sell Qty->%s",
                field.c_str());
      else if (Number(field) > 999999999LL)
        c.Error(no == 23 ? "Line No. %d Field No.23 : Net Buy Qty exceeds 999999999"
                         : "Line No. %d Field No.24 : Net Sell Qty exceeds 999999999");
      else into = static_cast<int32_t>(Number(field));
      // Unrestricted net quantity replaces whatever number the file gave with -1, but an error
      // recorded above still rejects the line. It relies on field 18 having been read already.
      if (row.unrestrictedNetQty == 'Y') into = -1;
    };
    netQty(f[22], 23, row.netBuyQty);
    netQty(f[23], 24, row.netSellQty);
    auto single = [&](size_t no, const char* nonNumeric, const char* exceeds, long long bound, int32_t& into) {
      if (!has(no)) return;
      const std::string& field = f[no - 1];
      if (field == "-1") into = -1;
      else if (!Digits(field)) c.Error(nonNumeric, field.c_str());
      else if (Number(field) > bound) c.Error(exceeds);
      else into = static_cast<int32_t>(Number(field));
    };
    single(25, "Line No. %d Field No.25 : Non-Numeric Single Order Quantity ->%s",
           "Line No. %d Field No.25 : Single Order Quantity exceeds 999999999", 999999999LL, row.singleOrderQty);
    single(26, "Line No. %d Field No.26 : Non-Numeric Single Order Value->%s",
           "Line No. %d Field No.26 : Single Order Value exceeds 100 Lakh Crores", 1000000000LL, row.singleOrderValue);
    const std::string& loss = f[26];
    if (has(27)) {
      // Signs and exponents are refused, so strtod sees just digits and dots. "12.5" is stored as
      // 12.5, "1.2.3" is refused and adds 3 to beeps, and an empty field gives 0.
      if (!std::all_of(loss.begin(), loss.end(), [](char ch) { return (ch >= '0' && ch <= '9') || ch == '.'; })) {
        c.Error("Line No. %d Field No.27 : Non-Numeric Tolerable Loss value->%s", loss.c_str());
      } else if (std::count(loss.begin(), loss.end(), '.') > 1) {
        out.beeps += 3;
        c.Error("Line No. %d Field No.27 : More than 1 decimal in Tolerable Loss");
      } else if (std::strtod(loss.c_str(), nullptr) > 2000000000.0) {
        c.Error("Line No. %d Field No.27 : Tolerable Loss exceeds 200 Lakh Crores");
      } else {
        row.tolerableLoss = loss.empty() ? 0 : std::strtod(loss.c_str(), nullptr);
      }
    }
    if (has(28))
      Assignment(f[27], row.traderGroup, c,
                 "Line No. %d Field No.28 : Trader Group Name Length greater than 15 chars", false);
    if (has(29)) {
      Assignment(f[28], row.branch, c, "Line No. %d Field No.29 : Branch Name Length greater than 15 chars", true);
      // Tested once both names are stored: a group needs a branch, but a branch may stand without
      // a group.
      if (row.branch[0] == 0 && row.traderGroup[0] != 0)
        c.Error("Line No. %d Field No.29 : Trader Group exists without Branch");
    }
    // A kept row is done; a rejected line's row takes the next line.
    if (out.errors.size() == before) {
      out.rows.push_back(row);
      row = fresh;
    }
    ++number;
  }
  return out;
}

// The file table is replaced even when no row was kept, and the reply then reads "0 Records loaded
// from file". Both errors and dataLines may be null.
std::string LoadTraderLimitsIntoFileTable(const std::string& text, bool trd, std::vector<std::string>* errors,
                                          int* dataLines) {
  TraderLimitTables& t = TraderLimitTablesState();
  TraderLimitsLoad load = LoadTraderLimitsText(text, trd, [&t](int32_t trader) -> const TraderLimitRecord* {
    const int row = FindTraderRow(trader, 0);
    return row >= 0 ? &t.main[row] : nullptr;
  });
  // Rounds up to whole blocks and leaves at least one spare row. If a block were 100 rows, 99
  // loaded rows would give 100 and 100 would give 200.
  const size_t capacity = ((load.rows.size() + kTraderLimitBlockRows) / kTraderLimitBlockRows) * kTraderLimitBlockRows;
  t.fileRows.assign(capacity, ClearedLoadedRow());
  std::copy(load.rows.begin(), load.rows.end(), t.fileRows.begin());
  t.fileCount = static_cast<int32_t>(load.rows.size());
  if (errors) *errors = std::move(load.errors);
  if (dataLines) *dataLines = load.dataLines;
  char reply[64];
  std::snprintf(reply, sizeof reply, t.fileCount == 1 ? "%d Record loaded from file" : "%d Records loaded from file",
                t.fileCount);
  return reply;
}

// Starts from a nearly full word and takes rights away. The row's active flag is not read: the
// result carries kActive in any case.
uint32_t BuildRightsFromLoadedRow(const TraderLimitRecord& r, uint32_t current) {
  namespace b = trader_rights;
  const bool keep24 = (current & b::kKeep24) != 0;
  // The restricted words differ from the unrestricted ones in having bit 27 clear, and the second
  // of each pair lacks bit 24. With rights 'N' and bit 24 set in current, the start is 0x17FFFFFF.
  uint32_t word = r.unrestrictedRights == 'Y' ? (keep24 ? 0x1FFFFFFFu : 0x1EFFFFFFu) : (keep24 ? 0x17FFFFFFu : 0x16FFFFFFu);
  if (r.scripMasterDownload == 'N') word &= ~b::kScripMasterDownload;
  if (r.slb == 'N') word &= ~b::kSlb;
  if (r.unrestrictedNetQty == 'Y') word |= b::kUnrestrictedNetQty;
  if (r.unrestrictedGroup == 'Y') word |= b::kUnrestrictedGroup;
  // The single flags matter only under an explicit 'N', and each takes its bit away only when it
  // is 'N' itself; a ' ' leaves the bit set.
  if (r.unrestrictedRights == 'N') {
    const std::pair<char, uint32_t> rights[] = {{r.memberQuery, b::kMemberQuery}, {r.basket, b::kBasket},
                                                {r.avmScrips, b::kAvmScrips},     {r.clientRegistration, b::kClientRegistration},
                                                {r.auction, b::kAuction},         {r.oddLot, b::kOddLot},
                                                {r.blockDeal, b::kBlockDeal},     {r.sixA7A, b::k6A7A},
                                                {r.stopLoss, b::kStopLoss},       {r.clientRectify, b::kClientRectify},
                                                {r.exercise, b::kExercise}};
    for (auto [flag, bit] : rights)
      if (flag == 'N') word &= ~bit;
  }
  return word | b::kActive;
}

bool DeleteLoadedRow(int row) {
  TraderLimitTables& t = TraderLimitTablesState();
  if (row < 0 || row >= t.fileCount) return false;
  // The ranges overlap, which std::copy allows because the target begins before the source.
  // Clearing the vacated slot keeps the last row from standing there twice; the vector keeps its
  // size.
  std::copy(t.fileRows.begin() + row + 1, t.fileRows.begin() + t.fileCount, t.fileRows.begin() + row);
  t.fileRows[t.fileCount - 1] = ClearedLoadedRow();
  --t.fileCount;
  return true;
}
