// The BasketTable: every basket of the run, system baskets first ("sysbas.Mas"
// order, or the host's download order), then the user baskets of
// "Basket.Mas", then those created since. A record's index is the basket's
// handle in both basket lists for as long as the table lives; a deleted
// basket keeps its record, flagged, until the exit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "protocol/baskets.h"

using protocol::BasketScripEntry;

#pragma pack(push, 1)

// 1232 bytes, the same in "Basket.Mas" and in the table.
struct BasketMasterRecord {
  uint32_t BasketId;      // system baskets below 1000 (the file's), user baskets from 1001
  uint32_t BaseBasketId;  // the system basket a user basket was derived from; a system basket's own id
  char Name[16];          // a user basket: 1 to 8 of "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ"
  int16_t IndexMultiplier;
  int16_t ScripCount;     // scrips, not entries (a weighted scrip takes two)
  uint16_t Deleted;       // deleted or overwritten since the load: never written
  uint16_t UserWeighted;
  BasketScripEntry Entries[protocol::kBasketScripsMax];
};

#pragma pack(pop)

static_assert(sizeof(BasketMasterRecord) == 1232);
static_assert(offsetof(BasketMasterRecord, Name) == 8);
static_assert(offsetof(BasketMasterRecord, IndexMultiplier) == 24);
static_assert(offsetof(BasketMasterRecord, ScripCount) == 26);
static_assert(offsetof(BasketMasterRecord, Deleted) == 28);
static_assert(offsetof(BasketMasterRecord, UserWeighted) == 30);
static_assert(offsetof(BasketMasterRecord, Entries) == 32);

inline constexpr int kWeightedScripsMax = protocol::kBasketScripsMax / 2;

inline bool IsSystemBasket(const BasketMasterRecord& r) { return r.BasketId == r.BaseBasketId; }
// The scrip count a record may carry: 0 to 100, or 50 for a weighted basket.
int16_t BoundedScripCount(const BasketMasterRecord& r);

struct BasketTableHooks {
  // The basket profile window's status line (control 909), shown or not.
  NamedHook<void(std::string_view text)> profileStatus{"BasketTableHooks::profileStatus"};
  // The main toolbar's basket profile button (2551) released.
  NamedHook<void()> releaseProfileButton{"BasketTableHooks::releaseProfileButton"};
  // A received basket master message copied to the common message screen.
  NamedHook<void(int32_t code, const void* message, int length)> forwardToMessageScreen{
      "BasketTableHooks::forwardToMessageScreen"};
  // empty: the platform's message box
  DefaultingHook<int(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type)> showBox;
};

// The host's basket master download, received into a table of its own and
// put in place of the system baskets at its end.
struct BasketMasterDownload {
  std::vector<BasketMasterRecord> records;
  uint32_t receivingBasketId = 0;  // 0 before the first notice
  int32_t storedEntries = 0;
};

struct BasketTableState {
  BasketTableHooks hooks;
  platform::Hwnd basketWindow = 0;  // the owner of the system basket boxes
  platform::Hwnd mainWindow = 0;
  // The basket master query failed: the file is read again at the next opening.
  bool reloadSystemBaskets = false;
  std::filesystem::path installFolder;  // empty: the installation folder
  std::vector<BasketMasterRecord> records;
  bool exists = false;
  // "Basket.Mas" as LoadUserBaskets formed it; empty until then (the save then touches no file).
  std::filesystem::path userBasketPath;
  BasketMasterDownload download;
  // Records the memory gives (tests lower it).
  size_t memoryLimit = 100'000;
};

BasketTableState& Baskets();
void ResetBasketTable();

// The table allocated with no record; 1, or 0 after "Basket Master Data : Memory Allocation Failure".
int AllocBasketTable();
int32_t BasketCount();
BasketMasterRecord* BasketAt(int32_t index);
// Appends a zeroed record; nullptr when the table cannot grow.
BasketMasterRecord* AppendBasket();

// A box through the hooks' showBox.
int BasketBox(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type);

// A path under the installation folder ("Master files\\Basket.Mas").
std::filesystem::path BasketFilePath(std::string_view relative);

// 1 when a whole first word could be read from the open file, else 0.
int CheckBasketFileHeader(std::FILE* file);
// 1 loaded (also none), 2 "Basket.Mas" could not be opened, 0 a failure reported in the profile status line.
int LoadUserBaskets();
// The user baskets to "TempBasket.Mas", then copied over "Basket.Mas"; 1 saved, 0 failed.
int SaveUserBaskets();
// The source over the destination through a checked copy written aside and
// renamed: 1 copied, 0 (destination untouched) when the source cannot be
// read or the copy cannot be written.
int CopyBasketFile(const std::filesystem::path& source, const std::filesystem::path& destination);
// The header word of a basket file's bytes (from offset 4 to its last word, excluded).
uint32_t BasketFileChecksum(std::string_view bytes);
