/*
 * Builds the risk rows of traders, branch-groups and branches and keeps their totals current after
 * trades and limit changes. A build copies the trader limits into trader rows, collects and sorts
 * the distinct groups and branches, then sums upwards and stores the row indexes that link trader
 * to group to branch. Later changes reach a trader row through the registry and pass only the
 * difference up those links. Percentages are a separate step, so a change of figures has to be
 * followed by the recalculation. The build and the updates run under RiskTablesLock, which also
 * holds back message boxes until the thread's outermost hold ends.
 */
#include "workstation/limits/riskmonitor/risk_tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>

#include "platform/window/message_box.h"
#include "workstation/limits/engine/limit_records.h"
#include "workstation/market/sort_comparators.h"
#include "workstation/shell/hostlink/host_link_state.h"

namespace {

constexpr std::string_view kErrorCaption = "! Error !";

// Owns copies of its texts, because the views handed to RiskMonitorBox may be gone by the time a
// waiting box is shown. The owner window is kept as a choice and looked up only on showing.
struct PendingBox {
  bool mainWindowOwner;
  std::string text;
  std::string caption;
  uint32_t type;
};

// Boxes raised while the tables' lock is held wait for its release.
thread_local int t_lockDepth = 0;
// Kept per thread like the depth, so a thread shows only the boxes it raised itself, after its own
// hold has ended.
thread_local std::vector<PendingBox> t_pendingBoxes;

void ShowNow(const PendingBox& b) {
  const RiskMonitorSources& v = RiskMonitor().sources;
  const platform::Hwnd owner = b.mainWindowOwner && v.mainWindow ? v.mainWindow() : platform::Hwnd{0};
  if (v.showBox) v.showBox(owner, b.text, b.caption, b.type);
}

void Box(std::string_view text, std::string_view caption = kErrorCaption, uint32_t type = platform::MB_OK) {
  RiskMonitorBox(text, caption, type, true);
}

std::unique_ptr<RiskMonitorState> MakeRiskTablesState() {
  auto s = std::make_unique<RiskMonitorState>();
  RiskMonitorSources& v = s->sources;
  // Until real hooks are set, these defaults describe a workstation without limits: a build stops
  // at the download check and an update finds no net position values, so the rows stay as they
  // are.
  v.limitsDownloaded = [] { return false; };
  v.detailsWindowExists = [] { return false; };
  v.limitCount = [] { return 0; };
  v.limitAt = [](int32_t) { return std::optional<RiskLimitInput>(); };
  v.netPositionValues = [](int32_t, double&, double&) { return false; };
  v.showBox = [](platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
    return platform::MessageBox(owner, text, caption, type);
  };
  v.mainWindow = [] { return HostLink().mainWindow; };
  v.buildSucceeded = [] {};
  v.isAdminTerminal = [] { return IsAdministratorTerminal(HostLink()); };
  // The mutex is asked for anew at each lock, not stored, so a hook replaced later applies from
  // the next hold on.
  s->netPosMutex = []() -> platform::NamedMutex& { return HostLink().g_hTradeNetPosMutex; };
  s->refuseAllocation = [](std::string_view) { return false; };
  return s;
}

std::unique_ptr<RiskMonitorState>& RiskTablesStatePointer() {
  // Made on first use. ResetRiskMonitor swaps in a whole new state, which leaves every reference
  // taken earlier from RiskMonitor() dangling.
  static std::unique_ptr<RiskMonitorState> state = MakeRiskTablesState();
  return state;
}

// Grows or makes a table of fresh rows; false (after its box) without memory.
template <class Row>
bool AllocateRows(std::vector<Row>& rows, size_t count, std::string_view table, std::string_view failureText) {
  if (RiskMonitor().refuseAllocation(table)) {
    Box(failureText);
    return false;
  }
  try {
    // At least one row is made even for a count of 0, because the collectors write their "Not
    // Assigned" fallback into row 0. Assigning replaces all old rows with fresh ones, so a caller
    // that wants the old contents must set them aside first.
    rows.assign(std::max<size_t>(count, 1), Row{});
  } catch (const std::bad_alloc&) {
    // A failed assign can leave the old rows in place; emptying them keeps the size in step with
    // the allocated flag, which the caller now sets to false.
    rows.clear();
    Box(failureText);
    return false;
  }
  return true;
}

// The collecting and the roll-up must build this key in the same way, or traders would not find
// their group again.
std::string Key(const char* branch, const char* group) { return std::string(branch) + group; }

TraderRegistryEntry* EntryOf(int32_t traderId) {
  RiskMonitorState& s = RiskMonitor();
  // The id itself is the index, so the lookup needs no search. The id -1 of a missing limits
  // record fails the range test and gets no entry.
  if (!s.registryAllocated || traderId < 0 || traderId >= kRiskRegistrySize) return nullptr;
  return &s.registry[size_t(traderId)];
}

RiskTraderRow* TraderRowOf(const TraderRegistryEntry* e) {
  RiskMonitorState& s = RiskMonitor();
  // placeholder
  if (!e || e->traderRow < 0 || e->traderRow >= s.traderCount || size_t(e->traderRow) >= s.traders.size())
    return nullptr;
  return &s.traders[size_t(e->traderRow)];
}

// A trader row carries -1 until the roll-up has linked it, and then this gives null. Callers pass
// their change upwards only when a row comes back.
RiskBranchGroupRow* GroupOf(const RiskTraderRow& t) {
  RiskMonitorState& s = RiskMonitor();
  return t.groupRow >= 0 && t.groupRow < s.groupCount ? &s.groups[size_t(t.groupRow)] : nullptr;
}

RiskBranchRow* BranchOf(const RiskBranchGroupRow& g) {
  RiskMonitorState& s = RiskMonitor();
  return g.branchRow >= 0 && g.branchRow < s.branchCount ? &s.branches[size_t(g.branchRow)] : nullptr;
}

// The gross and net percentages of a level row; the trader's net figure
// needs a positive limit, a group's or branch's any limit but 0.
template <class Row>
void Percentages(Row& r, bool traderRule) {
  // The limits are in lakhs and the values in rupees, so the limit is scaled first: a buy value of
  // 2,500,000 against a limit of 50 lakhs (5,000,000) gives 50. Turning the limit into a double
  // before multiplying keeps large limits from overflowing an integer. A limit of 0 gives 0
  // instead of a division by zero.
  r.grossBuyPercent = r.grossBuyLimit != 0 ? r.grossBuyValue / (double(r.grossBuyLimit) * kRupeesPerLakh) * 100.0 : 0;
  r.grossSellPercent =
      r.grossSellLimit != 0 ? r.grossSellValue / (double(r.grossSellLimit) * kRupeesPerLakh) * 100.0 : 0;
  // Under the trader rule a net limit of -1, meaning no limit, gives 0 percent. The absolute value
  // below makes a net sale count like a net purchase: -300,000 against 10 lakhs is 30.
  const bool netLimitCounts = traderRule ? r.netLimit > 0 : r.netLimit != 0;
  r.netValuePercent =
      netLimitCounts && r.netValue != 0 ? std::fabs(r.netValue / (double(r.netLimit) * kRupeesPerLakh)) * 100.0 : 0;
}

template <class Row>
RiskFigures Figures(const Row& r) {
  // The values are matched by position, so their order must follow the declaration of RiskFigures;
  // all are doubles, and a swapped pair would still compile.
  return RiskFigures{r.grossBuyValue,   r.grossSellValue,   r.netValue,       r.profitLoss,
                     r.grossBuyPercent, r.grossSellPercent, r.netValuePercent};
}

}  // namespace

