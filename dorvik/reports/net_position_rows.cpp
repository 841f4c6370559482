// The net position report's loading, its selection lists and its rows.
#include <algorithm>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "dorvik/framework/report_rules.h"
#include "dorvik/reports/net_position_report.h"
#include "dorvik/reports/net_position_texts.h"
#include "dorvik/reports/trades_texts.h"
#include "platform/window/message_box.h"

namespace dorvik {
namespace {

using platform::MB_ICONSTOP;

unsigned char Fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c; }

std::string Folded(const std::string& text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(Fold(static_cast<unsigned char>(c)));
  return out;
}

// Letters A to Z folded to lower case, then bytes as unsigned values.
bool LessIgnoringCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return Fold(static_cast<unsigned char>(x)) < Fold(static_cast<unsigned char>(y));
  });
}

// Adds `id` unless the list holds it, letter case ignored: one hash look-up
// a trade, never a search of the list.
void AddDistinct(std::vector<std::string>& list, std::unordered_set<std::string>& seen, const std::string& id) {
  if (seen.insert(Folded(id)).second) list.push_back(id);
}

}  // namespace

bool IsCountedTrade(const Trade& trade) { return !IsOddLotKind(trade.orderType); }

int CompareTradesByClient(const Trade& a, const Trade& b) {
  if (LessIgnoringCase(a.clientId, b.clientId)) return -1;
  return LessIgnoringCase(b.clientId, a.clientId) ? 1 : 0;
}

int CompareTradesByScrip(const Trade& a, const Trade& b) { return a.scripId.compare(b.scripId) < 0 ? -1 : a.scripId == b.scripId ? 0 : 1; }

const PositionReportKind& NetPositionKind() {
  static const PositionReportKind kind{false, kPrintingNetPosition, "hClientsInScrip Data : Memory Allocation Failure",
                                       kScNetPosMemory};
  return kind;
}

const PositionReportKind& SlbPositionKind() {
  static const PositionReportKind kind{true, kPrintingPosition, "hClientsInScripRET Data : Memory Allocation Failure",
                                       "SCNetPosRET Data : Memory Allocation Failure"};
  return kind;
}

int CompareLendingTradesByClient(const Trade& a, const Trade& b) { return CompareTradesByClient(a, b); }

void FillSelectionLists(const std::vector<Trade>& trades, std::vector<std::string>* clients,
                        std::vector<std::string>* scrips) {
  std::unordered_set<std::string> seenClients, seenScrips;
  for (const Trade& t : trades) {
    if (!IsCountedTrade(t)) continue;
    AddDistinct(*clients, seenClients, t.clientId);
    AddDistinct(*scrips, seenScrips, t.scripId);
  }
  // As the sorted lists show them.
  std::stable_sort(clients->begin(), clients->end(), LessIgnoringCase);
  std::stable_sort(scrips->begin(), scrips->end(), LessIgnoringCase);
}

void SortTradesByClient(std::vector<const Trade*>& work) {
  // The distinct ids are found through a hash map and sorted once; the
  // trades then go to their id's place in file order (a counting sort): as
  // a stable sort of the trades, without comparing ids per trade. Ids equal
  // but for letter case are ordered by their bytes, so each exact id forms
  // one run, one row.
  std::unordered_map<std::string_view, uint32_t> indexOf;
  std::vector<std::string_view> ids;
  std::vector<uint32_t> idOf(work.size());
  for (size_t i = 0; i < work.size(); ++i) {
    const auto [at, added] = indexOf.try_emplace(work[i]->clientId, static_cast<uint32_t>(ids.size()));
    if (added) ids.push_back(work[i]->clientId);
    idOf[i] = at->second;
  }
  std::vector<uint32_t> order(ids.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&ids](uint32_t a, uint32_t b) {
    const std::string_view x = ids[a], y = ids[b];
    const auto folded = [](char c) { return Fold(static_cast<unsigned char>(c)); };
    for (size_t i = 0; i < x.size() && i < y.size(); ++i)
      if (folded(x[i]) != folded(y[i])) return folded(x[i]) < folded(y[i]);
    if (x.size() != y.size()) return x.size() < y.size();
    return x < y;
  });
  std::vector<size_t> start(ids.size() + 1, 0);
  std::vector<uint32_t> rank(ids.size());
  for (uint32_t r = 0; r < order.size(); ++r) rank[order[r]] = r;
  for (uint32_t id : idOf) ++start[rank[id] + 1];
  for (size_t r = 1; r < start.size(); ++r) start[r] += start[r - 1];
  std::vector<const Trade*> sorted(work.size());
  for (size_t i = 0; i < work.size(); ++i) sorted[start[rank[idOf[i]]]++] = work[i];
  work.swap(sorted);
}

