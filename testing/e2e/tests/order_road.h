// What the order roads share: the run with the test exchange's order journal
// and the staged market, the equity a road trades, and the trader's steps in
// kdp's "Order Entry" through the window driver.
//
// The driver's press is a posted click while its texts are sent, and a
// program takes sent work before posted input: a text set right after a press
// can be taken before the click (or before the tail of a typed scrip id) and
// then be replaced by what the click fills in, the side's default rate. So a
// step that clicks waits until the program has taken the click (ChooseBuy
// waits for the side's check mark) before the road types into the fields.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "testing/driver/driver.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/exchange/narvplus/sample_references.h"
#include "testing/generators/master_generator.h"

namespace orderroad {

// The caption carries the trader's limits after the name ("Order Entry EQX - Buy
// Limit ..."), so the window is found by the caption's start.
inline constexpr const char* kOrderEntry = "Order Entry*";
inline constexpr int kEquityNameCombo = 176;
inline constexpr int kRate = 177;
inline constexpr int kQuantity = 179;
inline constexpr int kBuy = 181;
inline constexpr int kSell = 182;
inline constexpr int kLimit = 186;
inline constexpr int kTouchline = 203;
inline constexpr int kProtection = 204;
inline constexpr int kScripName = 206;
inline constexpr int kClient = 207;
inline constexpr int kRetention = 194;  // "EOTODY", "EOSESS", "IOC"
inline constexpr int kStatus = 77;
inline constexpr const char* kClientId = "CL01";
inline constexpr const char* kPending = "Pending Orders";
inline constexpr int kPendingList = 2999;
inline constexpr const char* kPleaseWait = " Please Wait...";
// The box answers of an ordinary order: Yes to the client missing from the
// (not yet loaded) short client list and to a rate outside the price
// reasonability range.
inline constexpr const char* kOrderQuestionAnswers =
    "\"WARNING\" \"Client Code: *is not present in Short Client List.*\" -> YES\n"
    "\"*\" \"Order Rate is out of Price Reasonability Range*\" -> YES\n";

// The bound of a whole order road's child role.
std::chrono::seconds RoadLimit();

// Starts the test exchange with an order journal and the staged market, and
// kdp with the box answers `answers`, and waits for the session. False with
// the reason in `why`.
// `exchangeArguments` are added to the exchange's own (e.g. {"--control", NAME}).
// With `logOn` false kdp waits in its log-on box for the road (true once
// kdp's start-up is over).
// `beforeKdp` is work in the staged installation before kdp starts.
// With `olderHost` the site file names the exchange's older host too.
bool StartOrderRoad(e2e::RoadRun& run, const std::string& answers, std::string& why,
                    const std::vector<std::string>& exchangeArguments = {}, bool logOn = true,
                    std::function<bool()> beforeKdp = {}, bool olderHost = false);
std::filesystem::path Journal(const e2e::RoadRun& run);

std::vector<std::string> JournalLines(const std::filesystem::path& journal);
// The journal's line number `index` once it is there (nullopt after the road's wait).
std::optional<std::string> WaitForJournalLine(const std::filesystem::path& journal, size_t index);

// The order id a journal line names ("... order=ID ..."); empty when none.
std::string OrderIdOf(const std::string& journalLine);

// Whether the blank-separated `line` holds `word` whole.
bool Has(const std::string& line, const std::string& word);
std::string Rupees(int64_t hundredths);
std::string TrimRight(std::string text);

// The staged market as the stager and the exchange make it.
testexchange::GeneratedMarket StagedMarket(const e2e::RoadRun& run);

// An active equity outside the institutional range with a reference price
// well above its tick, of a 'Z' group or of an ordinary (not trade-to-trade) one.
struct Pick {
  testexchange::GeneratedEquity equity;
  testexchange::ReferencePrice reference;
};
std::optional<Pick> PickEquity(const testexchange::GeneratedMarket& market, bool zGroup = false);

// A road over the day's trade files: the journal, twelve equities of seed 1,
// the control channel, the older host, the trade-file download's questions
// answered Yes, the password typed in the box.
e2e::RoadOptions TradeFileRoadOptions(const e2e::RoadRun& run, const std::string& control);
// Books trades of one and two lots of `pick` for trader 101 at a tick under
// its reference; "" when the exchange took both, else its answer.
std::string SeedTwoTrades(const std::function<std::string(const std::string&)>& ask, const Pick& pick);

// An equity and a rate at least three ticks below its reference (and at
// least 60 % of it) at which a whole number of lots is worth exactly
// `hundredths`: a buy there rests. With `minimumCode`, of a scrip code at
// least that (the fast order entry's code type-ahead reads codes below
// 1,00,000 as 5,00,000 more).
struct Booking {
  testexchange::GeneratedEquity equity;
  int64_t rate = 0;  // hundredths
  int32_t quantity = 0;
};
std::optional<Booking> FindBooking(const testexchange::GeneratedMarket& market, int64_t hundredths,
                                   int32_t minimumCode = 0);
// The text of the gross buy limit's warning box while it is shown ("" when hidden or missing).
std::string ShownBuyWarning(const std::vector<platform::InspectRecord>& screen);
// Waits until `target` takes input: a box of the log-on or of a limits change
// ("Your Trade Limit Settings have been changed") keeps the windows disabled
// while it is up, and a key or command sent then is lost.
bool WaitEnabled(testdriver::Driver& driver, const testdriver::Target& target);
// F3 and the window shown, ready for input.
bool OpenOrderEntry(testdriver::Driver& driver);
// Types the scrip id into the name combo until the name line shows the
// master's name (and, with `withBestRates`, a best sell rate is shown).
bool ChooseScrip(testdriver::Driver& driver, const testexchange::GeneratedEquity& equity, bool withBestRates);
// Ticks Buy and waits until the program has taken the click, with every
// input sent before it: the fields typed after it keep their texts.
bool ChooseBuy(testdriver::Driver& driver);

// A buy: Buy, then the fields that are given (an empty text is left as the
// window has it), then the button `submit`.
struct BuyOrder {
  std::string quantity{};
  std::string rate{};
  std::string protection{};
  std::string client = kClientId;
  int submit = kLimit;
  int retention = -1;  // the retention row to choose; -1 leaves the window's
};
bool EnterBuy(testdriver::Driver& driver, const BuyOrder& order);

// The host's answer in the status line in place of " Please Wait...", and the
// buttons given back.
bool WaitForAnswer(testdriver::Driver& driver);
// What the order entry's status line says, for a failure's message.
std::string Status(testdriver::Driver& driver);

// Waits until `check` holds for the rows of the list `list`; `seen` keeps the
// rows last read, one line each with its cells, for a failure's message.
bool WaitForRows(testdriver::Driver& driver, const testdriver::Target& list,
                 const std::function<bool(const std::vector<testdriver::Row>&)>& check, std::string& seen);

// "&Batch Upload" of the open trades window: "Batch upload" loads `file`,
// whose `lines` lines must all load without an error, then every line is
// selected and submitted until the status reads `status` ("Selected : N
// Submitted : M"). False with the reason in `why` (a load error's rows and
// the file with them).
bool SubmitRectificationFile(testdriver::Driver& driver, const std::filesystem::path& file, int lines,
                             const std::string& status, std::string& why);

// Waits until a line of the exchange's order journal holds `word` whole
// ("modify", "cancel"); that line, or nullopt after the road's wait.
std::optional<std::string> WaitForJournalWord(const std::filesystem::path& journal, const std::string& word);

// In the open "Pending Orders": selects row `row`, waits until the modify
// panel shows the order's quantity `quantity`, types the new quantity (total
// and revealed) and rate and presses "&Change". False with the driver's error.
bool ChangePendingOrder(testdriver::Driver& driver, int row, const std::string& quantity,
                        const std::string& newQuantity, const std::string& newRate);
// In the open "Pending Orders": selects row `row` and presses Delete.
bool DeletePendingOrder(testdriver::Driver& driver, int row);

// "Grab Odd Lots" (Ctrl+F7) once the log-on's downloads are over: Refresh
// lists the older host's sample book (three buy, two sell odd lots), the three
// buy odd lots are selected for client "C001" and "Grab Bu&y" is accepted; the
// refreshed buy list is empty. False with the reason in `why`.
bool GrabBuyOddLots(e2e::RoadRun& run, testdriver::Driver& driver, std::string& why);

}  // namespace orderroad
