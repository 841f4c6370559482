/*
 * Drives an order test from the outside: it starts the test exchange and kdp, rebuilds the staged
 * market to choose what to trade, then works kdp's windows through the driver and reads results
 * from the screen, the log and the exchange's journal. Input is delivered asynchronously, so most
 * steps poll for a visible effect before the next one acts, and a helper reports failure once the
 * road's wait runs out. A buy goes through StartOrderRoad, OpenOrderEntry, ChooseScrip, EnterBuy
 * and WaitForAnswer in that order. The market is not passed between programs: both sides generate
 * it from the same seed and equity count.
 */
#include "testing/e2e/tests/order_road.h"

#include <cstdio>
#include <sstream>
#include <utility>

#include "platform/window/input.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"

namespace orderroad {
namespace {

namespace fs = std::filesystem;

// These two values go to the exchange as arguments and into StagedMarket's plan. They must stay
// equal on both sides, or the scrips and reference prices computed here would not be the ones the
// exchange trades. TradeFileRoadOptions spells the same numbers as text.
constexpr int kEquities = 12;
constexpr uint32_t kSeed = 1;
// Bounds one question to kdp's window, so a program that has stopped answering yields nullopt
// instead of blocking the test.
constexpr uint32_t kAskTimeoutMs = 10'000;

// The check mark of a radio button of the order entry, as the program has it
// now (nullopt when it does not answer).
std::optional<bool> Checked(testdriver::Driver& driver, int id) {
  const std::optional<testdriver::Window> w = driver.Find({kOrderEntry, id});
  if (!w) return std::nullopt;
  platform::LResult state = 0;
  if (!platform::SendMessageTimeout(w->hwnd, platform::BM_GETCHECK, 0, 0, 0, kAskTimeoutMs, &state))
    return std::nullopt;
  return state == platform::BST_CHECKED;
}

// Presses the radio button `id` and waits until it shows its check mark.
bool PressAndWaitChecked(testdriver::Driver& driver, int id) {
  // The press returns before kdp has handled the click, hence the poll. A button that does not
  // answer counts as not checked yet and is asked again.
  return driver.Press({kOrderEntry, id}) &&
         e2e::WaitUntil([&] { return Checked(driver, id).value_or(false); }, e2e::RoadWait());
}

}  // namespace

std::chrono::seconds RoadLimit() {
  // Leaves room for four full waits plus 30 seconds for everything else: a RoadWait of 20 seconds
  // would give 110. A road that may use up more waits than that needs a larger bound.
  return std::chrono::duration_cast<std::chrono::seconds>(e2e::RoadWait() * 4) + std::chrono::seconds(30);
}

fs::path Journal(const e2e::RoadRun& run) { return run.Folder() / "orders.journal"; }

bool StartOrderRoad(e2e::RoadRun& run, const std::string& answers, std::string& why,
                    const std::vector<std::string>& exchangeArguments, bool logOn,
                    std::function<bool()> beforeKdp, bool olderHost) {
  e2e::RoadOptions options;
  options.exchangeArguments = {"--journal",          Journal(run).string(), "--equities",
                               std::to_string(kEquities), "--seed",          std::to_string(kSeed)};
  // The caller's arguments follow the fixed ones, so the journal, equity count and seed are on the
  // command line whatever a road adds.
  options.exchangeArguments.insert(options.exchangeArguments.end(), exchangeArguments.begin(),
                                   exchangeArguments.end());
  options.boxScript = answers;
  options.launcherToken = logOn;
  options.olderHost = olderHost;
  options.beforeKdp = std::move(beforeKdp);
  if (!run.Start(options)) {
    why = run.Error();
    return false;
  }
  // Without a log-on no session will come up, so the end of start-up is the last point that can be
  // waited for here.
  if (!logOn) {
    if (run.WaitForLog("start-up complete")) return true;
    why = "kdp did not finish its start-up";
    return false;
  }
  // The start of the programs is not enough: the road may send orders only after kdp has logged
  // that its session is ready.
  if (!run.WaitForLog("session ready (user category 0)")) {
    why = "the session did not become ready";
    return false;
  }
  return true;
}

// Reads the whole journal anew at each call, so pollers see lines added since. Blank lines are
// dropped, which means an index into the result counts the lines with text, not the lines of the
// file.
std::vector<std::string> JournalLines(const fs::path& journal) {
  std::vector<std::string> lines;
  std::istringstream in(e2e::ReadText(journal));
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// The index is zero-based: index 1 waits until two lines are there. The wait's own result is
// ignored because an unset `line` already tells of the timeout.
std::optional<std::string> WaitForJournalLine(const fs::path& journal, size_t index) {
  std::optional<std::string> line;
  e2e::WaitUntil(
      [&] {
        const std::vector<std::string> lines = JournalLines(journal);
        if (lines.size() > index) line = lines[index];
        return line.has_value();
      },
      e2e::RoadWait());
  return line;
}

// The search text has 7 characters, its leading blank included, so "order=" must follow a blank
// and does not match inside a longer word. In "add order=57 qty=1" it is found at 3, the id starts
// at 10 and the next blank is at 12, giving 12 - 3 - 7 = 2 characters, "57". An id at the end of
// the line runs to the end.
std::string OrderIdOf(const std::string& journalLine) {
  const size_t at = journalLine.find(" order=");
  if (at == std::string::npos) return {};
  const size_t end = journalLine.find(' ', at + 7);
  return journalLine.substr(at + 7, end == std::string::npos ? std::string::npos : end - at - 7);
}

// Compares whole words, so "modify" is not found in "modify=1", as a plain substring search would
// do.
bool Has(const std::string& line, const std::string& word) {
  std::istringstream in(line);
  for (std::string w; in >> w;)
    if (w == word) return true;
  return false;
}

// Splits into whole rupees and a two-digit remainder: 12345 gives "123.45" and 5 gives "0.05". The
// amount must not be negative, since the remainder would carry its own sign.
std::string Rupees(int64_t hundredths) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(hundredths / 100),
                static_cast<long long>(hundredths % 100));
  return text;
}

