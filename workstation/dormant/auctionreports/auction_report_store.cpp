/*
 * Turns the pages of entries a host sends into fixed-size file records and keeps them in blocks
 * until they are saved. The table kKinds holds what differs between the kinds, and the shared
 * functions look up sizes, offsets and texts there. A collection runs in order:
 * AllocAuctionReportStore gives the first block, AddAuctionReportPage converts each page through
 * the kind's Fill function and grows the store, and FreeAuctionReportStore drops the blocks. The
 * row count and capacity are shared between the kinds, so two reports must not be collected at
 * once. Allocation sets the capacity but leaves the row count alone; whoever sends the query has
 * to set it to zero.
 */
#include "workstation/dormant/auctionreports/auction_report_store.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>


using namespace protocol;

namespace {

// Entries must stand in kind order, since AuctionReportKind indexes the table with kind - 1. The
// values are positional, so a new field in the struct needs a value at the same place in each
// entry. A kind with textFile false has empty CSV texts, and each savedFormat needs one "%s" for
// the path.
const std::array<AuctionReportKindInfo, kAuctionReportKinds> kKinds = {{
    {1, 10006, 1640, 846, 14, 8, sizeof(MoneyStatementEntry), "MONY", sizeof(MoneyStatementRecord), true, 1039,
     "Money Statement Buffer allocation failed", "Money Statement Buffer ReAllocation failed",
     "Money Statement Buffer locking \nafter realloction failed",
     "No Money statement for this auction", "Could not open Money statement file",
     "Money statement CSV File Logging Failed.\nPlease Close CSV File If Open And Try Again!",
     "Error writing header of money statement file\n Can not proceed with save operation",
     "Error writing to Money statement file\n Can not proceed with save operation", "Money Stmt Saved in %s",
     "Money statement downloaded", "%04ld%03ld_MONY_%d_%s.CSV"},
    {2, 10007, 1641, 734, 14, 5, sizeof(DeliveryStatementEntry), "DELY", sizeof(DeliveryStatementRecord), true, 1040,
     "Delivery Statement Buffer allocation failed", "Delivery Statement Buffer ReAllocation failed",
     "Delivery Statement Buffer locking /n after reallocation failed",
     "No Delivery statement for this auction session", "Could not open Delivery statement file",
     "Delivery statement CSV File Logging Failed.\nPlease Close CSV File If Open And Try Again!",
     "Error writing header of delivery statement file\n Can not proceed with save operation",
     "Error writing to Delivery statement file\n Can not proceed with save operation", "Delivery Stmt Saved in %s",
     "Delivery statement downloaded", "%04ld%03ld_DELY_%d_%s.CSV"},
    {3, 10005, 1642, 854, 14, 15, sizeof(OfferStatusEntry), "OFFS", sizeof(OfferStatusRecord), true, 1041,
     "Offer status Buffer allocation failed", "Offer status Buffer ReAllocation failed",
     "Offer status Buffer locking \nafter reallocation failed",
     "No Offer status for this auction session", "Could not open Offer status file",
     "Offer status CSV File Logging Failed.\nPlease Close CSV File If Open And Try Again!",
     "Error writing header of offer status statement file\n Can not proceed with save operation",
     "Error writing to Offer status statement file\n Can not proceed with save operation",
     "Offer status Saved in %s.", "Offer status downloaded",
     "%04ld%03ld_OFFS_%d_%s.CSV"},
    {4, 10009, 1657, 852, 16, 22, sizeof(CloseOutEntry), "CLBD", sizeof(CloseOutRecord), false, 318,
     "Close Out statement Buffer allocation failed", "Close Out Statement Buffer ReAllocation failed",
     "Close Out Statement Buffer locking \nafter realloction failed",
     "No Close Out statement for this auction session", "Could not open Close Out statement file", "",
     "Error writing header of Close Out statement file\n Can not proceed with save operation",
     "Error writing to Close Out statement file\n Can not proceed with save operation", "Close Out Stmt Saved in %s",
     "Close Out statement downloaded", ""},
    {5, 10010, 1658, 814, 14, 10, sizeof(RejectedEntitlementEntry), "ENTL", sizeof(RejectedEntitlementRecord), false,
     319, "Rejected Entitlements Buffer allocation failed", "Rejected Entitlements Buffer ReAllocation failed",
     "Rejected Entitlements Buffer locking \nafter realloction failed",
     "No Rejected Entitlements for this auction session", "Could not open Rejected Entitlements file", "",
     "Error writing header of Rejected Entitlements file\n Can not proceed with save operation",
     "Error writing to Rejected Entitlements file\n Can not proceed with save operation", "Rej Entl Saved in %s",
     "Rejected Entitlements downloaded", ""},
}};

// Copies up to the first NUL or the shorter of the two fields, and at most N - 1 characters: a
// 13-character target takes 12. No terminator is written, so the target must be zero-filled
// beforehand, as the records in the Fill functions are.
template <size_t N, size_t M>
void CopyText(char (&to)[N], const char (&from)[M]) {
  const size_t n = strnlen(from, std::min(N, M));
  std::memcpy(to, from, std::min(n, N - 1));
}

// The length is bounded by the field because a three-character type need not end in a NUL. The
// match is exact: "D" or "DIX" does not count as "DI".
bool NotAvailableType(const char (&type)[3]) {
  const std::string_view t(type, strnlen(type, 3));
  for (std::string_view k : {"DI", "CB", "CM", "SD", "OT", "RR"}) {
    if (t == k) return true;
  }
  return false;
}

// Entry and record are handled as local copies because neither the page nor the row has to be
// aligned for its struct. The record starts zeroed, so unused tails of the text fields are written
// as zeros and not as stray memory.
void FillMoney(uint8_t* row, const uint8_t* entryBytes, const AuctionReportContext& c) {
  MoneyStatementEntry e;
  std::memcpy(&e, entryBytes, sizeof e);
  MoneyStatementRecord r{};
  r.scripCode = e.scripCode;
  CopyText(r.scripName, e.scripName);
  CopyText(r.type, e.type);
  r.bdcNumber = e.bdcNumber;
  r.quantity = e.quantity;
  r.standardRate = e.standardRate;
  r.closeOutRate = e.closeOutRate;
  r.auctionRate = e.auctionRate;
  r.debitRupees = e.debitRupees;
  r.debitPaise = e.debitPaise;
  r.creditPaise = e.creditPaise;
  r.creditRupees = e.creditRupees;
  r.auctionCommission = e.auctionCommission;
  r.bankCode = e.bankCode;
  CopyText(r.bankName, e.bankName);
  // Runs after the plain copy so that it overrides the name and both rates. In a bad-delivery
  // auction these types keep their quantity, debit and credit.
  if (c.BadDelivery() && NotAvailableType(e.type)) {
    std::memset(r.scripName, 0, sizeof r.scripName);
    // The literal is 14 bytes with its NUL, so a field wider than that would make this copy read
    // past it.
    std::memcpy(r.scripName, "Not Available", sizeof r.scripName);  // fills the 13-character field, no NUL
    r.standardRate = 0;
    r.closeOutRate = 0;
  }
  std::memcpy(row, &r, sizeof r);
}

// Unlike the money statement this takes no context: the record is the same for ordinary and
// bad-delivery auctions.
void FillDelivery(uint8_t* row, const uint8_t* entryBytes) {
  DeliveryStatementEntry e;
  std::memcpy(&e, entryBytes, sizeof e);
  DeliveryStatementRecord r{};
  r.scripCode = e.scripCode;
  CopyText(r.scripName, e.scripName);
  r.flag = e.flag;
  r.standardRate = e.standardRate;
  r.deliveryOrderId = e.deliveryOrderId;
  r.oppositeMemberId = e.oppositeMemberId;
  r.bdcNumber = e.bdcNumber;
  CopyText(r.oppositeMemberName, e.oppositeMemberName);
  r.quantity = e.quantity;
  r.bankCode = e.bankCode;
  CopyText(r.bankName, e.bankName);
  CopyText(r.deliveryType, e.deliveryType);
  CopyText(r.clientId, e.clientId);
  r.subId = e.subId;
  std::memcpy(row, &r, sizeof r);
}

void FillOffer(uint8_t* row, const uint8_t* entryBytes) {
  OfferStatusEntry e;
  std::memcpy(&e, entryBytes, sizeof e);
  OfferStatusRecord r{};
  r.scripCode = e.scripCode;
  CopyText(r.scripName, e.scripName);
  r.offerRate = e.offerRate;
  r.offerQuantity = e.offerQuantity;
  r.highestOfferRate = e.highestOfferRate;
  r.selectedQuantity = e.selectedQuantity;
  // Both factors become double before the multiplication, so the product cannot overflow an
  // integer. The rate is in paise, and so is the value: 100 at 12550 paise gives 1255000.
  r.selectedValue = double(e.selectedQuantity) * double(e.offerRate);
  r.standardRate = e.standardRate;
  r.closeOutRate = e.closeOutRate;
  CopyText(r.clientId, e.clientId);
  CopyText(r.deliveryType, e.deliveryType);
  std::memcpy(row, &r, sizeof r);
}

void FillCloseOut(uint8_t* row, const uint8_t* entryBytes) {
  CloseOutEntry e;
  std::memcpy(&e, entryBytes, sizeof e);
  CloseOutRecord r{};
  r.scripCode = e.scripCode;
  CopyText(r.scripName, e.scripName);
  r.bdcNumber = e.bdcNumber;
  // The file keeps 32-bit fields: the sum and the product wrap as the host's
  // numbers would, computed without overflow in 64 bits first.
  r.totalAuctionQuantity = int32_t(uint32_t(int64_t(e.quantityAuctioned) + e.quantityClosedOut));
  r.quantityAuctioned = e.quantityAuctioned;
  r.quantityClosedOut = e.quantityClosedOut;
  r.closeOutRate = e.closeOutRate;
  r.auctionRate = e.auctionRate;
  // A rate of 12550 paise and 200 closed out give 2510000 paise. A product of 3000000000 does not
  // fit and is stored as -1294967296.
  r.closeOutValue = int32_t(uint32_t(int64_t(e.closeOutRate) * e.quantityClosedOut));
  std::memcpy(row, &r, sizeof r);
}

// A field-for-field copy; the record gets no derived values, unlike the close-out one.
void FillEntitlement(uint8_t* row, const uint8_t* entryBytes) {
  RejectedEntitlementEntry e;
  std::memcpy(&e, entryBytes, sizeof e);
  RejectedEntitlementRecord r{};
  r.side = e.side;
  r.scripCode = e.scripCode;
  CopyText(r.scripName, e.scripName);
  r.oppositeMemberId = e.oppositeMemberId;
  CopyText(r.oppositeMemberName, e.oppositeMemberName);
  r.bdcNumber = e.bdcNumber;
  CopyText(r.entitlementType, e.entitlementType);
  r.closingRate = e.closingRate;
  r.entitlementRate = e.entitlementRate;
  r.entitlementWord = e.entitlementWord;
  std::memcpy(row, &r, sizeof r);
}

}  // namespace

