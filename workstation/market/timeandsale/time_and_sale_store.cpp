/*
 * Keeps the last 100 trades of up to eight watched scrips in memory and their codes in a file. A
 * market-data update enters through RecordTimeAndSaleTrade, which builds a quote from the shared
 * tables and the clock and passes it to CaptureTimeAndSaleTrade; that finds the scrip's slot and
 * writes the next ring entry. Readers get the ring back newest first from WalkTimeAndSaleRing.
 * Used slots stand at the front without gaps, and the functions that search, add and delete rely
 * on this. The store and the current slot are shared by the whole process, and allocating or
 * freeing the store also sets the current slot to -1.
 */
#include "workstation/market/timeandsale/time_and_sale_store.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>

#include "platform/window/message_box.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/shell/ui/ui_state.h"

namespace {

// The modulo keeps values from 0 up to two digits, which with the terminator fill the three bytes:
// 7 becomes "07".
void Digits(char (&out)[3], int value) { std::snprintf(out, sizeof out, "%02d", value % 100); }

// A spread contract stores its rate as received, so -1 may be a real value there and the quantity
// alone decides. For an ordinary scrip a rate of -1 may also mean a trade without a price, so both
// fields must be -1.
bool NeverWritten(const TimeAndSaleTrade& t, bool spread) {
  return spread ? t.Quantity == -1 : (t.Quantity == -1 && t.Rate == -1);
}

}  // namespace

std::unique_ptr<TimeAndSaleStore>& TimeAndSaleData() {
  static std::unique_ptr<TimeAndSaleStore> store;
  return store;
}

// -1 means that no scrip is shown; otherwise it is an index into the store's slots.
int32_t& TimeAndSaleCurrentSlot() {
  static int32_t slot = -1;
  return slot;
}

void EmptyTimeAndSaleSlot(TimeAndSaleSlot& slot) { slot = TimeAndSaleSlot{}; }

void InitTimeAndSaleSlots(TimeAndSaleStore& store) {
  for (TimeAndSaleSlot& slot : store.slots) EmptyTimeAndSaleSlot(slot);
}

// A store that already exists is replaced, and its trades are lost.
int AllocateTimeAndSaleData() {
  std::unique_ptr<TimeAndSaleStore>& store = TimeAndSaleData();
  store.reset(new (std::nothrow) TimeAndSaleStore);
  if (!store) {
    platform::MessageBox(0, "TNS Data : Memory Allocation Failure", "Error", platform::MB_OK | platform::MB_ICONERROR);
    return 0;
  }
  InitTimeAndSaleSlots(*store);
  TimeAndSaleCurrentSlot() = -1;
  return 1;
}

void FreeTimeAndSaleData() {
  TimeAndSaleData().reset();
  // The slot number would otherwise outlive the store it points into.
  TimeAndSaleCurrentSlot() = -1;
}

// A trade is recognised by a changed trade count, so updates that leave the count alone add
// nothing.
void CaptureTimeAndSaleTrade(TimeAndSaleStore& store, int32_t currentSlot, int32_t scripCode,
                             const TimeAndSaleQuote& quote) {
  int found = -1;
  for (int i = 0; i < kTimeAndSaleWatched; ++i) {
    // Slots are filled without gaps, so the first empty one ends the search.
    if (store.slots[static_cast<size_t>(i)].ScripCode == -1) return;
    if (store.slots[static_cast<size_t>(i)].ScripCode == scripCode) {
      found = i;
      break;
    }
  }
  if (found < 0) return;
  TimeAndSaleSlot& slot = store.slots[static_cast<size_t>(found)];
  if (slot.TradeCount == quote.numberOfTrades) return;
  // The first trade goes from -1 to entry 0, and after entry 99 the ring starts again at 0,
  // overwriting the oldest trade.
  slot.LastTrade = slot.LastTrade < 0 || slot.LastTrade >= kTimeAndSaleRing - 1 ? 0 : slot.LastTrade + 1;
  TimeAndSaleTrade& t = slot.Trades[static_cast<size_t>(slot.LastTrade)];
  t.Quantity = quote.lastTradedQty;
  Digits(t.Hour, quote.hour);
  Digits(t.Minute, quote.minute);
  Digits(t.Second, quote.second);
  t.Rate = quote.lastTradedPrice;
  t.PreviousRate = quote.prevLastTradedPrice;
  // Prices below 1 mean no price for an ordinary scrip and become -1, which the window shows as an
  // empty cell. Spread contracts keep zero and negative values.
  if (!quote.spread) {
    if (t.Rate < 1) t.Rate = -1;
    if (t.PreviousRate < 1) t.PreviousRate = -1;
  }
  slot.TradeCount = quote.numberOfTrades;
  // Other slots need no count, because their list is filled from the whole ring when they become
  // current.
  if (found == currentSlot) ++slot.NewTrades;
}