std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Regenerates the market from the staged exchange date, read as year, month, day, with the shared
// seed and count. Fields of the plan not set here keep their defaults.
testexchange::GeneratedMarket StagedMarket(const e2e::RoadRun& run) {
  testexchange::MarketPlan plan;
  int y = 0, m = 0, d = 0;
  std::sscanf(run.Staged().exchangeDate.c_str(), "%d-%d-%d", &y, &m, &d);
  plan.date = {y, m, d};
  plan.seed = kSeed;
  plan.equities = kEquities;
  return testexchange::GenerateMarket(plan);
}

// Takes the first equity that fits, in the market's order, so the same market gives the same pick.
// The reference samples use the shared seed too.
std::optional<Pick> PickEquity(const testexchange::GeneratedMarket& market, bool zGroup) {
  const std::vector<testexchange::ReferencePrice> refs = testexchange::SampleReferences(market, kSeed);
  for (const testexchange::GeneratedEquity& e : market.equities) {
    if (e.status != '0' || (e.code >= 600000 && e.code < 700000) || e.group.empty()) continue;
    const bool z = e.group[0] == 'Z';
    // A 'T' among the first two characters of the group rules an equity out. Without a 'T', find
    // returns npos, which is far above 2, so the equity passes. The 'T' test is skipped for 'Z'
    // groups.
    if (z != zGroup || (!z && e.group.find('T') < 2)) continue;
    // The price must exceed ten ticks, so a road can go a few ticks below it and still have a
    // positive rate: with a tick of 5 the price must be above 50.
    for (const testexchange::ReferencePrice& r : refs)
      if (r.segment == testexchange::HostSegment::kEquity && r.instrument == e.code && r.price > 10 * r.tick)
        return Pick{e, r};
  }
  return std::nullopt;
}

