// The five auction reports a member downloads after an auction (money
// statement, delivery statement, offer status, close-out statement, rejected
// entitlements): what each kind is (query code, page size and entries, file
// word and record), the stores that collect a report's pages as file records,
// and the query that asks for one.
//
// One report is collected at a time, so the row count and the capacity are
// shared by the five stores. A store is a list of blocks of 2000 records: a
// growth adds a block and never moves the rows before it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/back_office_reports.h"

inline constexpr int kAuctionReportKinds = 5;
inline constexpr int32_t kAuctionReportBlockRows = 2000;

struct AuctionReportKindInfo {
  int kind;
  int32_t queryCode;
  uint32_t pageMessage;
  size_t pageBytes;
  size_t pageHead;
  size_t perPage;
  size_t entrySize;
  std::string_view fileWord;
  size_t recordSize;
  bool textFile;
  int statusBox;
  // Texts of the store and the save.
  std::string_view allocFailText;
  std::string_view growFailText;
  std::string_view growLockText;
  std::string_view noRowsText;
  std::string_view openFailText;
  std::string_view csvFailText;
  std::string_view headerFailText;
  std::string_view writeFailText;
  std::string_view savedFormat;
  std::string_view downloadedText;
  std::string_view csvFormat;  // "%s\\%04ld%03ld_MONY_%d_%s.CSV" without the folder
};

// Kinds 1 to 5; nullptr for any other value.
const AuctionReportKindInfo* AuctionReportKind(int kind);
// The kind whose page message (1640, 1641, 1642, 1657, 1658) it is; 0 when none.
int AuctionReportKindOfPage(uint32_t pageMessage);

// The auction the reports are of (the auction code's context).
struct AuctionReportContext {
  int16_t auctionNumber = 0;
  uint16_t settlementNumber = 0;
  std::string noticeNumber;  // at most 11 characters; 'X' or 'Y' first: a bad-delivery auction
  int32_t memberId = 0;
  int32_t traderId = 0;
  int tradingDay = 0, tradingMonth = 0;
  bool BadDelivery() const { return !noticeNumber.empty() && (noticeNumber[0] == 'X' || noticeNumber[0] == 'Y'); }
};

class AuctionReportStore {
 public:
  explicit AuctionReportStore(size_t recordSize = 0) : recordSize_(recordSize) {}
  bool Held() const { return !blocks_.empty(); }
  int32_t Rows() const { return int32_t(blocks_.size()) * kAuctionReportBlockRows; }
  // One zero-filled block more; false without memory or past `blockLimit` blocks.
  bool AddBlock(size_t blockLimit);
  void Free() { blocks_.clear(); }
  uint8_t* Row(int32_t index);
  const uint8_t* Row(int32_t index) const { return const_cast<AuctionReportStore*>(this)->Row(index); }
  size_t RecordSize() const { return recordSize_; }

 private:
  size_t recordSize_;
  std::vector<std::unique_ptr<uint8_t[]>> blocks_;
};

struct AuctionReportStores {
  std::array<AuctionReportStore, kAuctionReportKinds> stores;
  int32_t rowCount = 0;   // shared: the report being collected
  int32_t capacity = -1;  // shared: the index of the last usable row
  size_t blockLimit = 1000;  // the most blocks a store may hold (2,000,000 rows)
  AuctionReportStores();
  AuctionReportStore* Store(int kind);
};

// What a store operation says when it fails: the box text, empty when none.
struct AuctionStoreResult {
  bool ok = false;
  std::string failure;
};

// A fresh zero-filled store of 2000 rows for the kind (a held one is kept and
// refilled with zeros), capacity 1999.
AuctionStoreResult AllocAuctionReportStore(AuctionReportStores& s, int kind);
// 2000 rows more, capacity + 2000.
AuctionStoreResult GrowAuctionReportStore(AuctionReportStores& s, int kind);
// Frees the kind's store; false for a kind outside 1..5.
bool FreeAuctionReportStore(AuctionReportStores& s, int kind);

// The 21-byte query of the kind for the context's auction.
protocol::AuctionReportRequest AuctionReportQuery(int kind, const AuctionReportContext& context, uint16_t subTraderId);

// Stores the entries of one page of the kind (`length` bytes received): at
// most the page's capacity and what the received bytes hold; nothing when no
// store of the kind is held. Growth failures leave the rows past the blocks
// unstored and are told in `failure`. The rows stored.
int32_t AddAuctionReportPage(AuctionReportStores& s, int kind, const uint8_t* page, size_t length,
                             const AuctionReportContext& context, std::string* failure = nullptr);

// The five page handlers: each stores one page of its kind (ForwardReplyToMessageScreen first, by the caller's hook).
int32_t AddMoneyStatementPage(AuctionReportStores& s, const protocol::MoneyStatementDownloadRecord& page,
                              const AuctionReportContext& context, std::string* failure = nullptr);
int32_t AddDeliveryStatementPage(AuctionReportStores& s, const protocol::DeliveryStatementDownloadRecord& page,
                                 const AuctionReportContext& context, std::string* failure = nullptr);
int32_t AddOfferStatusPage(AuctionReportStores& s, const protocol::OfferStatusDownloadRecord& page,
                           const AuctionReportContext& context, std::string* failure = nullptr);
int32_t AddCloseOutPage(AuctionReportStores& s, const protocol::CloseOutDownloadRecord& page,
                        const AuctionReportContext& context, std::string* failure = nullptr);
int32_t AddRejectedEntitlementPage(AuctionReportStores& s, const protocol::RejectedEntitlementDownloadRecord& page,
                                   const AuctionReportContext& context, std::string* failure = nullptr);

// The kinds a download of the auction runs, in order: 1-3, or 1-5 for a bad-delivery auction.
std::vector<int> AuctionReportKindsToRun(const AuctionReportContext& context);

// The progress bar's filled width: the item width / 5 (bad delivery) or / 3,
// rounded, times the reports downloaded.
int AuctionReportProgressWidth(int itemWidth, bool badDelivery, int reportsDone);