RiskMonitorState& RiskMonitor() { return *RiskTablesStatePointer(); }

void RiskMonitorBox(std::string_view text, std::string_view caption, uint32_t type, bool mainWindowOwner) {
  PendingBox b{mainWindowOwner, std::string(text), std::string(caption), type};
  // Only this thread's depth counts: a hold by the other thread does not delay the box.
  if (t_lockDepth > 0)
    t_pendingBoxes.push_back(std::move(b));
  else
    ShowNow(b);
}
void ResetRiskMonitor() { RiskTablesStatePointer() = MakeRiskTablesState(); }

RiskTablesLock::RiskTablesLock()
    : guard_(RiskMonitor().netPosMutex(), "g_hTradeNetPosMutex",
             [this](const platform::GuardFailure& f) { failure_ = f.text; }) {
  // Counted even when the wait failed, since the destructor counts down in either case. The
  // guard's callback writes into failure_, which is declared before guard_ and so exists first and
  // is destroyed last.
  ++t_lockDepth;
}

RiskTablesLock::~RiskTablesLock() {
  // The mutex is released before any box appears, because a box waits for the user and would
  // otherwise keep the other thread out for that long.
  guard_.Release();
  if (--t_lockDepth > 0) return;
  std::vector<PendingBox> boxes;
  // The waiting boxes move to a local list first, so a lock taken and released while one of them
  // is on screen cannot show them again or change the list being walked.
  boxes.swap(t_pendingBoxes);
  if (!failure_.empty()) boxes.insert(boxes.begin(), PendingBox{true, failure_, "g_hTradeNetPosMutex", 0});
  for (const PendingBox& b : boxes) ShowNow(b);
}

