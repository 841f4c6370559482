#include "workstation/trades/whfi/whfi_store.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "protocol/wh_fi.h"

namespace {

template <size_t N>
void SetText(char (&field)[N], std::string_view text) {
  const size_t n = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), n);
  std::memset(field + n, 0, N - n);
}

// Both stores by 200 records, keeping their records; on failure neither grows.
WhStoreFailure Grow(WhFiStore& s) {
  const size_t before = s.trades.size();
  const size_t size = before + size_t(kWhStoreStep);
  if (size > s.limitRecords) return WhStoreFailure::kWhTrade;
  try {
    s.trades.resize(size, WhTradeRecord{});
  } catch (const std::bad_alloc&) {
    return WhStoreFailure::kWhTrade;
  }
  try {
    s.kept.resize(size, WhTradeRecord{});
  } catch (const std::bad_alloc&) {
    s.trades.resize(before);
    return WhStoreFailure::kTmpWhTrade;
  }
  return WhStoreFailure::kNone;
}

}  // namespace

bool AllocWhTrades(WhFiStore& s, WhStoreFailure* failed) {
  s.trades.clear();
  s.kept.clear();
  s.rows.clear();
  s.count = 0;
  const WhStoreFailure failure = Grow(s);
  if (failed) *failed = failure;
  return failure == WhStoreFailure::kNone;
}

int32_t TakeWhTradePage(WhFiStore& s, std::span<const std::byte> page,
                        const std::function<std::optional<std::string>(int32_t)>& findScripId,
                        const std::function<void(int32_t)>& unknownScrip,
                        const std::function<void(WhStoreFailure)>& growthFailed) {
  constexpr size_t kHead = offsetof(protocol::WhTradeDownloadRecord, entries);
  if (page.size() < kHead) return 0;
  int32_t stated = 0;
  std::memcpy(&stated, page.data() + 4, sizeof stated);
  const size_t fit = (page.size() - kHead) / sizeof(protocol::WhTradeEntry);
  const size_t n = std::min({size_t(std::max(stated, 0)), size_t(protocol::kWhTradePageEntries), fit});
  int32_t kept = 0;
  for (size_t i = 0; i < n; ++i) {
    protocol::WhTradeEntry e;
    std::memcpy(&e, page.data() + kHead + i * sizeof e, sizeof e);
    const std::optional<std::string> scripId = findScripId(e.scripCode);
    if (!scripId) {
      if (unknownScrip) unknownScrip(e.scripCode);
      continue;
    }
    if (size_t(s.count) >= s.trades.size()) {
      if (const WhStoreFailure failure = Grow(s); failure != WhStoreFailure::kNone) {
        if (growthFailed) growthFailed(failure);
        continue;
      }
    }
    WhTradeRecord& r = s.trades[size_t(s.count)];
    r = WhTradeRecord{};
    r.scripCode = e.scripCode;
    r.tradeNumber = e.tradeNumber;
    r.quantity = e.quantity;
    r.rate = e.rate;
    r.orderNumber = e.orderNumber;
    r.year = e.year;
    r.month = e.month;
    r.day = e.day;
    r.flag = e.flag;
    SetText(r.clientId, std::string_view(e.clientId, strnlen(e.clientId, sizeof e.clientId)));
    SetText(r.scripId, *scripId);
    r.orderKind = e.orderKind;
    r.side = e.side;
    r.displayStatus = kWhDownloaded;
    ++s.count;
    ++kept;
  }
  return kept;
}

