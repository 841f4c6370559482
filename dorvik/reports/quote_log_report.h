// The quote log report of `PRNTQUOTELOG`: a "Qo..." file's quotes, two lines
// each (bid and offer), sorted by the user's key, 1 to 25 quotes a page. The
// file's header is checked when it is loaded; the print counts, reads and
// sorts its records, then opens the output (only then) and writes the pages.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dorvik/framework/report_sink.h"
#include "dorvik/framework/report_steps.h"
#include "dorvik/records/quote_log_records.h"

namespace dorvik {

enum class QuoteLogSort { kTime, kScripCode, kScripId, kBidClientId, kOfferClientId };

struct QuoteLogFile {
  std::filesystem::path path;  // empty: no file loaded
  std::string name;            // as chosen, for the file information
  bool lendingFile = false;
};

struct QuoteLogOptions {
  std::string linesPerPage = "25";
  bool toFile = false;  // "File"; else "Printer" ("prn")
  std::string outName;
  QuoteLogSort sort = QuoteLogSort::kTime;
  std::filesystem::path outputFolder;
};

// Load File's check of a chosen file: it opens and its header is 'N','Q'
// (a file shorter than its header is refused as invalid). False after the
// box it showed.
bool CheckQuoteLogFile(const std::filesystem::path& path, ReportUi& ui);

// By the time of day (hhmmss), then the quote id.
int CompareQuotesByTime(const Quote& a, const Quote& b);
// "Time" keeps the file order; every other key ends with the time order.
void SortQuotes(std::vector<Quote>& quotes, QuoteLogSort sort);
// 'A', 'U' or 'D' of codes 1 to 6; a blank for any other.
char QuoteActionLetter(int16_t actionCode);

void PrintQuoteLog(ReportWriter& out, const protocol::ExportFileHeader& header, const std::vector<Quote>& quotes,
                   int linesPerPage, bool lendingFile);

// kComplete after "Printing Complete"; kKept when the records could not be
// held (the file stays loaded); kReset after every other refusal.
RunResult RunQuoteLogReport(const QuoteLogFile& input, const QuoteLogOptions& options, const SinkOpener& open,
                            ReportUi& ui);

}  // namespace dorvik
