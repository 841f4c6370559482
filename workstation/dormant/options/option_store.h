// The option position window's records (OPTIONEXCERCISE): the trader's open
// positions in derivative contracts as the host sends them (51501 pages,
// 51502 end), their exercise and withdraw quantities, the filter and sort of
// the position list, the quantity editor's checks, the selection list of
// the records to submit, the submission chain (5002) and the CSV files saved
// and uploaded. Pure logic: the window (option_position_window.cpp) shows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "protocol/option_positions.h"

enum class OptionView { Position = 0, Exercise = 1, Withdraw = 2 };

struct OptionPositionRecord {
  std::string clientId;        // trimmed, at most 11 characters
  std::string seriesId;        // the contract's scrip id, blank padded to 11
  int32_t clientTypeCode = 0;
  std::string clientTypeName;  // GetClientTypeName
  int32_t settlementPrice = 0; // hundredths: downloaded, or the reference price before PostClosing
  int32_t buyQuantity = 0, sellQuantity = 0, openQuantity = 0;
  int32_t exerciseQuantity = 0, balanceQuantity = 0, withdrawQuantity = 0;
  int32_t scripCode = 0;
  std::string replyText;       // the last exercise reply's text, at most 39 characters
  char eligible = 'N';         // 'E' may be exercised
  char moneyStatus = 'N';      // 'A' at, 'I' in, 'O' out of the money
  char exerciseMark = 'N';     // 'P' selected for exercise
  char withdrawMark = 'N';     // 'W' withdrawable, 'P' selected for withdrawal
  char instrumentLetter = 'N'; // 'C' call, 'P' put, 'F' future
  int32_t shownRow = -1;       // the position list's row under the last filter
  std::string underlying;      // the underlying's name, trailing blanks dropped
  int32_t marketLot = 0;
  int32_t ownIndex = 0;        // the record's store position at download: its list rows' item data
  int32_t strikePrice = 0;     // hundredths
};

// What the scrip master says of a contract.
struct OptionContract {
  char kind = 'N';         // 'C', 'P' or 'F'
  std::string seriesId;    // the scrip id
  std::string displayName;
  int32_t marketLot = 0;
  int32_t strikePrice = 0;
  int32_t underlyingCode = 0;
  char optionStyle = 'N';  // 'A' any day, 'E' on the expiry date only
  std::string expiry;      // "yyyy-mm-dd"
  std::string underlyingName;
};

// What a download needs of the rest of the workstation (given by the caller).
struct OptionDownloadContext {
  std::function<std::optional<OptionContract>(int32_t scripCode)> contract;
  std::function<int32_t(int32_t scripCode)> referencePrice;  // GetReferencePrice
  int32_t marketSession = 0;  // 5 and later: PostClosing and after
  std::string tradingDate;    // "yyyy-mm-dd"
};

// The option store: the records, the position list's rows (row -> store
// position) and indexes by own index and by series, client and client type.
struct OptionStore {
  std::vector<OptionPositionRecord> records;
  std::vector<int32_t> rowMap;
  int32_t eligibleCount = 0;
  bool filterActive = false;
  // What the last allocation or growth that failed could not have room for:
  // the records, or the list's row map (the filter's).
  enum class RoomFailure { None, Records, RowMap } roomFailure = RoomFailure::None;

  void Clear();
  // Rebuilds the indexes after the records moved (a sort).
  void Reindex();
  // The store position of the record with that own index, or -1.
  int32_t FindOptionRecordByIndex(int32_t ownIndex) const;
  // The store position of the first record of that series (padded to 11),
  // client and client type name, or -1.
  int32_t FindOptionRecord(std::string_view seriesId, std::string_view clientId, std::string_view typeName) const;
  OptionPositionRecord* ByOwnIndex(int32_t ownIndex);
  // Appends a downloaded record (its own index is its position); false when
  // the store cannot grow.
  bool Append(OptionPositionRecord record);

 private:
  std::vector<int32_t> positionOfOwn_;
  std::unordered_map<std::string, int32_t> byKey_;
};

// The store's first room (two records) and its growth (doubling, the row
// map with it); false when memory cannot be had.
bool AllocateOptionStore(OptionStore& store);
bool GrowOptionStore(OptionStore& store);
// A record's empty values: texts empty, numbers 0, the letters 'N'.
void ClearOptionRecord(OptionPositionRecord& record);

// 'A', 'I' or 'O' for a call or put against the reference price; 'N' for the others.
char OptionMoneyStatus(char kind, int32_t strike, int32_t reference);
// 'E' when the position may be exercised: open quantity at least 1 and an
// American contract, or a European one on its expiry date.
char OptionEligibility(int32_t openQuantity, char optionStyle, std::string_view expiry, std::string_view tradingDate);
// Year, month and day of two "yyyy-mm-dd" texts compared as numbers.
bool IsSameDate(std::string_view a, std::string_view b);

// One download page appended. The codes absent from the scrip master (their
// entries dropped) come back in `absent`; the entries taken, or -1 for a page
// whose count does not fit its capacity or its length. `grown` is false when
// the store could not grow (the entries left are not taken).
int StoreOptionPositionRecords(OptionStore& store, const uint8_t* page, size_t length,
                               const OptionDownloadContext& context, std::vector<int32_t>& absent,
                               bool* grown = nullptr);