bool LoadNetPositionFile(const std::filesystem::path& path, bool lendingFile, const PositionReportKind& kind,
                         ReportUi& ui, LoadedTradeFile* file) {
  auto fail = [&](const char* text, const char* caption, bool reply, bool owned = true) {
    ui.Box(text, caption, MB_ICONSTOP, owned);
    if (reply) ui.Reply(text);
    return false;
  };
  InputFile input;
  if (!ReadInputFile(path, &input)) return fail(kErrorLoadingTradeFile, kPrintingNetPosition, true);
  if (input.size < sizeof(protocol::ExportFileHeader)) return fail(kFreadFailed, kPrintingNetPosition, false);
  const char type = static_cast<char>(input.header.fileType);
  if (type != 'N' && type != 'V' && type != 'B') return fail(kNpErrorInInputFile, kPrintingNetPosition, true);
  if (input.header.fileKind != 'T') return fail(kNotAValidFile, kNetpositionPrinting, true);
  // The lending-scheme position report reads 'N' and 'V' as 144-byte records
  // and has no form for 'B'.
  if (kind.slb && type == 'B') return fail(kSlbNoTypeB, kPrintingNetPosition, true);
  const int recordSize = kind.slb || type == 'V' ? 144 : type == 'N' ? 132 : 142;
  uint64_t count = 0;
  if (CountRecords(input.size, recordSize, &count) == CountResult::kSizeError)
    return fail(kErrorCalculatingRecords, kPrintingNetPosition, false);
  if (count == 0) return fail(kTradeFileBlank, kPrintingNetPosition, true);
  LoadedTradeFile loaded;
  loaded.path = path;
  loaded.lendingFile = lendingFile;
  loaded.header = input.header;
  // A record that cannot be read ends the load: a part of the file never
  // prints as the file.
  bool unread = false;
  if (!LoadRecordBlock(
          path, recordSize, count,
          [&](const std::vector<uint8_t>& record) { return DecodeTrade(record, recordSize, kind.slb); },
          [&] { unread = true; }, loaded.trades))
    return fail(kTradesMemory, "Error", false, false);
  if (unread) return fail(kFreadFailed, kPrintingNetPosition, false);
  FillSelectionLists(loaded.trades, &loaded.clients, &loaded.scrips);
  *file = std::move(loaded);
  return true;
}

std::vector<const Trade*> PositionWorkList(const LoadedTradeFile& file, PositionView view, const std::string& chosen) {
  std::vector<const Trade*> work;
  work.reserve(file.trades.size());
  for (const Trade& t : file.trades) {
    if (view == PositionView::kClientScrip && !(IsCountedTrade(t) && t.clientId == chosen)) continue;
    if (view == PositionView::kScripClient && !(IsCountedTrade(t) && t.scripId == chosen)) continue;
    work.push_back(&t);
  }
  const bool byClient = view == PositionView::kClient || view == PositionView::kScripClient;
  if (byClient)
    SortTradesByClient(work);
  else
    std::stable_sort(work.begin(), work.end(),
                     [](const Trade* a, const Trade* b) { return CompareTradesByScrip(*a, *b) < 0; });
  return work;
}

std::vector<PositionRow> BuildPositionRows(const std::vector<const Trade*>& work, PositionView view, char fileType) {
  const bool byClient = view == PositionView::kClient || view == PositionView::kScripClient;
  const bool lending = fileType == 'B';
  const double unit = lending ? 10000.0 : 100.0;
  std::vector<PositionRow> rows;
  for (const Trade* t : work) {
    if (!IsCountedTrade(*t)) continue;  // never ends, splits or joins a row
    const std::string& key = byClient ? t->clientId : t->scripId;
    if (rows.empty() || rows.back().key != key) rows.push_back(PositionRow{key});
    PositionRow& row = rows.back();
    const double value = t->quantity * (t->rate / unit);
    const bool first = lending ? (t->side == 'S' || t->side == 'T') : t->side == 'B';
    const bool second = lending ? (t->side == 'M' || t->side == 'V') : t->side == 'S';
    if (first) row.buyValue += value, row.buyQuantity += t->quantity;
    else if (second) row.sellValue += value, row.sellQuantity += t->quantity;
  }
  return rows;
}

std::string AverageRateText(double value, int64_t quantity) {
  const int64_t h = quantity > 0 ? RoundAmount(value / static_cast<double>(quantity) * 100) : 0;
  return FormatRow("%11I64d.%02ld", {h / 100, h % 100});
}

}  // namespace dorvik
