/*
 * Writes the batch orders, in list order, as lines of a comma or pipe separated file. The dialog
 * path only chooses a name; the save by name picks the format from the path, builds the complete
 * text in memory and then replaces the file in one call. Records that cannot be written as one
 * clean line are skipped, and their list numbers travel back through the refused vector into the
 * reply line.
 */
#include "workstation/orderkinds/batch/batch_file_save.h"

#include <cstdio>
#include <string_view>

#include "platform/files/atomic_rewrite.h"
#include "platform/window/common_dialogs.h"
#include "platform/window/message_box.h"
#include "workstation/market/client_types.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orderkinds/batch/batch_order_parts.h"
#include "workstation/orderkinds/batch/batch_window_state.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/ui/file_dialogs.h"

using namespace platform;

namespace {

// An unknown code yields one blank, so the field is never empty.
std::string_view RetentionText(uint16_t retention) {
  switch (retention) {
    case 0: return "IOC";
    case 1: return "EOSESS";
    case 2: return "EOTODY";
    case 3: return "EOD";
    default: return " ";
  }
}

// Finds the scrip by its id rather than by the record's stored index. A scrip that is not found is
// written with code 0.
int32_t ScripCodeOf(const BatchOrderRecord& r) {
  const int32_t index = FindScripById(BatchField(r.ScripId));
  const auto& master = ScripMaster().scripMaster;
  if (index < 0 || static_cast<size_t>(index) >= master.size()) return 0;
  return master[static_cast<size_t>(index)].ScripCode;
}

bool Breaks(std::string_view text, char separator) {
  return text.find(separator) != std::string_view::npos || text.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

std::string BatchSaveLine(const BatchOrderRecord& r, BatchFileFormat format) {
  const char sep = format == BatchFileFormat::Csv ? ',' : '|';
  const std::string client = BatchField(r.ClientId);
  const std::string_view type = GetClientTypeName(static_cast<int16_t>(r.ClientTypeCode));
  const std::string side(1, r.Side), order(1, r.OrderType);
  // A side or order type of zero byte is refused as well, since %c would put the string's end in
  // the middle of the line.
  for (std::string_view field : {std::string_view(client), type, std::string_view(side), std::string_view(order)})
    if (Breaks(field, sep) || (field.size() == 1 && field[0] == '\0')) return {};
  // Orders of type 'G' are written with rate 0, whatever the record holds.
  const long rate = r.OrderType == 'G' ? 0L : long{r.Rate};
  const long total = r.TotalQty, revealed = r.RevealedQty;
  char line[256];
  // The order is side, total, revealed, scrip code, rate, client, retention, client type, order
  // type. In the pipe format an order could read B|100|10|500|12550|C1|EOD|OWN|L| with the closing
  // bar added below. The rate stays in the record's whole units.
  std::snprintf(line, sizeof line, "%c%c%ld%c%ld%c%ld%c%ld%c%s%c%.*s%c%.*s%c%c", r.Side, sep, total, sep, revealed, sep,
                long{ScripCodeOf(r)}, sep, rate, sep, client.c_str(), sep,
                static_cast<int>(RetentionText(r.Retention).size()), RetentionText(r.Retention).data(), sep,
                static_cast<int>(type.size()), type.data(), sep, r.OrderType);
  std::string out(line);
  if (format == BatchFileFormat::Pipe) out += '|';
  return out;
}

std::string BatchSaveText(int count, BatchFileFormat format, std::vector<int>* refused) {
  std::string text;
  if (format == BatchFileFormat::Csv) {
    text += kBatchCsvHeader;
    text += '\n';
  }
  for (int i = 0; i < count && i < kBatchTableSize; ++i) {
    const std::string line = BatchSaveLine(*BatchRecordAt(i), format);
    if (line.empty()) {
      // List numbers start at 1, so record 0 is reported as 1.
      if (refused) refused->push_back(i + 1);
      continue;
    }
    text += line;
    text += '\n';
  }
  return text;
}

bool SaveBatchFileNamed(const std::string& path, int listCount) {
  BatchOrderWindowState& w = BatchOrderWindow();
  const BatchFileFormat format = BatchFileFormatOf(path);
  // An empty batch is refused for the pipe format only; for CSV it goes on and writes the header
  // alone.
  if (format == BatchFileFormat::Pipe && listCount == 0) {
    w.hooks.box(w.window, "No Orders Present to Save!!", "ERROR", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  std::vector<int> refused;
  const std::string text = BatchSaveText(listCount, format, &refused);
  if (ReplaceFileContents(path, text) != ReplaceOutcome::kReplaced) {
    w.hooks.box(w.window, "Can not open save file", "ERR", MB_OK | MB_ICONSTOP);
    return false;
  }
  // Five listed orders with two refused are reported as 3 stored.
  const int written = listCount - static_cast<int>(refused.size());
  char reply[1200];
  std::snprintf(reply, sizeof reply, "%ld %s %s", long{written}, "Order(s) stored in file: ", path.c_str());
  std::string message = reply;
  if (!refused.empty()) {
    message += " (left out, a field holds the separator or a line end:";
    for (int n : refused) message += " " + std::to_string(n);
    message += ")";
  }
  SetBatchReply(message);
  return true;
}

void SaveBatchFile(int listCount) {
  BatchOrderWindowState& w = BatchOrderWindow();
  if (!LoadFileFilter(kBatchFileFilterKind)) return;
  FileDialogBlock block;
  FillOpenFileName(kSaveFileCommand, block);
  const std::string folder = SessionPath(kBatchFileFolder);
  block.ofn.hwndOwner = w.window ? w.window : w.mainWindow;
  block.ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  // Overwrites as many characters as the name has, which leaves the length of the file buffer
  // unchanged.
  if (listCount == 0) block.file.replace(0, kSampleFileName.size(), kSampleFileName);
  if (!GetSaveFileName(&block.ofn)) {
    ShowFileDialogError(CommDlgExtendedError());
    return;
  }
  SaveBatchFileNamed(ChosenFileName(block), listCount);
}