struct OptionFilter {
  std::string underlying = "ALL", client = "ALL", strike = "ALL";
  int moneyness = 0;   // 0 any, 1 'A', 2 'I', 3 'O'
  int instrument = 0;  // 0 any, 1 'C', 2 'P', 3 'F'
};
// Whether the record belongs to the view (exercise: eligible; withdraw: 'W' or 'P').
bool OptionRecordInView(const OptionPositionRecord& r, OptionView view);
// Lists the matching records of the view in store order; the rows listed.
int FilterOptionPositions(OptionStore& store, const OptionFilter& filter, OptionView view);
// The distinct strikes (strike / 100 as "%d") of an underlying's records, in store order.
std::vector<std::string> OptionStrikesOf(const OptionStore& store, std::string_view underlying);
// The distinct underlyings and client ids of the view's records, in store order.
void OptionFilterChoices(const OptionStore& store, OptionView view, std::vector<std::string>& underlyings,
                         std::vector<std::string>& clients);

// The comparator of two records by a list column (0 to 7) in the view; ties by
// client id in the same direction (series id for the client id column).
int CompareOptionRecords(const OptionPositionRecord& a, const OptionPositionRecord& b, int column, OptionView view);
// Sorts the store; with a filter in force the list's rows follow the new order.
void SortOptionStore(OptionStore& store, int column, OptionView view, bool descending);

// The cell text of a list row (selection: the selection list).
std::string OptionCellText(const OptionPositionRecord& r, int column, OptionView view, bool selection);

// The quantity editor's check of a typed text; `lotKnown` when the scrip is
// in the scrip master. On success `value` is the text's leading number.
struct OptionQuantityCheck {
  bool ok = false;
  bool refocus = false;  // the focus goes back into the editor
  std::string error;
  int32_t value = 0;
};
OptionQuantityCheck CheckOptionQuantity(std::string_view text, OptionView view, const OptionPositionRecord& r,
                                        bool lotKnown);

// The selection list of the exercise and withdraw views: own indexes, the
// top row first, each with its selection.
struct OptionSelectionRow {
  int32_t ownIndex = 0;
  bool selected = false;
};
using OptionSelection = std::vector<OptionSelectionRow>;
int FindSelectionRow(const OptionSelection& rows, int32_t ownIndex);
void AddToSelectionList(OptionSelection& rows, int32_t ownIndex);  // at the top, selected
void RemoveFromSelectionList(OptionSelection& rows, int32_t ownIndex);
void RefillSelectionList(OptionSelection& rows, const OptionStore& store, OptionView view);
void SelectAllRows(OptionSelection& rows, bool selected);

// How an accepted quantity changed the selection list.
enum class OptionQuantityEffect { Removed, Redrawn, Added };
OptionQuantityEffect ApplyOptionQuantity(OptionStore& store, OptionSelection& rows, int32_t ownIndex, OptionView view,
                                         int32_t value);
// "Select All with Bal Qty" over the listed rows; the records added.
int SelectAllWithBalance(OptionStore& store, OptionSelection& rows, OptionView view);
// "Delete": every selected row's quantity cleared and the row removed; the rows removed.
int DeleteSelectedRows(OptionStore& store, OptionSelection& rows, OptionView view);

// The submission chain: at most one exercise request out.
struct OptionSubmission {
  bool running = false;
  int32_t currentOwnIndex = -1;
  int attempts = 0, accepted = 0, errors = 0, selectedCount = 0, submitted = 0;
  int selectedRowsAtStart = 0;
};
// The number of records with a pending quantity in the view (the selected count).
int CountPendingQuantities(const OptionStore& store, OptionView view);
// The request of a record; the quantity is negative for a withdrawal.
protocol::OptionExerciseRequest BuildOptionExerciseRequest(const OptionPositionRecord& r, int32_t storePosition,
                                                           OptionView view);
// What the window does after an exercise reply: the next selection row to
// submit (-1: none) and, when the run has ended, the status text.
struct OptionReplyOutcome {
  int nextRow = -1;
  std::string status;       // the reply text, or the final count
  bool runEnded = false;
  bool deselectAllText = false;  // button 8101 reads "Select A&ll"
};
OptionReplyOutcome ApplyOptionExerciseReply(OptionStore& store, OptionSelection& rows, OptionSubmission& run,
                                            OptionView view, bool failed, int16_t status, std::string_view text);
// The final status of a run.
std::string OptionRunSummary(int accepted, int errors);

// The CSV file of the view: the header and the shown records the view saves.
std::string OptionListCsv(const OptionStore& store, OptionView view);

// Upload: the upload table's entry of one line.
struct OptionUploadEntry {
  std::string clientId, seriesId, clientTypeName;
  int32_t quantity = 0;
};
inline constexpr size_t kOptionUploadMaxRecords = 1000;
inline constexpr size_t kOptionUploadLineMax = 700;
inline constexpr int kOptionUploadTooLong = 13;  // a line of more than 700 characters
std::string_view OptionUploadError(int number);
// Parses line `lineNumber` (0: the header) and applies its quantity; 0 or an
// error number. A record changed is named in `changed` (own index).
int ParseOptionUploadLine(OptionStore& store, OptionSelection& rows, OptionView view, std::string_view line,
                          int lineNumber, OptionUploadEntry& entry, std::vector<int32_t>& changed);
struct OptionUploadResult {
  int result = 1;  // 1 processed, 12 no rows listed, 13 too many lines
  int lines = 0;
  std::vector<std::pair<int, int>> errors;  // line number, error number
  std::vector<int32_t> changed;
};
// The whole file's text (lines ended by '\n'; a final line without one counts).
OptionUploadResult UploadOptionExerciseText(OptionStore& store, OptionSelection& rows, OptionView view,
                                            std::string_view text);
