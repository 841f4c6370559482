/*
 * Fills the basket table with system baskets from one of two sources. The file read checks the
 * header, the announced count and the file size, and reads all records into a vector before it
 * appends the first, so a short file adds nothing to the table. The host's download collects in
 * BasketTableState::download, one or more notices to a basket, until the end message puts it in
 * place of the system baskets and empties it. A failed query sets reloadSystemBaskets instead.
 */
#include "workstation/orderkinds/basket/system_baskets.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>
#include <vector>

#include "platform/window/message_box.h"
#include "protocol/byte_reader.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/orderkinds/basket/basket_dialog_parts.h"
#include "workstation/orderkinds/basket/basket_table.h"

namespace {

constexpr std::string_view kSystemBasketErrorCaption = "!Error!";
constexpr uint32_t kStopBox = platform::MB_OK | platform::MB_ICONSTOP;

void SystemBasketErrorBox(std::string_view text) { BasketBox(Baskets().basketWindow, text, kSystemBasketErrorCaption, kStopBox); }

// A system basket of the file or of the download: both ids the file's, the
// entries of the scrips the scrip master knows, in order.
void FillSystemBasket(BasketMasterRecord& r, uint32_t id, const char (&name)[16], int16_t multiplier) {
  r = BasketMasterRecord{};
  r.BasketId = id;
  r.BaseBasketId = id;
  std::memcpy(r.Name, name, sizeof r.Name);
  // A name that fills all 16 bytes loses its last character to the terminator.
  r.Name[sizeof r.Name - 1] = '\0';
  r.IndexMultiplier = multiplier;
}

// Scrips the scrip master does not know are dropped, so ScripCount may end below the file's count.
// The download does not pass through this filter; its stored entries are counted against the
// host's total.
void AddKnownEntry(BasketMasterRecord& r, const protocol::BasketScripEntry& e) {
  if (r.ScripCount >= protocol::kBasketScripsMax || FindScripByCode(e.scripCode) < 0) return;
  r.Entries[r.ScripCount++] = e;
}

}  // namespace

int ReadSystemBasketFile() {
  BasketTableState& t = Baskets();
  // Empties the whole table, user baskets included, so those have to be loaded after this call.
  t.records.clear();
  const std::filesystem::path path = BasketFilePath("\\Master files\\sysbas.Mas");
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    SystemBasketErrorBox("System Basket File Missing \nBasket related operation can not be performed");
    t.hooks.releaseProfileButton();
    return 0;
  }
  // Serves the failures that leave the file open and need nothing more than closing it.
  auto fail = [&] {
    std::fclose(file);
    return 0;
  };
  if (!CheckBasketFileHeader(file)) {
    SystemBasketErrorBox("Sys Basket.mas file is corrupted \nBasket related operation can not be performed");
    return fail();
  }
  if (std::fseek(file, 4, SEEK_SET) != 0) {
    ShowBasketProfileStatus("fssek failed (SysBas.Mas)");
    return fail();
  }
  protocol::SystemBasketFileHeader header{};
  if (std::fread(&header, sizeof header, 1, file) != 1 || header.count < 0) {
    SystemBasketErrorBox("Sys Basket.mas file is corrupted \nBasket related operation can not be performed");
    return fail();
  }
  if (header.count == 0) {
    std::fclose(file);
    SystemBasketErrorBox("Zero record present in System Basket File \nBasket related operation can not be performed");
    t.hooks.releaseProfileButton();
    return 0;
  }
  // The count is the file's word: a file that holds fewer records loads none.
  std::error_code ec;
  // Compared before the resize, so a wrong count cannot ask for a huge vector; uintmax_t keeps the
  // product from wrapping.
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size < protocol::kSystemBasketRecordsOffset +
                        uintmax_t(header.count) * sizeof(protocol::SystemBasketRecord))
    return fail();
  std::vector<protocol::SystemBasketRecord> read;
  try {
    read.resize(size_t(header.count));
  } catch (const std::bad_alloc&) {
    ShowBasketProfileStatus("Global Alloc failed (SysBas.Mas) ");
    return fail();
  }
  for (auto& record : read)
    if (std::fread(&record, sizeof record, 1, file) != 1) return fail();
  // A failed fclose has still given up the handle, so fail(), which would close it a second time,
  // is not used here.
  if (std::fclose(file) != 0) {
    ShowBasketProfileStatus("fclose failed ");
    return 0;
  }
  for (const protocol::SystemBasketRecord& in : read) {
    BasketMasterRecord* r = AppendBasket();
    if (!r) {
      // Baskets already appended go too: the table holds the file's full set or none of it.
      t.records.clear();
      BasketBox(t.basketWindow, "Memory allocation failure", "Error", platform::MB_OK);
      return 0;
    }
    FillSystemBasket(*r, in.basketId, in.name, in.indexMultiplier);
    // A count of -1 becomes 0 and one of 140 becomes 100 before it is used to index the entries.
    const int count = in.scripCount < 0 ? 0 : std::min<int>(in.scripCount, protocol::kBasketScripsMax);
    for (int e = 0; e < count; ++e) AddKnownEntry(*r, in.entries[e]);
  }
  return 1;
}