std::string_view RiskLevelName(int32_t level) {
  switch (level) {
    case kLevelBranch: return "Branch";
    case kLevelBranchGroup: return "Br-Gr";
    case kLevelBranchGroupTrader: return "Br-Gr-Tr";
    // placeholder
    default: return "Trader";
  }
}

void SetRiskText(char (&target)[kRiskTextSize], std::string_view text) {
  // One byte is kept for the terminator, so at most 29 bytes are copied: a text of 35 keeps its
  // first 29.
  const size_t n = std::min(text.size(), size_t(kRiskTextSize - 1));
  std::memcpy(target, text.data(), n);
  target[n] = '\0';
}

double TolerableLossRatio(double profitLoss, double tolerableLoss) {
  // The sign of the profit or loss is kept: a loss of -25,000 against a tolerable loss of 100,000
  // gives -25.
  return tolerableLoss != 0 ? profitLoss / tolerableLoss * 100.0 : 0;
}

RiskFigures FiguresOf(const RiskTraderRow& row) { return Figures(row); }
RiskFigures FiguresOf(const RiskBranchGroupRow& row) { return Figures(row); }
RiskFigures FiguresOf(const RiskBranchRow& row) { return Figures(row); }

// ---- Allocators ----

int AllocateRiskMonitorTraders(int32_t rows) {
  RiskMonitorState& s = RiskMonitor();
  // The table never starts below 1000 rows, so a build with 40 traders gets 1000 and the build
  // reallocates only once the limits outgrow that.
  s.tradersAllocated = AllocateRows(s.traders, size_t(std::max(rows, 1000)), "traders",
                                    "Risk Monitor - Trader Memory Allocation Failure");
  return s.tradersAllocated ? 1 : 0;
}

int AllocateTraderRegistry() {
  RiskMonitorState& s = RiskMonitor();
  s.registryAllocated = AllocateRows(s.registry, size_t(kRiskRegistrySize), "registry",
                                     "Risk Monitor - Trader Registry Memory Allocation Failure");
  return s.registryAllocated ? 1 : 0;
}

int AllocateRiskMonitorGroups(int32_t rows) {
  RiskMonitorState& s = RiskMonitor();
  s.groupsAllocated =
      AllocateRows(s.groups, size_t(rows), "groups", "Risk Monitor - Branch-Group Memory Allocation Failure");
  return s.groupsAllocated ? 1 : 0;
}

int AllocateRiskMonitorBranches(int32_t rows) {
  RiskMonitorState& s = RiskMonitor();
  s.branchesAllocated =
      AllocateRows(s.branches, size_t(rows), "branches", "Risk Monitor - Branch Memory Allocation Failure");
  return s.branchesAllocated ? 1 : 0;
}

int AllocateRiskMonitorDisplay(int32_t level) {
  RiskMonitorState& s = RiskMonitor();
  // Both trader levels list one row per trader. The size is taken from the counts of the moment,
  // so the display has to be allocated again after a build that changes them.
  const int32_t rows = level == kLevelBranch ? s.branchCount
                       : level == kLevelBranchGroup ? s.groupCount
                                                    : s.traderCount;
  s.displayAllocated =
      AllocateRows(s.display, size_t(rows), "display", "Risk Monitor - Display Memory Allocation Failure");
  return s.displayAllocated ? 1 : 0;
}