// Tries each fitting equity with growing quantities and returns the first exact match, so for a
// given equity and reference the highest usable rate wins.
std::optional<Booking> FindBooking(const testexchange::GeneratedMarket& market, int64_t hundredths,
                                   int32_t minimumCode) {
  const auto refs = testexchange::SampleReferences(market, kSeed);
  for (const testexchange::GeneratedEquity& e : market.equities) {
    // Partition 0 is the odd-lot market's, refused while it is off.
    if (e.status != '0' || e.partition == 0 || (e.code >= 600000 && e.code < 700000) || e.code < minimumCode ||
        e.group.empty() || e.group[0] == 'Z' || e.group.find('T') < 2)
      continue;
    const int32_t lot = e.marketLot > 0 ? e.marketLot : 1;
    for (const testexchange::ReferencePrice& r : refs) {
      if (r.segment != testexchange::HostSegment::kEquity || r.instrument != e.code || r.price <= 10 * r.tick) continue;
      // The upper bound keeps the rate at 100 hundredths, one rupee, or more. For a worth of
      // 1000000, a lot of 1, a reference of 10000 and a tick of 5, the rate must lie from 6000 to
      // 9985: quantity 100 gives 10000, too high, and the next exact divisor, 125, gives 8000,
      // which is returned.
      for (int32_t q = lot; q <= hundredths / 100; q += lot) {
        if (hundredths % q != 0) continue;
        const int64_t rate = hundredths / q;
        // The 60 % floor is tested by cross-multiplying, which avoids the rounding of an integer
        // division.
        if (rate % r.tick == 0 && rate <= r.price - 3 * r.tick && rate * 100 >= r.price * 60) return Booking{e, rate, q};
      }
    }
  }
  return std::nullopt;
}

// The records are a flat list in which a depth of 0 opens a new top-level window and the deeper
// records after it belong to that window. The two flags therefore carry the box's caption and
// visibility forward to its controls.
std::string ShownBuyWarning(const std::vector<platform::InspectRecord>& screen) {
  constexpr const char* kWarningBox = "Warning!";
  constexpr int kBuyWarningText = 1816;
  bool inside = false, visible = false;
  for (const platform::InspectRecord& r : screen) {
    if (r.depth == 0) {
      inside = r.kind == "window" && r.Field("text") == kWarningBox;
      visible = r.Field("visible") == "1";
    } else if (inside && visible && r.kind == "window" && r.Field("id") == std::to_string(kBuyWarningText)) {
      return r.Field("text");
    }
  }
  return "";
}

// A target that cannot be found or asked counts as disabled, so this also waits for a window that
// does not exist yet.
bool WaitEnabled(testdriver::Driver& driver, const testdriver::Target& target) {
  return e2e::WaitUntil([&] { return driver.Enabled(target).value_or(false); }, e2e::RoadWait());
}

bool OpenOrderEntry(testdriver::Driver& driver) {
  const testdriver::Target main("", "NARVWndClass", 0);
  // The main window must be enabled before F3 is sent, and the new window before the caller types.
  // Waiting for the name combo shows that the window has its controls, not just its frame.
  return WaitEnabled(driver, main) && driver.Key(main, platform::VK_F3) &&
         driver.WaitWindow({kOrderEntry, kEquityNameCombo}, e2e::RoadWait()) && WaitEnabled(driver, {kOrderEntry});
}

bool ChooseScrip(testdriver::Driver& driver, const testexchange::GeneratedEquity& equity, bool withBestRates) {
  // A window just shown may not take keys yet: the loop types again until
  // the name line shows the scrip.
  driver.Type({kOrderEntry, kEquityNameCombo}, equity.id);
  return e2e::WaitUntil(
      [&] {
        // Trailing blanks are cut before the comparison, so padding in the name line does not
        // matter. The check comes before the retyping, so a scrip already shown is left alone.
        const bool named = TrimRight(driver.Text({kOrderEntry, kScripName}).value_or("")) == equity.name;
        if (named && (!withBestRates ||
                      driver.Text({kOrderEntry, kTouchline}).value_or("").find("S :") != std::string::npos))
          return true;
        // Typed again: the window's type-ahead may have run the id onto an
        // earlier one, and choosing the scrip again shows its best rates once
        // the feed has moved it.
        driver.Type({kOrderEntry, kEquityNameCombo}, equity.id);
        return false;
      },
      e2e::RoadWait());
}