int StoreBasketMasterRecord(const uint8_t* message, size_t size) {
  BasketTableState& t = Baskets();
  if (!message || size < offsetof(protocol::BasketMasterNotice, entries)) return 1;
  protocol::BasketMasterNotice notice{};
  // A shorter message leaves the rest of the notice zero; the limit by held below keeps those zero
  // entries from being stored.
  std::memcpy(&notice, message, std::min(size, sizeof notice));
  t.hooks.forwardToMessageScreen(2006, message, int(sizeof notice));
  BasketMasterDownload& d = t.download;
  // A change of basket id opens a new record: two notices for basket 7 and one for basket 8 leave
  // two records, the first with the entries of both its notices.
  if (d.records.empty() || (d.receivingBasketId != 0 && notice.basketId != d.receivingBasketId)) {
    try {
      d.records.push_back(BasketMasterRecord{});
    } catch (const std::bad_alloc&) {
      BasketBox(t.basketWindow, "Error", "Error", platform::MB_OK);
      return 0;
    }
    d.storedEntries = 0;
  }
  BasketMasterRecord& r = d.records.back();
  // Ids, name and multiplier as the latest notice gives them; the entries accumulate.
  BasketMasterRecord head;
  FillSystemBasket(head, notice.basketId, notice.name, notice.indexMultiplier);
  // Copies just the fields before ScripCount, so the entries stored from earlier notices survive.
  std::memcpy(&r, &head, offsetof(BasketMasterRecord, ScripCount));
  r.Deleted = 0;
  r.ScripCount = int16_t(d.storedEntries);
  // The entries the notice announces, no more than it holds, and at most 100 a basket.
  const size_t held = (size - offsetof(protocol::BasketMasterNotice, entries)) / sizeof(protocol::BasketScripEntry);
  // A notice that announces 5 entries but carries 2 stores 2; a negative count stores none.
  const int count = std::clamp<int>(notice.entryCount, 0, int(std::min<size_t>(held, protocol::kBasketMessageEntriesMax)));
  for (int e = 0; e < count && r.ScripCount < protocol::kBasketScripsMax; ++e) r.Entries[r.ScripCount++] = notice.entries[e];
  d.storedEntries = r.ScripCount;
  d.receivingBasketId = notice.basketId;
  return 1;
}

int EndBasketMasterDownload(const uint8_t* message, size_t size) {
  BasketTableState& t = Baskets();
  protocol::ByteReader reader(message, size);
  int32_t code = 0, total = 0;
  if (!message || !reader.ReadI32(code) || !reader.ReadI32(total)) return 0;
  t.hooks.forwardToMessageScreen(2007, message, int(sizeof(protocol::BasketMasterEnd)));
  BasketMasterDownload& d = t.download;
  int64_t sum = 0;
  // The host's total is compared with the number of stored entries, not of baskets.
  for (const BasketMasterRecord& r : d.records) sum += r.ScripCount;
  const bool matched = sum == total;
  if (!matched)
    BasketBox(t.basketWindow, "Mismatch in no of downloaded records", "Error", platform::MB_OK | platform::MB_ICONSTOP);
  // The downloaded baskets in place of the system baskets; the user baskets stay behind them.
  std::vector<BasketMasterRecord> table = std::move(d.records);
  // User baskets keep their order but can change index: one at 3, behind three system baskets,
  // moves to 5 after a download of five.
  for (const BasketMasterRecord& r : t.records)
    if (!IsSystemBasket(r)) table.push_back(r);
  t.records = std::move(table);
  // Leaves no record and no receiving id, so the next notice starts a new download.
  d = BasketMasterDownload{};
  return matched ? 1 : 0;
}

void HandleBasketMasterQueryReply(platform::WParam wParam, const uint8_t* message, size_t size) {
  BasketTableState& t = Baskets();
  // This case is settled by wParam alone, before the message is looked at, so the message may be
  // null here.
  if (wParam == 1174) {
    BasketBox(t.mainWindow, "Query For Basket Master Failed", "!Host Error!", platform::MB_OK | platform::MB_ICONSTOP);
    t.reloadSystemBaskets = true;
    return;
  }
  protocol::ByteReader reader(message, size);
  int32_t code = 0;
  int16_t error = 0;
  if (!message || !reader.ReadI32(code) || !reader.ReadI16(error)) return;
  t.hooks.forwardToMessageScreen(2008, message, int(sizeof(protocol::BasketMasterQueryReply)));
  if (error != 0) BasketBox(t.basketWindow, "Error", "Error", platform::MB_OK);
}