// The pointer leads into a constant table, so callers may keep it and must not free it.
const AuctionReportKindInfo* AuctionReportKind(int kind) {
  if (kind < 1 || kind > kAuctionReportKinds) return nullptr;
  return &kKinds[size_t(kind - 1)];
}

// The 0 for an unknown message is no valid kind, so passing it straight to AuctionReportKind gives
// nullptr and one test covers both lookups.
int AuctionReportKindOfPage(uint32_t pageMessage) {
  for (const AuctionReportKindInfo& k : kKinds) {
    if (k.pageMessage == pageMessage) return k.kind;
  }
  return 0;
}

bool AuctionReportStore::AddBlock(size_t blockLimit) {
  // A default-constructed store has record size 0 and is refused, as its rows would have no bytes.
  if (blocks_.size() >= blockLimit || recordSize_ == 0) return false;
  // The nothrow form turns a lack of memory for the block into a null pointer, and so into a
  // failure text instead of an exception. The trailing parentheses zero the block.
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[recordSize_ * kAuctionReportBlockRows]());
  if (!block) return false;
  blocks_.push_back(std::move(block));
  return true;
}

uint8_t* AuctionReportStore::Row(int32_t index) {
  if (index < 0 || index >= Rows()) return nullptr;
  // Row 4500 is record 500 of block 2. The address stays valid while blocks are added, because the
  // vector moves only the pointers to them.
  return blocks_[size_t(index / kAuctionReportBlockRows)].get() + size_t(index % kAuctionReportBlockRows) * recordSize_;
}

