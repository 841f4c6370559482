/*
 * Holds the basket table in one shared state object and moves its user baskets to and from a flat
 * file: a four-byte checksum word, then raw fixed-size records. Loading appends to the table and
 * remembers the master's path. Saving writes a temporary file first, then verifies it and copies
 * it over the master, which happens only if a load has set that path in this run.
 */
#include "workstation/orderkinds/basket/basket_table.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/files/install_path.h"
#include "platform/lz/lz_expand.h"
#include "platform/window/message_box.h"
#include "workstation/orderkinds/basket/basket_dialog_parts.h"

namespace {

BasketTableState* g_table = new BasketTableState;

// The in-memory layout is also the file format, so changing the struct makes existing basket files
// unreadable.
constexpr size_t kBasketRecordSize = sizeof(BasketMasterRecord);

// Closes the file on every way out.
struct FileCloser {
  std::FILE* file;
  ~FileCloser() {
    if (file) std::fclose(file);
  }
  // The close's own result; the file is closed either way.
  bool Close() {
    const bool ok = std::fclose(file) == 0;
    // Cleared so that the destructor does not close the same stream twice.
    file = nullptr;
    return ok;
  }
};

}  // namespace

BasketTableState& Baskets() { return *g_table; }

void ResetBasketTable() {
  // References from Baskets() and record pointers taken earlier dangle after this.
  delete g_table;
  g_table = new BasketTableState;
}

// Brings a count into the range its entries can hold; the limit depends on UserWeighted, so that
// flag must be set first. A count of -3 becomes 0.
int16_t BoundedScripCount(const BasketMasterRecord& r) {
  const int16_t most = r.UserWeighted ? int16_t(kWeightedScripsMax) : int16_t(protocol::kBasketScripsMax);
  return std::clamp<int16_t>(int16_t(r.ScripCount), 0, most);
}

int AllocBasketTable() {
  BasketTableState& t = Baskets();
  t.records.clear();
  try {
    t.records.reserve(1);
  } catch (const std::bad_alloc&) {
    BasketBox(0, "Basket Master Data : Memory Allocation Failure", "Error", platform::MB_OK);
    return 0;
  }
  // Set only once the reservation has succeeded; the earlier records are gone either way.
  t.exists = true;
  return 1;
}

int32_t BasketCount() { return int32_t(Baskets().records.size()); }

// The pointer is good only until the table next grows, since an append may move the records.
BasketMasterRecord* BasketAt(int32_t index) {
  auto& records = Baskets().records;
  return index >= 0 && size_t(index) < records.size() ? &records[size_t(index)] : nullptr;
}