bool ChooseBuy(testdriver::Driver& driver) {
  // A Buy already ticked shows no change when pressed again: Sell first.
  const std::optional<bool> buy = Checked(driver, kBuy);
  // Without knowing the current side there is no way to tell whether Sell must come first, so no
  // answer ends the step.
  if (!buy) return false;
  if (*buy && !PressAndWaitChecked(driver, kSell)) return false;
  return PressAndWaitChecked(driver, kBuy);
}

// The side comes first because its click fills in a default rate that would replace a typed one.
// The texts are sent and the submit click is posted, so kdp has the fields before it takes the
// click. True means the button was pressed, not that the order was accepted: WaitForAnswer
// follows.
bool EnterBuy(testdriver::Driver& driver, const BuyOrder& order) {
  if (!ChooseBuy(driver)) return false;
  const std::pair<int, const std::string*> fields[] = {{kQuantity, &order.quantity},
                                                       {kRate, &order.rate},
                                                       {kClient, &order.client},
                                                       {kProtection, &order.protection}};
  for (const auto& [id, text] : fields)
    if (!text->empty() && !driver.SetText({kOrderEntry, id}, *text)) return false;
  if (order.retention >= 0 && !driver.Choose({kOrderEntry, kRetention}, order.retention)) return false;
  return driver.Press({kOrderEntry, order.submit});
}

bool WaitForAnswer(testdriver::Driver& driver) {
  return e2e::WaitUntil(
      [&] {
        // An empty line is not an answer, and the waiting text is compared exactly, its leading
        // blank included. The limit button must be enabled again as well, so that the next order
        // can be pressed.
        const std::string status = driver.Text({kOrderEntry, kStatus}).value_or("");
        return !status.empty() && status != kPleaseWait && driver.Enabled({kOrderEntry, kLimit}).value_or(false);
      },
      e2e::RoadWait());
}

std::string Status(testdriver::Driver& driver) {
  return "; the status line reads \"" + driver.Text({kOrderEntry, kStatus}).value_or("?") + "\"";
}

// Each poll rebuilds `seen` before the check runs. A row of cells A and B with two text colours
// reads "A|B| fg=0000FF,000000", with " (selected)" after it when it is selected.
bool WaitForRows(testdriver::Driver& driver, const testdriver::Target& list,
                 const std::function<bool(const std::vector<testdriver::Row>&)>& check, std::string& seen) {
  return e2e::WaitUntil(
      [&] {
        const std::optional<std::vector<testdriver::Row>> rows = driver.Rows(list);
        // Leaves before `seen` is cleared, so a failed read keeps the last rows that could be read
        // for the message.
        if (!rows) return false;
        seen.clear();
        for (const testdriver::Row& row : *rows) {
          for (const std::string& cell : row.cells) seen += cell + "|";
          char colour[16];
          for (size_t k = 0; k < row.textColors.size(); ++k) {
            std::snprintf(colour, sizeof colour, "%s%06X", k ? "," : " fg=", unsigned(row.textColors[k]));
            seen += colour;
          }
          seen += row.selected ? " (selected)\n" : "\n";
        }
        return check(*rows);
      },
      e2e::RoadWait());
}


e2e::RoadOptions TradeFileRoadOptions(const e2e::RoadRun& run, const std::string& control) {
  e2e::RoadOptions options;
  // The count and seed must match kEquities and kSeed, otherwise StagedMarket and PickEquity would
  // describe another market than the exchange's. This builds the options only; the road starts the
  // run itself.
  options.exchangeArguments = {"--journal", Journal(run).string(), "--equities", "12", "--seed", "1",
                               "--control", control};
  options.boxScript = std::string(kOrderQuestionAnswers) +
                      "\"Message\" \" Do you wish to download Trades file of*\" -> YES\n"
                      "\"Message\" \"Trades file of * has already been downloaded.*\" -> YES\n";
  options.launcherToken = false;
  options.olderHost = true;
  return options;
}

