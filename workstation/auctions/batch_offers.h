// The batch offer book (500 offers and one spare slot), the checks every way
// of entering a batch offer goes through (codes 1-17, 100-104), the "|"
// offers file's lines and the fast entry's line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "workstation/auctions/auction_tables.h"

struct BatchOfferRecord {
  std::string scripId;
  int32_t rate = 0;  // paise
  int32_t quantity = 0;
  std::string clientId;
  uint16_t state = 0;  // 0 free, 1 listed, 2 loaded and not yet listed
  std::string message;
};

inline constexpr int kBatchOfferSlots = 500;

struct BatchOfferBook {
  std::vector<BatchOfferRecord> slots;  // 501 while the book exists
  bool Exists() const { return !slots.empty(); }
};
BatchOfferBook& BatchOffers();

bool AllocBatchOfferBook(BatchOfferBook& book);
void FreeBatchOfferBook(BatchOfferBook& book);
int FindFreeBatchSlot(const BatchOfferBook& book, int start);
void ResetLoadedOffers(BatchOfferBook& book);
// Deletes row `row`: every later slot one down.
void RemoveBatchOffer(BatchOfferBook& book, int row);

// The text of a check's code ("" for 0).
std::string BatchOfferCodeText(int code);
inline constexpr int kOfferTooFewFields = 11, kOfferTooManyFields = 12, kOfferNoClient = 15;

int ValidateAuctionScripId(const AuctionTablesState& a, std::string_view id, int32_t& index);
int ValidateAuctionScripCode(const AuctionTablesState& a, int32_t code, int32_t& index);
int CheckOfferQuantity(const AuctionTablesState& a, int64_t quantity, int32_t index);
int CheckOfferRate(const AuctionTablesState& a, int64_t ratePaise, int32_t index);

// What the line checks ask of the workstation.
struct BatchOfferServices {
  // The short client list in batch mode: false refuses; `resolved` the id to keep.
  std::function<bool(const std::string& client, std::string& resolved)> shortClient;
  // The single-order warning limits: 0 none, 1 quantity, 2 value, 3 both.
  std::function<int(int32_t quantity, double value)> warningLimits;
};

// One offers file line (its line end already dropped) into `slot`; the code.
int ParseOfferLine(const AuctionTablesState& a, std::string_view line, BatchOfferRecord& slot,
                   const BatchOfferServices& s);
// One fast entry line ("SCRIPID QTY RATE CLIENT", rate in rupees) into `slot`; the code.
int AddOfferFromText(const AuctionTablesState& a, std::string_view text, BatchOfferRecord& slot,
                     const BatchOfferServices& s);
// The offers file's line of an offer of scrip `code`: "%ld|%ld|%ld|%s|".
std::string OfferFileLine(int32_t code, const BatchOfferRecord& offer);
// The result of loading a whole file's lines into the book: its summary lines and counts.
struct OfferLoadSummary {
  bool loaded = false;  // false: the book ran out of slots and nothing was kept
  int total = 0, errors = 0, warnings = 0;
  std::vector<std::string> lines;  // "%d : %s"
};
OfferLoadSummary LoadOfferLines(const AuctionTablesState& a, BatchOfferBook& book, const std::vector<std::string>& lines,
                                const BatchOfferServices& s);

// The file's lines as the load reads them: at most 199 characters each, the
// last character of each (its line end, or the file's last character) dropped.
std::vector<std::string> ReadOfferFileLines(const std::string& text);