// Adds a zeroed record for the caller to fill; null means the limit was reached or memory ran out,
// and the table is unchanged.
BasketMasterRecord* AppendBasket() {
  BasketTableState& t = Baskets();
  if (t.records.size() >= t.memoryLimit) return nullptr;
  try {
    t.records.push_back(BasketMasterRecord{});
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return &t.records.back();
}

int BasketBox(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
  // An installed hook replaces the real message box, and its answer is returned as the user's.
  const auto& box = Baskets().hooks.showBox;
  return box ? box(owner, text, caption, type) : platform::MessageBox(owner, text, caption, type);
}

std::filesystem::path BasketFilePath(std::string_view relative) {
  const BasketTableState& t = Baskets();
  const std::filesystem::path folder = t.installFolder.empty() ? platform::InstallationFolder() : t.installFolder;
  return platform::ResolveInstallPath(relative, platform::PathOrigin::kSystem, folder).path;
}

int CheckBasketFileHeader(std::FILE* file) {
  if (!file || std::fseek(file, 0, SEEK_SET) != 0) return 0;
  uint32_t word = 0;
  return std::fread(&word, sizeof word, 1, file) == 1 ? 1 : 0;
}

// Returns 1 when loaded, 2 when the file cannot be opened and 0 on failure. Records go after those
// already in the table, so existing indices stay valid; those read before a failure remain.
int LoadUserBaskets() {
  BasketTableState& t = Baskets();
  // Stored before the open, so a first save can still create a master that does not exist yet.
  t.userBasketPath = BasketFilePath("\\Master files\\Basket.Mas");
  FileCloser f{std::fopen(t.userBasketPath.c_str(), "rb")};
  if (!f.file) return 2;
  if (!CheckBasketFileHeader(f.file)) {
    ShowBasketProfileStatus("Basket.mas file is corrupted ");
    return 0;
  }
  if (std::fseek(f.file, 4, SEEK_SET) != 0) {
    ShowBasketProfileStatus("fssek failed");
    return 0;
  }
  for (;;) {
    BasketMasterRecord record{};
    // A partial record at the end of the file is dropped.
    if (std::fread(&record, kBasketRecordSize, 1, f.file) != 1) break;
    BasketMasterRecord* slot = AppendBasket();
    if (!slot) {
      ShowBasketProfileStatus(t.records.empty() ? "Global Alloc failed " : "global Realloc failed ");
      return 0;
    }
    // The file is outside input: its texts end in their fields, its counts stay in the entries.
    record.Name[sizeof record.Name - 1] = '\0';
    record.ScripCount = BoundedScripCount(record);
    *slot = record;
  }
  if (!f.Close()) {
    ShowBasketProfileStatus("fclose failed ");
    return 0;
  }
  return 1;
}

uint32_t BasketFileChecksum(std::string_view bytes) {
  uint32_t sum = 0;
  // Below eight bytes there is no word after the header; a header-only file therefore sums to 0.
  if (bytes.size() < 8) return 0;
  // Twelve bytes give two words, of which the loop takes only the one at offset 4.
  const size_t words = (bytes.size() - 4) / 4;
  // Every word from offset 4 but the file's last.
  for (size_t w = 0; w + 1 < words; ++w) {
    uint32_t word;
    std::memcpy(&word, bytes.data() + 4 + w * 4, 4);
    sum ^= word;
  }
  return sum;
}

int SaveUserBaskets() {
  BasketTableState& t = Baskets();
  const std::filesystem::path temp = BasketFilePath("\\Master files\\TempBasket.Mas");
  FileCloser f{std::fopen(temp.c_str(), "wb+")};
  if (!f.file) {
    ShowBasketProfileStatus("TempFile cannot be opened");
    return 0;
  }
  // A placeholder that keeps the records at offset 4 until the checksum is known.
  uint32_t header = 0;
  if (std::fwrite(&header, sizeof header, 1, f.file) != 1) return 0;
  for (const BasketMasterRecord& r : t.records) {
    if (r.Deleted || IsSystemBasket(r)) continue;
    if (std::fwrite(&r, kBasketRecordSize, 1, f.file) != 1) {
      ShowBasketProfileStatus("fwrite failed for temp basket master");
      return 0;
    }
  }
  // The stream must be flushed or repositioned between writing and reading.
  if (std::fflush(f.file) != 0 || std::fseek(f.file, 4, SEEK_SET) != 0) {
    ShowBasketProfileStatus("fseek failed in temp basket master");
    return 0;
  }
  // Four zero bytes stand in for the header, so offsets in the buffer match those in the file.
  std::string bytes(4, '\0');
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f.file)) > 0;) bytes.append(chunk, n);
  header = BasketFileChecksum(bytes);
  if (std::fseek(f.file, 0, SEEK_SET) != 0) {
    ShowBasketProfileStatus("fseek 2 failed in temp basket mas ");
    return 0;
  }
  if (std::fwrite(&header, sizeof header, 1, f.file) != 1) {
    ShowBasketProfileStatus("fwrite  2 failed in temp basket mas");
    return 0;
  }
  // Closing pushes out buffered data, and must come before the copy reads the file by its path.
  if (!f.Close()) {
    ShowBasketProfileStatus("fclose failed in temp basket mas");
    return 0;
  }
  // Never loaded in this run: "Basket.Mas" is left as it is.
  if (t.userBasketPath.empty()) return 1;
  return CopyBasketFile(temp, t.userBasketPath);
}

int CopyBasketFile(const std::filesystem::path& source, const std::filesystem::path& destination) {
  const platform::ExpandedBytes read = platform::ReadExpandedFile(source);
  if (!read.ok()) return 0;
  // Only a whole basket file replaces the master: its header, whole records, its header word.
  const std::string& bytes = read.bytes;
  // With no user baskets the file is just its header: 4 - 4 leaves no remainder, so it passes and
  // empties the master.
  if (bytes.size() < 4 || (bytes.size() - 4) % kBasketRecordSize != 0) return 0;
  uint32_t header;
  std::memcpy(&header, bytes.data(), 4);
  if (header != BasketFileChecksum(bytes)) return 0;
  return platform::PlaceFileBytes(destination, bytes, false) ? 1 : 0;
}