// The path is not typed into any window here: `file` is read only to show its content when lines
// fail to load.
bool SubmitRectificationFile(testdriver::Driver& driver, const std::filesystem::path& file, int lines,
                             const std::string& status, std::string& why) {
  constexpr const char* kTrades = "Saudas";
  constexpr int kBatchUpload = 8032;
  constexpr const char* kBatch = "Batch upload";
  constexpr int kLoadFile = 8034, kSubmit = 8035, kSelectAll = 8037, kBatchList = 8040, kBatchStatus = 8041;
  constexpr const char* kLoadErrors = "Trades - Load File Errors";
  constexpr int kLoadErrorsList = 8045, kTotalRecord = 8046, kErrorCount = 8047, kErrorsOk = 8048;
  const auto failed = [&](const std::string& reason) {
    why = reason;
    return false;
  };
  if (!driver.Command({kTrades}, kBatchUpload) || !driver.WaitWindow({kBatch}, e2e::RoadWait()) ||
      !driver.Press({kBatch, kLoadFile}) || !driver.WaitWindow({kLoadErrors}, e2e::RoadWait()) ||
      !driver.WaitText({kLoadErrors, kTotalRecord}, std::to_string(lines), e2e::RoadWait()))
    return failed(driver.Error());
  // The error count is read only after the total has reached `lines`, so a zero shown before the
  // load finished is not taken for success.
  if (!driver.WaitText({kLoadErrors, kErrorCount}, "0", e2e::RoadWait())) {
    std::string rows;
    for (const auto& r : driver.Rows({kLoadErrors, kLoadErrorsList}).value_or(std::vector<testdriver::Row>{}))
      for (const auto& c : r.cells) rows += c + (&c == &r.cells.back() ? "\n" : " | ");
    return failed(driver.Error() + "\n" + rows + e2e::ReadText(file));
  }
  if (!driver.Press({kLoadErrors, kErrorsOk})) return failed(driver.Error());
  std::string seen;
  // The list must hold exactly the file's lines before all are selected, or the submit could cover
  // only part of them.
  if (!WaitForRows(driver, {kBatch, kBatchList},
                   [&](const std::vector<testdriver::Row>& rows) { return int(rows.size()) == lines; }, seen))
    return failed("the batch list does not hold the file's lines:\n" + seen);
  if (!driver.WaitWindow({kBatch, kSelectAll}, e2e::RoadWait()) || !driver.Press({kBatch, kSelectAll}) ||
      !driver.Press({kBatch, kSubmit}) || !driver.WaitText({kBatch, kBatchStatus}, status, e2e::RoadWait()))
    return failed(driver.Error());
  return true;
}

// The scan does not stop at the first hit, so the latest matching line is returned. A matching
// line written before the call counts too.
std::optional<std::string> WaitForJournalWord(const std::filesystem::path& journal, const std::string& word) {
  std::optional<std::string> found;
  e2e::WaitUntil(
      [&] {
        for (const std::string& line : JournalLines(journal))
          if (Has(line, word)) found = line;
        return found.has_value();
      },
      e2e::RoadWait());
  return found;
}

// The quantity shown in the panel proves the click was taken; texts set earlier would be
// overwritten when the panel fills. Total and revealed get the same value, so the whole quantity
// is disclosed.
bool ChangePendingOrder(testdriver::Driver& driver, int row, const std::string& quantity,
                        const std::string& newQuantity, const std::string& newRate) {
  constexpr int kTotalBox = 179, kRevealedBox = 1598, kRateBox = 177, kChange = 188;
  // The click fills the modify panel from the order first.
  return driver.SelectRow({kPending, kPendingList}, row) &&
         driver.WaitText({kPending, kTotalBox}, quantity, e2e::RoadWait()) &&
         driver.SetText({kPending, kTotalBox}, newQuantity) && driver.SetText({kPending, kRevealedBox}, newQuantity) &&
         driver.SetText({kPending, kRateBox}, newRate) && driver.Press({kPending, kChange});
}

