// The MUNTO net position report's loading, its distinct scrip and lending
// day pairs, and its rows.
#include <algorithm>
#include <unordered_set>

#include "dorvik/reports/munto_net_position_report.h"
#include "dorvik/reports/lending_sides.h"
#include "dorvik/reports/munto_net_position_texts.h"
#include "dorvik/reports/net_position_texts.h"
#include "dorvik/reports/trades_texts.h"
#include "platform/window/message_box.h"

namespace dorvik {
namespace {

// Loads a lending trade file and reduces its trades to lend and borrow rows.
// LoadMuntoNetPositionFile checks and decodes the file and counts its distinct ScripDayKey values;
// LendingPositionWorkList then selects and sorts the trades of a view, and BuildLendBorrowRows
// sums neighbouring trades with the same key. The last step compares only with the row before, so
// it needs a list sorted for the same view. The list holds pointers into the loaded file's trades,
// which must stay unchanged while it is in use.
uint64_t ScripDayKey(const Trade& t) {
  // Code 5 with 3 days becomes 5 x 256 + 3 = 1283. The unsigned casts keep a negative value from
  // spreading its sign bits: days of -1 fill only the low eight bits and leave the code above them
  // intact.
  return (static_cast<uint64_t>(static_cast<uint32_t>(t.scripCode)) << 8) | static_cast<uint8_t>(t.lendingDays);
}

}  // namespace

MuntoLoadEnd LoadMuntoNetPositionFile(const std::filesystem::path& path, bool lendingFile, ReportUi& ui,
                                      LoadedLendingTradeFile* file) {
  auto fail = [&](MuntoLoadEnd end, const char* text) {
    ui.Reply(text);
    return end;
  };
  InputFile input;
  if (!ReadInputFile(path, &input)) {
    // A path that does not exist counts as not opened; a file that is there but could not be read
    // is a failure, with a box as well as the Reply.
    if (!std::filesystem::exists(path)) return fail(MuntoLoadEnd::kNotOpened, kErrorLoadingTradeFile);
    ui.Box(kErrorCalculatingRecords, kPrintingNetPosition, platform::MB_ICONSTOP, true);
    return fail(MuntoLoadEnd::kFailed, kErrorCalculatingRecords);
  }
  // The size is tested before the type, since a shorter file has no complete header to take it
  // from.
  if (input.size < sizeof(protocol::ExportFileHeader)) return fail(MuntoLoadEnd::kRefused, kMuntoFileCannotBeRead);
  const char type = static_cast<char>(input.header.fileType);
  if (type != 'C' && type != 'B') return fail(MuntoLoadEnd::kRefused, kErrorInInputFile);
  uint64_t count = 0;
  if (CountRecords(input.size, kMuntoTradeRecordSize, &count) == CountResult::kSizeError)
    return fail(MuntoLoadEnd::kFailed, kErrorCalculatingRecords);
  if (count == 0) return fail(MuntoLoadEnd::kRefused, kTradeFileBlank);
  // Filled apart and moved into the caller's file at the very end, so a failed load leaves the
  // file loaded before as it was.
  LoadedLendingTradeFile loaded;
  loaded.path = path;
  loaded.lendingFile = lendingFile;
  loaded.header = input.header;
  // A record that cannot be read ends the load: a part of the file never
  // prints as the file.
  bool unread = false;
  if (!LoadRecordBlock(
          path, kMuntoTradeRecordSize, count,
          [](const std::vector<uint8_t>& record) { return DecodeTrade(record, kMuntoTradeRecordSize, false); },
          [&] { unread = true; }, loaded.trades))
    return fail(MuntoLoadEnd::kFailed, kTradesMemory);
  if (unread) return fail(MuntoLoadEnd::kRefused, kMuntoFileCannotBeRead);
  // One hash look-up a record, never a search of the earlier records.
  std::unordered_set<uint64_t> pairs;
  for (const Trade& t : loaded.trades) pairs.insert(ScripDayKey(t));
  loaded.distinctScripDays = pairs.size();
  FillSelectionLists(loaded.trades, &loaded.clients, &loaded.scrips);
  *file = std::move(loaded);
  return MuntoLoadEnd::kLoaded;
}

std::vector<const Trade*> LendingPositionWorkList(const LoadedLendingTradeFile& file, PositionView view,
                                                  const std::string& chosen) {
  std::vector<const Trade*> work;
  work.reserve(file.trades.size());
  for (const Trade& t : file.trades) {
    if (!IsCountedTrade(t)) continue;  // never ends, splits or joins a row
    if (view == PositionView::kClientScrip && t.clientId != chosen) continue;
    if (view == PositionView::kScripClient && t.scripId != chosen) continue;
    work.push_back(&t);
  }
  // The scrip-client view is sorted by client too: its trades already share the one chosen scrip,
  // and its rows are clients.
  if (view == PositionView::kClient || view == PositionView::kScripClient) {
    SortTradesByClient(work);
  } else {
    // Days decide only between trades of equal scrip. The stable sort keeps file order among
    // trades equal in both.
    std::stable_sort(work.begin(), work.end(), [](const Trade* a, const Trade* b) {
      const int c = CompareTradesByScrip(*a, *b);
      return c != 0 ? c < 0 : a->lendingDays < b->lendingDays;
    });
  }
  return work;
}

std::vector<LendBorrowPosition> BuildLendBorrowRows(const std::vector<const Trade*>& work, PositionView view) {
  const bool byClient = view == PositionView::kClient || view == PositionView::kScripClient;
  std::vector<LendBorrowPosition> rows;
  for (const Trade* t : work) {
    const std::string& key = byClient ? t->clientId : t->scripId;
    // The empty test must come first, as back() needs a row. For the client views a change of days
    // does not start a new row.
    if (rows.empty() || rows.back().key != key || (!byClient && rows.back().lendingDays != t->lendingDays))
      rows.push_back(LendBorrowPosition{key, t->lendingDays});
    LendBorrowPosition& row = rows.back();
    // Rates are whole ten-thousandths of a rupee: 1255000 is 125.50, and 10 of them add 1255.00.
    const double value = t->quantity * (t->rate / 10000.0);
    // A trade that is neither lend nor borrow adds nothing, yet it may already have opened a row
    // above.
    if (IsLend(t->side)) row.lendValue += value, row.lendQuantity += t->quantity;
    else if (IsBorrow(t->side)) row.borrowValue += value, row.borrowQuantity += t->quantity;
  }
  return rows;
}

}  // namespace dorvik
