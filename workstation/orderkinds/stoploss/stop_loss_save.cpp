// "Save StopLoss &Orders": the book's rows into a text file the trader chooses.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "platform/window/message_box.h"
#include "workstation/market/client_types.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orderkinds/stoploss/stop_loss_book.h"
#include "workstation/orderkinds/stoploss/stop_loss_rows.h"
#include "workstation/orderkinds/stoploss/stop_loss_window.h"
#include "workstation/orderkinds/stoploss/table/stop_loss_table.h"

// Builds the whole text in memory, a heading and one line per listed record, in the order the book
// currently has. Indexes without a record are skipped.
std::string StopLossSaveText() {
  std::string out = "B/S, SCode, Scrip ID, Total Qty, Revealed Qty, Lm Rate, Trg Rate, Client ID, Time, Ord ID, Client Type\n";
  const auto& master = ScripMaster().scripMaster;
  for (const int32_t index : StopLossBook().rows) {
    const StopLossRecord* r = StopLossAt(index);
    if (!r) continue;
    const int32_t s = r->scripIndex;
    // Only the stored index is used here, with no search by code; outside the master table the id
    // column stays empty. The 40 limits the read of an id that has no terminator.
    const std::string id = s >= 0 && size_t(s) < master.size()
                               ? std::string(master[size_t(s)].ScripId, strnlen(master[size_t(s)].ScripId, 40))
                               : std::string();
    char line[400];
    // Rates are whole numbers in the record's unit: ten-thousandths for a currency contract.
    std::snprintf(line, sizeof line, "%c, %ld, %s, %ld, %ld, %ld, %ld, %s, %02d:%02d:%02d, %" PRId64 "%c, %s\n", r->side,
                  long(r->scripCode), id.c_str(), long(r->totalQty), long(r->revealedQty), long(r->limitRate),
                  long(r->triggerRate), std::string(r->clientId, strnlen(r->clientId, sizeof r->clientId)).c_str(),
                  r->time[0], r->time[1], r->time[2], int64_t{r->exchangeOrderId}, 'P',
                  std::string(GetClientTypeName(r->clientType)).c_str());
    out += line;
  }
  return out;
}

int SaveStopLossOrders(platform::Hwnd window, int) {
  StopLossBookState& b = StopLossBook();
  const std::string path = b.hooks.chooseSaveFile(window);
  // An empty path ends the save quietly with 0, without a message box.
  if (path.empty()) return 0;
  // This mode empties an existing file at once, before the new text is written.
  std::FILE* file = std::fopen(path.c_str(), "w+");
  if (!file) {
    b.hooks.box(window, "Cannot Open File - " + path, "! Error !", platform::MB_OK);
    return 0;
  }
  const std::string text = StopLossSaveText();
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // Closing flushes buffered data, so a full disk may show up only here. It runs as its own
  // statement so that the file is closed even after a short write, and success is reported only
  // when both steps worked.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    b.hooks.box(window, "Cannot Write File - " + path, "! Error !", platform::MB_OK);
    return 0;
  }
  b.hooks.box(window, "Stoploss Order(s) saved in File:\n" + path, "! Success !", platform::MB_OK);
  return 1;
}