bool BuildWhRows(WhFiStore& s) {
  size_t runs = 0;
  for (int32_t i = 0; i < s.count; ++i)
    if (i == 0 || s.trades[size_t(i)].scripCode != s.trades[size_t(i - 1)].scripCode) ++runs;
  std::vector<CumWhTradeRow> rows;
  try {
    rows.reserve(runs + 1);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int32_t i = 0; i < s.count; ++i) {
    const WhTradeRecord& t = s.trades[size_t(i)];
    if (rows.empty() || rows.back().scripCode != t.scripCode) {
      CumWhTradeRow row;
      row.scripCode = t.scripCode;
      row.firstTrade = i;
      rows.push_back(row);
    }
    CumWhTradeRow& row = rows.back();
    ++row.tradeCount;
    const double value = double(t.quantity) * (double(t.rate) / 100.0);
    if (t.side == 'B') {
      row.buyQuantity += uint32_t(t.quantity);
      row.buyValue += value;
    } else if (t.side == 'S') {
      row.sellQuantity += uint32_t(t.quantity);
      row.sellValue += value;
    }
  }
  s.rows = std::move(rows);
  std::copy(s.trades.begin(), s.trades.end(), s.kept.begin());
  return true;
}

int32_t WhRowOfTrade(const WhFiStore& s, int32_t index) {
  for (size_t r = 0; r < s.rows.size(); ++r)
    if (index >= s.rows[r].firstTrade && index < s.rows[r].firstTrade + s.rows[r].tradeCount) return int32_t(r);
  return -1;
}

bool RowAllFi(const WhFiStore& s, size_t row) {
  const CumWhTradeRow& r = s.rows[row];
  for (int32_t i = r.firstTrade; i < r.firstTrade + r.tradeCount; ++i)
    if (s.trades[size_t(i)].flag == 'N') return false;
  return true;
}

bool WhTradeChanged(const WhFiStore& s, int32_t i) { return s.trades[size_t(i)].flag != s.kept[size_t(i)].flag; }

uint16_t WhDisplayStatus(const WhFiStore& s, int32_t i) {
  if (WhTradeChanged(s, i)) return kWhChanged;
  return s.trades[size_t(i)].convertedMark == kWhConverted ? kWhConverted : kWhDownloaded;
}

void ToggleWhRow(WhFiStore& s, size_t row) {
  const char flag = RowAllFi(s, row) ? 'N' : 'Y';
  const CumWhTradeRow& r = s.rows[row];
  for (int32_t i = r.firstTrade; i < r.firstTrade + r.tradeCount; ++i) {
    s.trades[size_t(i)].flag = flag;
    s.trades[size_t(i)].displayStatus = WhDisplayStatus(s, i);
  }
}

void ToggleWhTrade(WhFiStore& s, int32_t i) {
  WhTradeRecord& t = s.trades[size_t(i)];
  t.flag = t.flag == 'Y' ? 'N' : 'Y';
  t.displayStatus = WhDisplayStatus(s, i);
}

std::optional<WhTotals> WhRowTotals(const WhFiStore& s, size_t row) {
  WhTotals totals;
  const CumWhTradeRow& r = s.rows[row];
  for (int32_t i = r.firstTrade; i < r.firstTrade + r.tradeCount; ++i) {
    const WhTradeRecord& t = s.trades[size_t(i)];
    const double value = double(t.quantity) * (double(t.rate) / 100.0);
    if (t.flag == 'N') {
      totals.whQuantity += t.quantity;
      totals.whValue += value;
    } else if (t.flag == 'Y') {
      totals.fiQuantity += t.quantity;
      totals.fiValue += value;
    } else {
      return std::nullopt;
    }
  }
  return totals;
}

int32_t CountChangedWhTrades(const WhFiStore& s, int32_t first, int32_t end) {
  int32_t n = 0;
  for (int32_t i = std::max(first, 0); i < std::min(end, s.count); ++i) n += WhTradeChanged(s, i) ? 1 : 0;
  return n;
}

int32_t NextChangedWhTrade(const WhFiStore& s, int32_t from, int32_t end) {
  for (int32_t i = std::max(from, 0); i < std::min(end, s.count); ++i)
    if (WhTradeChanged(s, i)) return i;
  return -1;
}

void ApplyWhFiReply(WhFiStore& s, int32_t i, int16_t status, std::string_view message) {
  if (i < 0 || i >= s.count) return;
  WhTradeRecord& t = s.trades[size_t(i)];
  SetText(t.hostMessage, message);
  if (status != 0) return;
  t.displayStatus = kWhConverted;
  t.convertedMark = kWhConverted;
  s.kept[size_t(i)] = t;
}
