/*
 * Turns the risk tables into what the monitor list shows. FillRiskDisplayRows copies the source
 * rows that pass RiskRowShown into the display rows of the shared RiskMonitor() state, and the
 * cell texts, colours, comparators and sort keys then work on those copies. LevelFigures picks the
 * block of figures they read, so a display row must be read at the level it was filled for. The
 * order is: set the choices in the view, fill the rows, then make a sort context.
 * MarkRiskDisplayRow goes the other way and writes a flag back to the source row.
 */
#include "workstation/limits/riskmonitor/risk_views.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/csv_field.h"
#include "common/text_ranks.h"
#include "workstation/limits/engine/limit_records.h"
#include "workstation/limits/rounding/price_rounding.h"

namespace {

// Indexed by the risk choice. The sign picks the test in RiskRowShown: a positive value means over
// this percentage, a negative one means under riskUpperBound, and 0 leaves the decision to the
// loss choice.
constexpr int32_t kRiskThresholds[] = {0, 50, 70, 90, -50};
// Indexed by the loss choice. The values are negative because a loss gives a negative ratio:
// choice 3 ("> 70") keeps ratios below -70. RiskRowShown decides choices 0 and 5 before it reads
// this value.
constexpr int32_t kLossThresholds[] = {0, 0, -50, -70, -90, -50};

std::string Percent(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%" PRId64 "%%", RoundToNearest(value));
  return text;
}

std::string Lakhs(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%0.2f", value / kRupeesPerLakh);
  return text;
}

// Works the ratio out again from the copied figures, so a display row needs its tolerableLoss as
// well as the figures of the level.
double RowRatio(const RiskDisplayRow& row, int32_t level) {
  return TolerableLossRatio(LevelFigures(row, level).profitLoss, row.tolerableLoss);
}


template <class T>
int Order(const T& a, const T& b) {
  return a < b ? -1 : b < a ? 1 : 0;
}

// Reduces the result to -1, 0 or 1, so that the callers can negate it for a descending sort
// without overflow.
int CompareBytes(const char* a, const char* b) {
  const int c = std::strcmp(a, b);  // unsigned bytes, as strcmp compares them
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// The order when no column is chosen. Each further name or id decides only between rows that are
// equal so far, and a level outside the three cases goes by trader id alone.
int NaturalOrder(const RiskDisplayRow& a, const RiskDisplayRow& b, int32_t level) {
  int c = 0;
  switch (level) {
    case kLevelBranch: return CompareBytes(a.branch, b.branch);
    case kLevelBranchGroup:
      c = CompareBytes(a.branch, b.branch);
      return c != 0 ? c : CompareBytes(a.group, b.group);
    case kLevelBranchGroupTrader:
      c = CompareBytes(a.branch, b.branch);
      if (c == 0) c = CompareBytes(a.group, b.group);
      return c != 0 ? c : Order(a.traderId, b.traderId);
    default: return Order(a.traderId, b.traderId);
  }
}

// The plain comparison before the direction is applied.
int CompareByKey(const RiskDisplayRow& a, const RiskDisplayRow& b, uint64_t key, int32_t level) {
  // The cast turns a negative key into a very large one, so the view's initial sort column of -1
  // ends here too.
  if (key >= uint64_t(kRiskColumnCount)) return NaturalOrder(a, b, level);
  // At this level the columns from 4 on make every pair equal. RiskDisplaySortKey has the same
  // rule, and the two must change together or the two ways of sorting will disagree.
  if (key >= 4 && level == kLevelBranchGroupTrader) return 0;
  const RiskFigures& fa = LevelFigures(a, level);
  const RiskFigures& fb = LevelFigures(b, level);
  switch (key) {
    case 0: return Order(a.flag, b.flag);
    case 1: return CompareBytes(a.branch, b.branch);
    case 2: return CompareBytes(a.group, b.group);
    case 3: return Order(a.traderId, b.traderId);
    case 4: return -Order(RowRatio(a, level), RowRatio(b, level));  // the largest ratio first
    case 5: return Order(fa.profitLoss, fb.profitLoss);
    case 6: return Order(fa.netValuePercent, fb.netValuePercent);
    case 7: return Order(fa.netValue, fb.netValue);
    case 8: return Order(fa.grossBuyPercent, fb.grossBuyPercent);
    case 9: return Order(fa.grossSellPercent, fb.grossSellPercent);
    case 10: return Order(fa.grossBuyValue, fb.grossBuyValue);
    default: return Order(fa.grossSellValue, fb.grossSellValue);
  }
}

// Gives null for an index outside the display rows, which the comparators treat as a tie and the
// sort key as an empty key.
const RiskDisplayRow* DisplayAt(platform::LParam index) {
  const RiskMonitorState& s = RiskMonitor();
  return index >= 0 && size_t(index) < s.display.size() ? &s.display[size_t(index)] : nullptr;
}

}  // namespace

// One view for the whole process, made on the first call. The comparators receive only indexes and
// a key, so they take the level and the direction from here.
RiskViewState& RiskView() {
  static RiskViewState view;
  return view;
}

void SetRiskChoice(RiskViewState& view, int32_t choice) {
  if (choice < 0 || choice > 4) choice = 0;
  view.riskChoice = choice;
  view.riskThreshold = kRiskThresholds[choice];
  // The -50 in the table only selects the "under" test; the percentages are compared with this 50.
  view.riskUpperBound = choice == 4 ? 50 : 0;
}

void SetLossChoice(RiskViewState& view, int32_t choice) {
  if (choice < 0 || choice > 5) choice = 0;
  view.lossChoice = choice;
  view.lossThreshold = kLossThresholds[choice];
}

std::string RiskMonitorCaption(const RiskViewState& view) {
  char text[160];
  // The choices index the text tables unchecked, so they must have come through SetRiskChoice and
  // SetLossChoice. The texts are copied into strings because a string_view need not end in a zero
  // byte, which %s requires.
  std::snprintf(text, sizeof text, "%s - %s %s - %s / %s", "Risk Monitoring Window",
                std::string(RiskLevelName(view.level)).c_str(), "View",
                std::string(kRiskChoiceTexts[view.riskChoice]).c_str(),
                std::string(kLossChoiceTexts[view.lossChoice]).c_str());
  return text;
}

bool RiskRowShown(const RiskViewState& view, int32_t flag, const RiskFigures& f, double ratio) {
  // A flagged row stays visible whatever the choices are.
  if (flag != 0) return true;
  if (view.riskThreshold > 0) {
    const double t = view.riskThreshold;
    // One percentage over the threshold is enough: with "> 70", a gross buy of 75 shows the row
    // even if the other two are 0.
    return f.grossBuyPercent > t || f.grossSellPercent > t || f.netValuePercent > t;
  }
  if (view.riskThreshold < 0) {
    const double t = view.riskUpperBound;
    // Here too one percentage is enough, so a row with 90, 80 and 10 passes "< 50" because of the
    // 10.
    return f.grossBuyPercent < t || f.grossSellPercent < t || f.netValuePercent < t;
  }
  // The loss choice counts only while the risk choice is "All"; the branches above have returned
  // for every other one.
  if (view.lossChoice == 0) return true;
  // Small losses only: -30 passes, while 0 and -50 do not, since both ends are excluded.
  if (view.lossChoice == 5) return ratio < 0 && ratio > -50;
  // "All Loss" has the threshold 0 and so takes every negative ratio; "> 50" takes -60 but not
  // -50.
  return ratio < view.lossThreshold;
}

// Returns a reference into the row, valid as long as the row is. Both trader levels share one
// block of figures.
const RiskFigures& LevelFigures(const RiskDisplayRow& row, int32_t level) {
  if (level == kLevelBranch) return row.branchFigures;
  if (level == kLevelBranchGroup) return row.groupFigures;
  return row.traderFigures;
}

namespace {

// The shown rows of one level into the display rows from `shown` on;
// `copy` fills what the level gives (names, figures block, source index).
template <class Row, class Copy>
void CollectShownRows(const std::vector<Row>& rows, int32_t count, const RiskViewState& view, int32_t& shown,
                      Copy copy) {
  // Writes straight into the shared display rows, so the caller must hold the tables lock during
  // the whole loop.
  std::vector<RiskDisplayRow>& display = RiskMonitor().display;
  for (int32_t i = 0; i < count && size_t(i) < rows.size(); ++i) {
    const Row& r = rows[size_t(i)];
    const RiskFigures f = FiguresOf(r);
    if (!RiskRowShown(view, r.flag, f, TolerableLossRatio(r.profitLoss, r.tolerableLoss))) continue;
    // A full display ends the copying; it is never enlarged here, so further matching rows are
    // left out.
    if (size_t(shown) >= display.size()) return;
    RiskDisplayRow& d = display[size_t(shown++)];
    // The slot may still hold a row of another level. Clearing it first keeps old names, figures
    // and source indexes from showing through.
    d = RiskDisplayRow{};
    SetRiskText(d.branch, r.branch);
    copy(d, r, f, i);
    d.flag = r.flag;
    d.tolerableLoss = r.tolerableLoss;
  }
}

}  // namespace

int32_t FillRiskDisplayRows(const RiskViewState& view) {
  RiskMonitorState& s = RiskMonitor();
  RiskTablesLock lock;
  // Without the lock nothing is written and the result is 0.
  if (!lock) return 0;
  int32_t shown = 0;
  if (view.level == kLevelBranch) {
    CollectShownRows(s.branches, s.branchCount, view, shown,
                     [](RiskDisplayRow& d, const RiskBranchRow&, const RiskFigures& f, int32_t i) {
                       d.branchFigures = f;
                       d.branchRow = i;
                     });
  } else if (view.level == kLevelBranchGroup) {
    CollectShownRows(s.groups, s.groupCount, view, shown,
                     [](RiskDisplayRow& d, const RiskBranchGroupRow& r, const RiskFigures& f, int32_t i) {
                       SetRiskText(d.group, r.group);
                       d.groupFigures = f;
                       d.groupRow = i;
                     });
  } else {
    CollectShownRows(s.traders, s.traderCount, view, shown,
                     [](RiskDisplayRow& d, const RiskTraderRow& r, const RiskFigures& f, int32_t i) {
                       SetRiskText(d.group, r.group);
                       d.traderId = r.traderId;
                       d.traderFigures = f;
                       d.traderRow = i;
                     });
  }
  // Display rows from this position on keep their earlier content, so the caller must go by this
  // count and not by the size of the vector.
  return shown;
}

std::string RiskCellText(const RiskDisplayRow& row, int column, int32_t level) {
  const RiskFigures& f = LevelFigures(row, level);
  switch (column) {
    case 1: return row.branch;
    case 2: return row.group;
    // An id of -1 stands for no trader and gives an empty cell.
    case 3: return row.traderId == -1 ? std::string() : std::to_string(row.traderId);
    case 4: {
      const double r = RowRatio(row, level);
      // A loss is shown without its sign, so a ratio of -70 reads "70%". A positive ratio, which
      // is a profit, leaves the cell empty.
      if (r < 0) return Percent(-r);
      return r == 0 ? "0%" : "";
    }
    case 5: {
      if (f.profitLoss == 0) return "0";
      const int64_t whole = RoundToNearest(f.profitLoss);
      // FormatGroupedAmount gives an empty text for 0, so an amount that rounds to 0 needs its own
      // "0" here.
      return whole == 0 ? "0" : FormatGroupedAmount(whole);
    }
    case 6: return Percent(f.netValuePercent);
    case 7: return Lakhs(f.netValue);
    case 8: return Percent(f.grossBuyPercent);
    case 9: return Percent(f.grossSellPercent);
    case 10: return Lakhs(f.grossBuyValue);
    case 11: return Lakhs(f.grossSellValue);
    default: return {};
  }
}

int RiskFlagImage(const RiskDisplayRow& row) {
  if (row.flag == kRiskFlagLow) return 2;
  if (row.flag == kRiskFlagHigh) return 3;
  return 101;
}

RiskCellColours RiskCellColour(const RiskDisplayRow& row, int column, int listPosition, const RiskViewState& view) {
  RiskCellColours c{platform::RGB(0, 0, 0),
                    listPosition % 2 == 1 ? platform::RGB(0xEE, 0xEE, 0xEE) : platform::RGB(0xFF, 0xFF, 0xFF)};
  if (row.flag == kRiskFlagLow) c.text = platform::RGB(0x00, 0x66, 0x00);
  if (row.flag == kRiskFlagHigh) c.text = platform::RGB(0x99, 0x00, 0x00);
  const RiskFigures& f = LevelFigures(row, view.level);
  double v = 0;
  switch (column) {
    case 4: {
      const double r = RowRatio(row, view.level);
      // A profit becomes -1, which stays below the default thresholds and so gets no warning
      // colour.
      v = r > 0 ? -1 : std::fabs(r);
      break;
    }
    case 6: v = std::fabs(f.netValuePercent); break;
    case 8: v = f.grossBuyPercent; break;
    case 9: v = f.grossSellPercent; break;
    default: return c;
  }
  // Rounded the same way as the cell text, so the colour agrees with the percentage on screen.
  const int64_t rounded = RoundToNearest(v);
  // Each later test overrides the earlier ones, which needs ascending thresholds. With 80, 90 and
  // 100, a value of 95 passes the first two and takes the second colour.
  if (rounded >= view.colourThresholds[0]) c.back = platform::RGB(0xFF, 0xFF, 0x64);
  if (rounded >= view.colourThresholds[1]) c.back = platform::RGB(0xFF, 0xA5, 0x00);
  if (rounded >= view.colourThresholds[2]) c.back = platform::RGB(0xFF, 0x46, 0x47);
  return c;
}

const char* FormatGroupedAmount(int64_t value) {
  // Each thread has one buffer, so the text lasts only until that thread's next call; copy it
  // before formatting another amount.
  static thread_local char result[32];
  result[0] = '\0';
  if (value == 0) return result;
  const bool negative = value < 0;
  // The magnitude in 64 unsigned bits holds even the most negative value.
  uint64_t magnitude = negative ? uint64_t(0) - uint64_t(value) : uint64_t(value);
  char digits[24];
  int n = 0;
  while (magnitude > 0) {
    digits[n++] = char('0' + magnitude % 10);
    magnitude /= 10;
  }
  char out[32];
  int o = 0;
  for (int i = 0; i < n; ++i) {
    // The digits run from the lowest up, so commas go before positions 3, 5, 7 and so on: 123456
    // becomes 654,32,1 and reversed 1,23,456. The longest value has 19 digits, 8 commas and a
    // sign, which is 28 characters.
    if (i == 3 || (i > 3 && (i - 3) % 2 == 0)) out[o++] = ',';
    out[o++] = digits[i];
  }
  if (negative) out[o++] = '-';
  for (int i = 0; i < o; ++i) result[i] = out[o - 1 - i];
  result[o] = '\0';
  return result;
}

int CompareRiskDisplayRows(platform::LParam a, platform::LParam b, platform::LParam key) {
  const RiskDisplayRow* ra = DisplayAt(a);
  const RiskDisplayRow* rb = DisplayAt(b);
  if (!ra || !rb) return 0;
  const RiskViewState& view = RiskView();
  const int c = CompareByKey(*ra, *rb, uint64_t(key), view.level);
  return view.descending ? -c : c;
}

// Flagged rows lead in both directions because the flags are compared before the direction is
// applied. Key 0 is the flag column itself, where the user's direction has to count, so it skips
// this step.
int CompareRiskDisplayRowsFlaggedFirst(platform::LParam a, platform::LParam b, platform::LParam key) {
  if (key == 0) return CompareRiskDisplayRows(a, b, key);
  const RiskDisplayRow* ra = DisplayAt(a);
  const RiskDisplayRow* rb = DisplayAt(b);
  if (!ra || !rb) return 0;
  if (ra->flag != rb->flag) return ra->flag > rb->flag ? -1 : 1;
  return CompareRiskDisplayRows(a, b, key);
}

// The ranks are indexed by display position. Make a new context whenever the display rows are
// filled again, because RiskDisplaySortKey does not check the index against the ranks.
RiskSortContext MakeRiskSortContext(platform::LParam key, bool flaggedFirst) {
  RiskSortContext c;
  c.key = key;
  c.flaggedFirst = flaggedFirst;
  const auto& rows = RiskMonitor().display;
  std::vector<std::string_view> texts(rows.size());
  // Compares as unsigned bytes, like strcmp in CompareBytes, so the ranks follow the comparators'
  // order.
  const auto bytes = [](std::string_view a, std::string_view b) { return a.compare(b); };
  for (size_t i = 0; i < rows.size(); ++i) texts[i] = {rows[i].branch, strnlen(rows[i].branch, sizeof rows[i].branch)};
  c.branchRank = RankTexts(texts, bytes);
  for (size_t i = 0; i < rows.size(); ++i) texts[i] = {rows[i].group, strnlen(rows[i].group, sizeof rows[i].group)};
  c.groupRank = RankTexts(texts, bytes);
  return c;
}

platform::LvSortKey RiskDisplaySortKey(platform::LParam index, const RiskSortContext& c) {
  const RiskDisplayRow* row = DisplayAt(index);
  if (!row) return {};
  const RiskViewState& view = RiskView();
  const bool down = view.descending != 0;
  const int32_t level = view.level;
  const uint32_t branch = c.branchRank[size_t(index)], group = c.groupRank[size_t(index)];
  platform::LvSortKeyWriter key;
  if (c.flaggedFirst && c.key != 0) key.Signed(row->flag, 32, true);  // the higher flag first, either way
  const uint64_t column = uint64_t(c.key);
  if (column >= uint64_t(kRiskColumnCount)) {
    switch (level) {
      case kLevelBranch: return key.Unsigned(branch, 32, down).Key();
      case kLevelBranchGroup: return key.Unsigned(branch, 32, down).Unsigned(group, 32, down).Key();
      case kLevelBranchGroupTrader:
        return key.Unsigned(branch, 32, down).Unsigned(group, 32, down).Signed(row->traderId, 32, down).Key();
      default: return key.Signed(row->traderId, 32, down).Key();
    }
  }
  // Only the flag part, if there is one, is in the key here. Equal keys keep their previous order
  // in a stable sort, just as the comparator's 0 intends.
  if (column >= 4 && level == kLevelBranchGroupTrader) return key.Key();
  const RiskFigures& f = LevelFigures(*row, level);
  switch (column) {
    case 0: key.Signed(row->flag, 32, down); break;
    case 1: key.Unsigned(branch, 32, down); break;
    case 2: key.Unsigned(group, 32, down); break;
    case 3: key.Signed(row->traderId, 32, down); break;
    case 4: key.Real(RowRatio(*row, level), !down); break;  // the largest ratio first
    case 5: key.Real(f.profitLoss, down); break;
    case 6: key.Real(f.netValuePercent, down); break;
    case 7: key.Real(f.netValue, down); break;
    case 8: key.Real(f.grossBuyPercent, down); break;
    case 9: key.Real(f.grossSellPercent, down); break;
    case 10: key.Real(f.grossBuyValue, down); break;
    default: key.Real(f.grossSellValue, down); break;
  }
  return key.Key();
}

std::string RiskExportText(std::span<const RiskDisplayRow* const> rows, int32_t level) {
  std::string text;
  for (const char* title : {"Flag", "Branch", "Trader Group", "Trader ID", "% Tol. Loss", "Profit/Loss (Rs)",
                            "% NetVal", "NetVal (Rs)", "% GBuy", "% GSell", "GBuy (Rs)", "GSell (Rs)"}) {
    text += title;
    text += ',';
  }
  text += '\n';
  for (const RiskDisplayRow* row : rows) {
    if (!row) continue;
    const RiskFigures& f = LevelFigures(*row, level);
    const double ratio = RowRatio(*row, level);
    // Only a loss is exported, with its sign removed: a ratio of -70 gives 70.000000 and a profit
    // gives 0.
    const double lossPercent = f.profitLoss < 0 && ratio < 0 ? -ratio : 0;
    char numbers[512];
    std::snprintf(numbers, sizeof numbers, "%f, %f, %f, %f, %f, %f, %f, %f", lossPercent, f.profitLoss,
                  f.netValuePercent, f.netValue, f.grossBuyPercent, f.grossSellPercent, f.grossBuyValue,
                  f.grossSellValue);
    // Names or ids that the level does not have are left blank but keep their separators, so the
    // later columns stay in place.
    const bool traders = level == kLevelBranchGroupTrader || level == kLevelTrader;
    text += std::to_string(row->flag) + ", " + CsvField(row->branch) + ", " +
            (level != kLevelBranch ? CsvField(row->group) : std::string()) + ", " +
            (traders ? std::to_string(row->traderId) : std::string()) + ", " + numbers + "\n";
  }
  return text;
}

int32_t FlaggedCountOf(int32_t level) {
  const RiskFlaggedCounts& c = RiskMonitor().flagged;
  if (level == kLevelBranch) return c.branch;
  if (level == kLevelBranchGroup) return c.group;
  return c.trader;
}

void MarkRiskDisplayRow(int32_t displayRow, int32_t flag, int32_t level) {
  RiskMonitorState& s = RiskMonitor();
  if (displayRow < 0 || size_t(displayRow) >= s.display.size()) return;
  RiskDisplayRow& d = s.display[size_t(displayRow)];
  d.flag = flag;
  RiskTablesLock lock;
  if (!lock) return;
  int32_t* source = nullptr;
  int32_t* count = nullptr;
  // The index is checked against the current count before use. If no branch matches, source stays
  // null and neither the table nor a count changes.
  if (level == kLevelBranch && d.branchRow >= 0 && d.branchRow < s.branchCount) {
    source = &s.branches[size_t(d.branchRow)].flag;
    count = &s.flagged.branch;
  } else if (level == kLevelBranchGroup && d.groupRow >= 0 && d.groupRow < s.groupCount) {
    source = &s.groups[size_t(d.groupRow)].flag;
    count = &s.flagged.group;
  } else if (level >= kLevelBranchGroupTrader && d.traderRow >= 0 && d.traderRow < s.traderCount) {
    source = &s.traders[size_t(d.traderRow)].flag;
    count = &s.flagged.trader;
  }
  if (!source) return;
  // The count moves only when a row goes between unflagged and flagged. Changing one positive flag
  // for another leaves it alone, as does setting the same flag twice. Both tests need the old
  // value, so the new one is stored last.
  if (*source == 0 && flag > 0) ++*count;
  if (*source > 0 && flag == 0) --*count;
  *source = flag;
}