// Gives each store the record size of its kind; until then it is 0 and AddBlock would fail.
AuctionReportStores::AuctionReportStores() {
  for (int k = 1; k <= kAuctionReportKinds; ++k) stores[size_t(k - 1)] = AuctionReportStore(AuctionReportKind(k)->recordSize);
}

AuctionReportStore* AuctionReportStores::Store(int kind) {
  if (!AuctionReportKind(kind)) return nullptr;
  return &stores[size_t(kind - 1)];
}

// Drops the rows of an earlier collection first, so after a failure the store holds nothing and
// pages for it are ignored. An unknown kind fails with an empty text.
AuctionStoreResult AllocAuctionReportStore(AuctionReportStores& s, int kind) {
  AuctionReportStore* store = s.Store(kind);
  if (!store) return {};
  store->Free();
  if (!store->AddBlock(s.blockLimit))
    return {false, std::string(AuctionReportKind(kind)->allocFailText)};
  // The capacity is an index, not a count: 2000 rows make 1999 the last usable one.
  s.capacity = kAuctionReportBlockRows - 1;
  return {true, {}};
}

// The capacity moves only when the block was added, from 1999 to 3999 for the second one. After a
// failure it still tells where the blocks end.
AuctionStoreResult GrowAuctionReportStore(AuctionReportStores& s, int kind) {
  AuctionReportStore* store = s.Store(kind);
  if (!store) return {};
  if (!store->AddBlock(s.blockLimit))
    return {false, std::string(AuctionReportKind(kind)->growFailText)};
  s.capacity += kAuctionReportBlockRows;
  return {true, {}};
}