void ClearRiskMonitorTraders() { std::fill(RiskMonitor().traders.begin(), RiskMonitor().traders.end(), RiskTraderRow{}); }

void ClearTraderRegistry() {
  auto& registry = RiskMonitor().registry;
  // Each entry gets its own index as trader id and loses both links, so updates skip the trader
  // until a build sets its trader row and a trade sets its net position row.
  for (size_t i = 0; i < registry.size(); ++i) registry[i] = TraderRegistryEntry{int32_t(i), -1, -1};
}

void ClearRiskMonitorGroups() { std::fill(RiskMonitor().groups.begin(), RiskMonitor().groups.end(), RiskBranchGroupRow{}); }
void ClearRiskMonitorBranches() { std::fill(RiskMonitor().branches.begin(), RiskMonitor().branches.end(), RiskBranchRow{}); }
void ClearRiskMonitorDisplay() { std::fill(RiskMonitor().display.begin(), RiskMonitor().display.end(), RiskDisplayRow{}); }

void FreeRiskMonitorTraders() {
  RiskMonitorState& s = RiskMonitor();
  // Swapping with an empty vector gives the memory back, which clear() need not do. The count goes
  // to 0 as well, so the range checks of the lookups refuse indexes into the freed table.
  std::vector<RiskTraderRow>().swap(s.traders);
  s.tradersAllocated = false;
  s.traderCount = 0;
}

void FreeRiskMonitorTraderRegistry() {
  RiskMonitorState& s = RiskMonitor();
  std::vector<TraderRegistryEntry>().swap(s.registry);
  s.registryAllocated = false;
}

void FreeRiskMonitorGroups() {
  RiskMonitorState& s = RiskMonitor();
  std::vector<RiskBranchGroupRow>().swap(s.groups);
  s.groupsAllocated = false;
  s.groupCount = 0;
}

void FreeRiskMonitorBranches() {
  RiskMonitorState& s = RiskMonitor();
  std::vector<RiskBranchRow>().swap(s.branches);
  s.branchesAllocated = false;
  s.branchCount = 0;
}

void FreeRiskMonitorDisplay() {
  RiskMonitorState& s = RiskMonitor();
  std::vector<RiskDisplayRow>().swap(s.display);
  s.displayAllocated = false;
}

// ---- Comparators ----