bool DeletePendingOrder(testdriver::Driver& driver, int row) {
  constexpr int kDelete = 189;
  return driver.SelectRow({kPending, kPendingList}, row) && driver.Press({kPending, kDelete});
}

bool GrabBuyOddLots(e2e::RoadRun& run, testdriver::Driver& driver, std::string& why) {
  constexpr const char* kDetails = "Logon Details";
  constexpr int kDetailsStatus = 163;
  constexpr const char* kGrab = "Grab Odd Lots*";  // the caption goes on with the limits
  constexpr int kRefresh = 1048, kBuyList = 1049, kSellList = 1052, kBuyOrders = 164, kGrabClient = 1053,
                kGrabBuy = 1067, kGrabStatus = 1055;
  // Needs the exact count, 0 included. A list that cannot be read is not taken for an empty one.
  const auto rows = [&](int list, size_t count) {
    return e2e::WaitUntil(
        [&] {
          const auto now = driver.Rows({kGrab, list});
          return now && now->size() == count;
        },
        e2e::RoadWait());
  };
  const auto failed = [&](const std::string& reason) {
    why = reason;
    return false;
  };
  if (!run.WaitForScreen([&](const auto& s) {
        return e2e::ControlText(s, kDetails, kDetailsStatus) == "Personal download Over.";
      }))
    return failed("the downloads did not end");
  if (!driver.Key({"", "NARVWndClass", 0}, platform::VK_F7, platform::kControl) ||
      !driver.WaitWindow({kGrab, kRefresh}, e2e::RoadWait()) || !driver.Press({kGrab, kRefresh}))
    return failed(driver.Error() + "\n" + run.Boxes());
  if (!rows(kBuyList, 3) || !rows(kSellList, 2))
    return failed("the refreshed books are not listed: status \"" + driver.Text({kGrab, kGrabStatus}).value_or("?") +
                  "\"");
  // The rows are selected one after another, and the order count of 3 awaited below shows that the
  // selections added up before the grab is pressed.
  for (int row = 0; row < 3; ++row)
    if (!driver.SelectRow({kGrab, kBuyList}, row)) return failed(driver.Error());
  if (!driver.WaitText({kGrab, kBuyOrders}, "3", e2e::RoadWait()) || !driver.SetText({kGrab, kGrabClient}, "C001") ||
      !driver.Press({kGrab, kGrabBuy}))
    return failed(driver.Error());
  // "Buy Grab successful.Refreshing. Please wait..." stands until the
  // refresh's answers come; the log line says it was written.
  if (!run.WaitForLog("buy grab of 3 odd lots accepted: refreshing"))
    return failed("the grab was not accepted\n" + run.Boxes());
  // The empty buy list together with two sell rows shows that the refresh came back and that only
  // the buy side was used up.
  if (!driver.WaitText({kGrab, kGrabStatus}, "No Odd Lot Buy Orders Available", e2e::RoadWait()) ||
      !rows(kBuyList, 0) || !rows(kSellList, 2))
    return failed("the lists were not refreshed: " + driver.Error());
  return true;
}

// For a lot of 50, a reference of 10000 and a tick of 5 this asks for 50 and then 100 shares at
// 99.95. It stops at the first refusal, so a failure on the second leaves the first trade booked.
std::string SeedTwoTrades(const std::function<std::string(const std::string&)>& ask, const Pick& pick) {
  const int32_t lot = pick.equity.marketLot > 0 ? pick.equity.marketLot : 1;
  const int64_t paise = pick.reference.price - pick.reference.tick;
  for (int32_t lots : {1, 2}) {
    const std::string seeded = ask("trade EQ 101 " + std::to_string(pick.equity.code) + " B " +
                                   std::to_string(lots * lot) + " " + Rupees(paise) + " " + kClientId + " A1");
    // An empty reply is turned into "no answer", because an empty result means success to the
    // caller.
    if (seeded.rfind("ok trade ", 0) != 0) return seeded.empty() ? "no answer" : seeded;
  }
  return {};
}

}  // namespace orderroad