// Leaves the shared row count and capacity as they are; they describe nothing until the next
// allocation and query.
bool FreeAuctionReportStore(AuctionReportStores& s, int kind) {
  AuctionReportStore* store = s.Store(kind);
  if (!store) return false;
  store->Free();
  return true;
}

AuctionReportRequest AuctionReportQuery(int kind, const AuctionReportContext& context, uint16_t subTraderId) {
  AuctionReportRequest r{};
  const AuctionReportKindInfo* k = AuctionReportKind(kind);
  r.code = k ? k->queryCode : 0;
  // The id goes into the upper 16 bits: 5 becomes 0x00050000. It is widened to unsigned first, so
  // a large id cannot shift into a sign bit.
  r.subTraderWord = uint32_t(subTraderId) << 16;
  r.auctionNumber = context.auctionNumber;
  // The request is zeroed and the copy stops one byte before the field's end, so a NUL follows
  // even a number that had to be cut.
  std::memcpy(r.noticeNumber, context.noticeNumber.data(), std::min(context.noticeNumber.size(), sizeof r.noticeNumber - 1));
  return r;
}

int32_t AddAuctionReportPage(AuctionReportStores& s, int kind, const uint8_t* page, size_t length,
                             const AuctionReportContext& context, std::string* failure) {
  const AuctionReportKindInfo* k = AuctionReportKind(kind);
  AuctionReportStore* store = s.Store(kind);
  if (!k || !store || !store->Held() || !page) return 0;
  // The length is capped at the kind's page size, so a longer buffer cannot supply more entries
  // than one page has.
  const size_t n = ClampedEntryCount(page, std::min(length, k->pageBytes), k->pageHead, k->entrySize, k->perPage);
  // Keeps the first failure text only: a page that fails to grow several times still gives the
  // caller one message.
  auto grow = [&] {
    const AuctionStoreResult r = GrowAuctionReportStore(s, kind);
    if (!r.ok && failure && failure->empty()) *failure = r.failure;
    return r.ok;
  };
  // Tries again when the growth at the end of an earlier page failed. Without it the new page
  // would have no row to go to.
  if (s.rowCount > s.capacity) grow();
  int32_t stored = 0;
  for (size_t i = 0; i < n; ++i) {
    // The shared row count is the next free index, so the pages of a report follow one another
    // without gaps. Entries after a missing row are dropped, and the returned count shows it.
    uint8_t* row = store->Row(s.rowCount);
    if (!row) break;  // a store that could not grow holds nothing past its blocks
    const uint8_t* entry = page + k->pageHead + i * k->entrySize;
    switch (kind) {
      case 1: FillMoney(row, entry, context); break;
      case 2: FillDelivery(row, entry); break;
      case 3: FillOffer(row, entry); break;
      case 4: FillCloseOut(row, entry); break;
      // The default can only be kind 5, as the lookup above has turned away values outside 1 to 5.
      default: FillEntitlement(row, entry); break;
    }
    ++s.rowCount;
    ++stored;
    // Grows as soon as the last row is filled: after row 1999 the count is 2000, past capacity
    // 1999. A report of exactly 2000 rows therefore holds a second, empty block.
    if (s.rowCount > s.capacity) grow();
  }
  return stored;
}