int CompareBranchGroupRows(const RiskBranchGroupRow& a, const RiskBranchGroupRow& b) {
  const int c = CompareLocaleText(Key(a.branch, a.group), Key(b.branch, b.group));
  // The result is reduced to -1, 0 or 1, so callers depend only on the sign of the locale
  // comparison.
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int CompareBranchRows(const RiskBranchRow& a, const RiskBranchRow& b) {
  const int c = CompareLocaleText(a.branch, b.branch);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// ---- The build ----

// Groups are found through a map of their keys, never by scanning every
// group for every trader.
int CollectBranchGroups() {
  RiskMonitorState& s = RiskMonitor();
  // Serves only to tell which keys have been seen; the positions stored in it no longer hold after
  // the sort below.
  std::unordered_map<std::string, int32_t> seen;
  s.groupCount = 0;
  for (int32_t i = 0; i < s.traderCount; ++i) {
    const RiskTraderRow& t = s.traders[size_t(i)];
    std::string key = Key(t.branch, t.group);
    if (key.empty() || seen.count(key)) continue;
    // Each trader adds at most one group, so a table with one row per trader is enough. The test
    // stops the write should the table be smaller than that.
    if (s.groupCount >= int32_t(s.groups.size()) || s.groupCount >= s.traderCount) {
      Box("No. of Groups Exceeds Max Possible", "! ERROR !");
      return 0;
    }
    RiskBranchGroupRow& g = s.groups[size_t(s.groupCount)];
    g = RiskBranchGroupRow{};
    // Source and target have the same size, so nothing is cut here and the group's key stays equal
    // to its traders' keys.
    SetRiskText(g.branch, t.branch);
    SetRiskText(g.group, t.group);
    seen.emplace(std::move(key), s.groupCount++);
  }
  // With no usable key a single "Not Assigned" group stands in, so the levels above still have a
  // row to work on.
  if (s.groupCount == 0) {
    RiskBranchGroupRow& g = s.groups[0];
    g = RiskBranchGroupRow{};
    SetRiskText(g.branch, kNotAssigned);
    SetRiskText(g.group, kNotAssigned);
    s.groupCount = 1;
  }
  // The sort moves rows, so trader rows may be linked to groups only after it. Keys that compare
  // equal keep the order in which they were first seen.
  std::stable_sort(s.groups.begin(), s.groups.begin() + s.groupCount,
                   [](const RiskBranchGroupRow& a, const RiskBranchGroupRow& b) { return CompareBranchGroupRows(a, b) < 0; });
  return 1;
}

int CollectBranches() {
  RiskMonitorState& s = RiskMonitor();
  std::unordered_map<std::string, int32_t> seen;
  s.branchCount = 0;
  // Works from the groups, not the traders: North/A, North/B and South/A give the two branches
  // North and South. CollectBranchGroups must therefore have run first.
  for (int32_t i = 0; i < s.groupCount; ++i) {
    const RiskBranchGroupRow& g = s.groups[size_t(i)];
    std::string key = g.branch;
    if (key.empty() || seen.count(key)) continue;
    if (s.branchCount >= int32_t(s.branches.size()) || s.branchCount >= s.groupCount) {
      Box("No. of Branch Exceeds Max Possible", "! ERROR !");
      return 0;
    }
    RiskBranchRow& b = s.branches[size_t(s.branchCount)];
    b = RiskBranchRow{};
    SetRiskText(b.branch, g.branch);
    seen.emplace(std::move(key), s.branchCount++);
  }
  if (s.branchCount == 0) {
    s.branches[0] = RiskBranchRow{};
    SetRiskText(s.branches[0].branch, kNotAssigned);
    s.branchCount = 1;
  }
  std::stable_sort(s.branches.begin(), s.branches.begin() + s.branchCount,
                   [](const RiskBranchRow& a, const RiskBranchRow& b) { return CompareBranchRows(a, b) < 0; });
  return 1;
}

namespace {

template <class From, class Into>
void AddInto(const From& from, Into& into, bool values) {
  // Group and branch limits are 64-bit because sums can outgrow a trader's 32-bit field: three
  // limits of 1,000,000,000 already do. Percentages are not added, since they have to be worked
  // out from the summed values and limits.
  into.grossBuyLimit += int64_t(from.grossBuyLimit);
  into.grossSellLimit += int64_t(from.grossSellLimit);
  into.netLimit += int64_t(from.netLimit);
  into.tolerableLoss += from.tolerableLoss;
  // Limits are added in every case, the money figures only while buildPending is set, which
  // BuildRiskMonitorTables does before it starts on the levels.
  if (!values) return;
  into.grossBuyValue += from.grossBuyValue;
  into.grossSellValue += from.grossSellValue;
  into.netValue += from.netValue;
  into.profitLoss += from.profitLoss;
}

void RollUpTradersIntoGroups() {
  RiskMonitorState& s = RiskMonitor();
  std::unordered_map<std::string, int32_t> groupOfKey;
  // Filled after the sort, so the indexes stored in the trader rows are the final ones.
  for (int32_t g = 0; g < s.groupCount; ++g) groupOfKey.emplace(Key(s.groups[size_t(g)].branch, s.groups[size_t(g)].group), g);
  for (int32_t i = 0; i < s.traderCount; ++i) {
    RiskTraderRow& t = s.traders[size_t(i)];
    const auto found = groupOfKey.find(Key(t.branch, t.group));
    if (found == groupOfKey.end()) continue;
    t.groupRow = found->second;
    // This adds to what the group holds, so the group totals must be 0 beforehand;
    // BuildRiskMonitorLevels clears them for that reason.
    AddInto(t, s.groups[size_t(found->second)], s.buildPending != 0);
  }
}

void RollUpGroupsIntoBranches() {
  RiskMonitorState& s = RiskMonitor();
  std::unordered_map<std::string, int32_t> branchOfKey;
  for (int32_t b = 0; b < s.branchCount; ++b) branchOfKey.emplace(s.branches[size_t(b)].branch, b);
  for (int32_t g = 0; g < s.groupCount; ++g) {
    RiskBranchGroupRow& group = s.groups[size_t(g)];
    const auto found = branchOfKey.find(group.branch);
    if (found == branchOfKey.end()) continue;
    group.branchRow = found->second;
    AddInto(group, s.branches[size_t(found->second)], s.buildPending != 0);
  }
}

}  // namespace

void RollUpRiskMonitorLevels() {
  // Traders come first, because a branch sums the group totals and would miss whatever had not yet
  // reached its groups.
  RollUpTradersIntoGroups();
  RollUpGroupsIntoBranches();
}

// Returns 0 on success, 1 without traders, 2 without groups, 3 without branches, 4 when a
// collector gave up and 5 when memory was refused. RiskBuildResultText turns the failures into
// messages. Each level is sized by the count of the level below it, so the order of the steps is
// fixed.
int BuildRiskMonitorLevels() {
  RiskMonitorState& s = RiskMonitor();
  if (s.traderCount < 1) return 1;
  if (!AllocateRiskMonitorGroups(s.traderCount)) return 5;
  ClearRiskMonitorGroups();
  const int groupsCollected = CollectBranchGroups();
  if (groupsCollected && s.groupCount > 0) {
    if (!AllocateRiskMonitorBranches(s.groupCount)) return 5;
    ClearRiskMonitorBranches();
    const int branchesCollected = CollectBranches();
    if (branchesCollected && s.branchCount > 0) {
      RollUpRiskMonitorLevels();
      return 0;
    }
    FreeRiskMonitorBranches();
    return branchesCollected ? 3 : 4;
  }
  FreeRiskMonitorGroups();
  return groupsCollected ? 2 : 4;
}

std::string_view RiskBuildResultText(int result) {
  switch (result) {
    case 1: return "No TRADERS Found\nPlease open Traders Limits Details window\nClosing Window";
    case 2: return "No BRANCH-GROUP Found";
    case 3: return "No BRANCH Found";
    case 4: return "Exiting Due to Branch/ Group Search Failure";
    default: return "Exiting Due to Memory Allocate Failure";
  }
}

int BuildRiskMonitorTables() {
  RiskMonitorState& s = RiskMonitor();
  RiskMonitorSources& v = s.sources;
  int result = 0;
  {
    // The inner block ends the hold before the result is reported, so neither the success hook nor
    // the failure box below runs under this lock.
    RiskTablesLock lock;
    if (!lock) return 0;
    s.buildPending = 1;
    const int32_t limits = std::max(0, v.limitCount());
    if (!s.tradersAllocated || int32_t(s.traders.size()) < limits) {
      // A larger limits table grows the rows and keeps what the rows hold.
      std::vector<RiskTraderRow> kept;
      kept.swap(s.traders);
      if (!AllocateRiskMonitorTraders(limits)) return 0;
      // Values, percentages and flags of the old rows survive the growth by position; the loop
      // below overwrites only names, ids, limits and links.
      std::copy(kept.begin(), kept.begin() + std::min(kept.size(), s.traders.size()), s.traders.begin());
    }
    // Without a registry the build still goes on, but EntryOf then gives null and single traders
    // cannot be found for updates.
    if (!s.registryAllocated && AllocateTraderRegistry()) ClearTraderRegistry();
    // Ends without a message. The 0 leaves tablesBuilt unset in NoteClientNetPositionTrade, so a
    // later trade tries again.
    if (!v.limitsDownloaded() || !v.detailsWindowExists()) return 0;
    s.traderCount = limits;
    for (int32_t i = 0; i < limits; ++i) {
      RiskTraderRow& t = s.traders[size_t(i)];
      const std::optional<RiskLimitInput> in = v.limitAt(i);
      // An index without a record still gets a row, with id -1, zero limits and "Not Assigned"
      // texts, so row numbers stay parallel to the limits table.
      const RiskLimitInput record = in.value_or(RiskLimitInput{});
      t.traderId = record.traderId;
      SetRiskText(t.group, record.group.empty() ? std::string_view(kNotAssigned) : std::string_view(record.group));
      SetRiskText(t.branch, record.branch.empty() ? std::string_view(kNotAssigned) : std::string_view(record.branch));
      t.limitsChanged = 0;
      // An index from an earlier build may point to another group after the new sort, so it is
      // dropped until the roll-up sets it.
      t.groupRow = -1;
      t.grossBuyLimit = record.grossBuyLimit;
      t.grossSellLimit = record.grossSellLimit;
      t.netLimit = record.netLimit;
      t.tolerableLoss = record.tolerableLoss;
      if (TraderRegistryEntry* e = EntryOf(record.traderId)) {
        e->traderId = record.traderId;
        // Only the trader row is renewed; a net position row noted by an earlier trade stays in
        // the entry.
        e->traderRow = i;
      }
    }
    result = BuildRiskMonitorLevels();
    if (result == 0) s.buildPending = 0;
  }
  if (result == 0) {
    v.buildSucceeded();
    return 1;
  }
  Box(RiskBuildResultText(result));
  return 0;
}

// ---- Updates ----

void UpdateRiskMonitorTrader(int32_t traderId) {
  RiskTablesLock lock;
  if (!lock) return;
  TraderRegistryEntry* e = EntryOf(traderId);
  RiskTraderRow* t = TraderRowOf(e);
  // The net position row is -1 until FollowRiskMonitorTrader has noted one for this trader.
  if (!t || e->netPositionRow < 0) return;
  double buy = 0;
  double sell = 0;
  if (!RiskMonitor().sources.netPositionValues(e->netPositionRow, buy, sell)) return;
  // The differences are taken before the row is overwritten, so group and branch can be adjusted
  // without summing all their traders again. If buy goes from 500,000 to 700,000 and sell stays at
  // 200,000, net goes from 300,000 to 500,000 and each level gains 200,000 in buy and in net.
  const double dBuy = buy - t->grossBuyValue;
  const double dSell = sell - t->grossSellValue;
  const double oldNet = t->netValue;
  t->grossBuyValue = buy;
  t->grossSellValue = sell;
  t->netValue = buy - sell;
  const double dNet = t->netValue - oldNet;
  auto add = [&](auto& row) {
    row.grossBuyValue += dBuy;
    row.grossSellValue += dSell;
    row.netValue += dNet;
  };
  if (RiskBranchGroupRow* g = GroupOf(*t)) {
    add(*g);
    if (RiskBranchRow* b = BranchOf(*g)) add(*b);
  }
}

namespace {

// The trader's row of the trader limits table: the one of the same index as
// its risk monitor row while the table keeps the order it was built in, else
// found by trader id (a later download may list the traders otherwise).
std::optional<RiskLimitInput> LimitsOfTrader(int32_t traderId, int32_t rowHint) {
  const RiskMonitorSources& v = RiskMonitor().sources;
  // The id is compared even when the index exists, because after a reordered download that index
  // can hold another trader.
  if (std::optional<RiskLimitInput> in = v.limitAt(rowHint); in && in->traderId == traderId) return in;
  const int32_t count = v.limitCount();
  for (int32_t i = 0; i < count; ++i)
    if (std::optional<RiskLimitInput> in = v.limitAt(i); in && in->traderId == traderId) return in;
  return std::nullopt;
}

}  // namespace

void ApplyRiskMonitorLimits(int32_t traderId) {
  RiskTablesLock lock;
  if (!lock) return;
  TraderRegistryEntry* e = EntryOf(traderId);
  RiskTraderRow* t = TraderRowOf(e);
  if (!t) return;
  const std::optional<RiskLimitInput> in = LimitsOfTrader(traderId, e->traderRow);
  // A trader missing from the limits table keeps its old limits and its limitsChanged mark, so the
  // next ApplyChangedRiskMonitorLimits tries it again.
  if (!in) return;
  // Widened before subtracting, since the difference of two 32-bit limits may not fit in 32 bits.
  // A limit going from 50 to 80 adds 30 to the group and the branch.
  const int64_t dBuy = int64_t(in->grossBuyLimit) - t->grossBuyLimit;
  const int64_t dSell = int64_t(in->grossSellLimit) - t->grossSellLimit;
  const int64_t dNet = int64_t(in->netLimit) - t->netLimit;
  const double dLoss = in->tolerableLoss - t->tolerableLoss;
  t->grossBuyLimit = in->grossBuyLimit;
  t->grossSellLimit = in->grossSellLimit;
  t->netLimit = in->netLimit;
  t->tolerableLoss = in->tolerableLoss;
  t->limitsChanged = 0;
  auto add = [&](auto& row) {
    row.grossBuyLimit += dBuy;
    row.grossSellLimit += dSell;
    row.netLimit += dNet;
    row.tolerableLoss += dLoss;
  };
  if (RiskBranchGroupRow* g = GroupOf(*t)) {
    add(*g);
    if (RiskBranchRow* b = BranchOf(*g)) add(*b);
  }
}

void ApplyChangedRiskMonitorLimits() {
  // Ids are gathered first and handled after the hold ends, so the trade thread can get in between
  // two traders. Ids are used because each step looks its row up again, even if a build has
  // renewed the rows meanwhile.
  std::vector<int32_t> changed;
  {
    RiskTablesLock lock;
    const RiskMonitorState& s = RiskMonitor();
    for (int32_t i = 0; i < s.traderCount && size_t(i) < s.traders.size(); ++i)
      if (s.traders[size_t(i)].limitsChanged) changed.push_back(s.traders[size_t(i)].traderId);
  }
  for (int32_t trader : changed) {
    ApplyRiskMonitorLimits(trader);
    // Has to follow the new limits, as the percentages divide by them.
    RecalculateRiskMonitorPercentages(trader);
  }
}

void RecalculateRiskMonitorPercentages(int32_t traderId) {
  RiskTablesLock lock;
  if (!lock) return;
  RiskTraderRow* t = TraderRowOf(EntryOf(traderId));
  if (!t) return;
  // One trader's change alters the totals above it, so its group and branch are worked out again
  // too, with the rule that accepts any net limit but 0.
  Percentages(*t, true);
  if (RiskBranchGroupRow* g = GroupOf(*t)) {
    Percentages(*g, false);
    if (RiskBranchRow* b = BranchOf(*g)) Percentages(*b, false);
  }
}

std::optional<int32_t> TraderIdOfClient(std::string_view clientId) {
  // "Trd Id-1234" gives 1234, and spaces after the dash are skipped. Reading stops at the first
  // character that is not a digit, so "Trd Id-12A" gives 12.
  const size_t dash = clientId.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  int64_t id = 0;
  size_t i = dash + 1;
  while (i < clientId.size() && clientId[i] == ' ') ++i;
  const size_t first = i;
  for (; i < clientId.size() && clientId[i] >= '0' && clientId[i] <= '9'; ++i) {
    id = id * 10 + (clientId[i] - '0');
    // Tested after each digit, so a long run of digits ends here before it can overflow: 100000 is
    // refused at its sixth digit.
    if (id >= kRiskRegistrySize) return std::nullopt;
  }
  if (i == first) return std::nullopt;
  return int32_t(id);
}

void FollowRiskMonitorTrader(int32_t traderId, int32_t row) {
  {
    RiskTablesLock lock;
    if (!lock) return;
    TraderRegistryEntry* e = EntryOf(traderId);
    if (!e) return;
    e->traderId = traderId;
    // Noted even for a trader without a risk row. The update then does nothing, but the link is
    // ready once a build gives the trader a row.
    e->netPositionRow = row;
  }
  // Values first, then percentages, which are computed from them. Each call takes its own hold of
  // the lock.
  UpdateRiskMonitorTrader(traderId);
  RecalculateRiskMonitorPercentages(traderId);
}

void NoteClientNetPositionTrade(int32_t row, std::string_view clientId) {
  RiskMonitorState& s = RiskMonitor();
  if (!s.sources.isAdminTerminal()) return;
  if (!s.tablesBuilt) {
    // A failed build stores 0, so the next trade on an administrator terminal builds again; after
    // a success, trades go straight to their trader's rows.
    s.tablesBuilt = BuildRiskMonitorTables();
    return;
  }
  if (const std::optional<int32_t> trader = TraderIdOfClient(clientId)) FollowRiskMonitorTrader(*trader, row);
}