void RecordTimeAndSaleTrade(int32_t scripIndex, int32_t scripCode) {
  TimeAndSaleStore* store = TimeAndSaleData().get();
  if (!store) return;  // freed at exit, or never allocated
  MarketDataTablesState& tables = MarketDataTables();
  const auto touchline = tables.Touchline();
  const auto detail = tables.ScripDetail();
  const auto& master = ScripMaster().scripMaster;
  // The index has to fit both tables, since the price comes from one and the trade count from the
  // other.
  if (scripIndex < 0 || static_cast<size_t>(scripIndex) >= touchline.size() ||
      static_cast<size_t>(scripIndex) >= detail.size())
    return;
  const TouchlineRecord& tl = touchline[static_cast<size_t>(scripIndex)];
  TimeAndSaleQuote quote;
  quote.numberOfTrades = detail[static_cast<size_t>(scripIndex)].NumberOfTrades;
  quote.lastTradedQty = tl.LastTradedQty;
  quote.lastTradedPrice = tl.LastTradedPrice;
  quote.prevLastTradedPrice = tl.PrevLastTradedPrice;
  // An index beyond the master counts as an ordinary scrip.
  quote.spread = static_cast<size_t>(scripIndex) < master.size() && master[static_cast<size_t>(scripIndex)].SpreadFlag == 1;
  const ClockTime clock = WorkstationUi().clock;
  quote.hour = clock.hours;
  quote.minute = clock.minutes;
  quote.second = clock.seconds;
  CaptureTimeAndSaleTrade(*store, TimeAndSaleCurrentSlot(), scripCode, quote);
}

std::vector<int> WalkTimeAndSaleRing(const TimeAndSaleSlot& slot, bool spread, int limit) {
  std::vector<int> out;
  if (slot.LastTrade < 0 || slot.LastTrade >= kTimeAndSaleRing) return out;
  int index = slot.LastTrade;
  // The count ends the walk after one full round, as a full ring has no unwritten entry to stop
  // at.
  for (int n = 0; n < kTimeAndSaleRing && n < limit; ++n) {
    if (NeverWritten(slot.Trades[static_cast<size_t>(index)], spread)) break;
    out.push_back(index);
    index = index == 0 ? kTimeAndSaleRing - 1 : index - 1;
  }
  return out;
}

int WatchedTimeAndSaleSlots(const TimeAndSaleStore& store) {
  int n = 0;
  while (n < kTimeAndSaleWatched && store.slots[static_cast<size_t>(n)].ScripCode != -1) ++n;
  return n;
}

int FindTimeAndSaleSlot(const TimeAndSaleStore& store, int32_t scripCode) {
  for (int i = 0; i < kTimeAndSaleWatched; ++i)
    if (store.slots[static_cast<size_t>(i)].ScripCode == scripCode) return i;
  return -1;
}

int AddTimeAndSaleScrip(TimeAndSaleStore& store, int32_t scripCode) {
  if (FindTimeAndSaleSlot(store, scripCode) >= 0) return -1;
  const int slot = WatchedTimeAndSaleSlots(store);
  if (slot >= kTimeAndSaleWatched) return -1;
  // The slot is emptied first so that the new scrip starts with no trades and a trade count of -1.
  EmptyTimeAndSaleSlot(store.slots[static_cast<size_t>(slot)]);
  store.slots[static_cast<size_t>(slot)].ScripCode = scripCode;
  return slot;
}

void DeleteTimeAndSaleSlot(TimeAndSaleStore& store, int slot) {
  if (slot < 0 || slot >= kTimeAndSaleWatched) return;
  // The spare slot 8 stays empty, so the last move empties the last used slot.
  for (int i = slot; i < kTimeAndSaleWatched; ++i)
    store.slots[static_cast<size_t>(i)] = store.slots[static_cast<size_t>(i + 1)];
  // The spare must be empty for the next delete too, as its content is copied into slot 7.
  EmptyTimeAndSaleSlot(store.slots[kTimeAndSaleSlots - 1]);
}

std::vector<int32_t> ReadTimeAndSaleScripFile(const std::filesystem::path& path) {
  std::vector<int32_t> codes;
  std::ifstream in(path, std::ios::binary);
  if (!in) return codes;
  unsigned char bytes[4];
  // The size is tested before the read, so a ninth code is not even read. A read of fewer than
  // four bytes fails and drops the torn code.
  while (codes.size() < static_cast<size_t>(kTimeAndSaleWatched) && in.read(reinterpret_cast<char*>(bytes), 4)) {
    // Building the code from single bytes makes it independent of the machine's byte order: 84 A1
    // 07 00 in hexadecimal gives 500100.
    codes.push_back(static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                                         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24));
  }
  return codes;
}

// An existing file is truncated on opening, so the file holds just the codes of this call, at most
// eight.
bool WriteTimeAndSaleScripFile(const std::filesystem::path& path, const TimeAndSaleStore& store, int count) {
  FILE* file = std::fopen(path.string().c_str(), "w+b");
  if (!file) return false;
  bool ok = true;
  for (int i = 0; i < count && i < kTimeAndSaleWatched; ++i) {
    const uint32_t code = static_cast<uint32_t>(store.slots[static_cast<size_t>(i)].ScripCode);
    const unsigned char bytes[4] = {static_cast<unsigned char>(code), static_cast<unsigned char>(code >> 8),
                                    static_cast<unsigned char>(code >> 16), static_cast<unsigned char>(code >> 24)};
    ok = ok && std::fwrite(bytes, 1, 4, file) == 4;
  }
  // The close stands first so that it runs even after a failed write; its own failure also counts,
  // because buffered data may be written there.
  return std::fclose(file) == 0 && ok;
}