std::vector<int> AuctionReportKindsToRun(const AuctionReportContext& context) {
  if (context.BadDelivery()) return {1, 2, 3, 4, 5};
  return {1, 2, 3};
}

int AuctionReportProgressWidth(int itemWidth, bool badDelivery, int reportsDone) {
  if (itemWidth <= 0 || reportsDone <= 0) return 0;
  const int step = int(std::lround(double(itemWidth) / (badDelivery ? 5.0 : 3.0)));
  // The cap is needed because the step is rounded: a width of 8 with five reports gives a step of
  // 2, and five steps would reach 10. Rounding down can leave a gap instead: 100 with three
  // reports ends at 99.
  return std::min(itemWidth, step * reportsDone);
}

// Passes the struct's own size as the length, so the page must be a complete one. The kind number
// and the page type have to match, since the kind alone picks the entry layout; the functions
// below fix these pairs.
template <class Page>
int32_t AddPageOfKind(AuctionReportStores& s, int kind, const Page& page, const AuctionReportContext& context,
                      std::string* failure) {
  return AddAuctionReportPage(s, kind, reinterpret_cast<const uint8_t*>(&page), sizeof page, context, failure);
}
int32_t AddMoneyStatementPage(AuctionReportStores& s, const MoneyStatementDownloadRecord& page,
                              const AuctionReportContext& context, std::string* failure) {
  return AddPageOfKind(s, 1, page, context, failure);
}
int32_t AddDeliveryStatementPage(AuctionReportStores& s, const DeliveryStatementDownloadRecord& page,
                                 const AuctionReportContext& context, std::string* failure) {
  return AddPageOfKind(s, 2, page, context, failure);
}
int32_t AddOfferStatusPage(AuctionReportStores& s, const OfferStatusDownloadRecord& page,
                           const AuctionReportContext& context, std::string* failure) {
  return AddPageOfKind(s, 3, page, context, failure);
}
int32_t AddCloseOutPage(AuctionReportStores& s, const CloseOutDownloadRecord& page, const AuctionReportContext& context,
                        std::string* failure) {
  return AddPageOfKind(s, 4, page, context, failure);
}
int32_t AddRejectedEntitlementPage(AuctionReportStores& s, const RejectedEntitlementDownloadRecord& page,
                                   const AuctionReportContext& context, std::string* failure) {
  return AddPageOfKind(s, 5, page, context, failure);
}
