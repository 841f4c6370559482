// The delivery statement of `DELV`: from one auction delivery file ("DELY"),
// the records of the deliver-to side ('B') as delivery forms at fixed lines
// and columns, two forms a block of 18 lines, always one job of the printer
// "prn".
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "dorvik/framework/report_sink.h"
#include "dorvik/framework/report_steps.h"
#include "dorvik/records/auction_records.h"

namespace dorvik {

inline constexpr int kDeliveryFormsCommand = 40033;
inline constexpr int kDeliveryFormsSelector = 2021;
inline constexpr int kDeliveryFormsFilter = 2022;
inline constexpr const char* kNoDeliveries = "No deliveries to be made for this auction ";

// From the chosen file's name: the notice number (its last three
// characters) and the date text (its 5th-6th and 7th-8th characters, day
// and month, and `year`); a name shorter than 8 characters gives an empty
// date text.
struct DeliveryNameTexts {
  std::string noticeNo, dateText;
};
DeliveryNameTexts DeliveryNameTextsOf(std::string_view name, int year);

// The blocks of slot pairs (0, 1), (2, 3) ... while the left slot is below
// `count`; `kept` the 'B' records in file order. The number of forms
// printed.
int PrintDeliveryForms(ReportWriter& out, const AuctionHeader& header, const std::vector<AuctionDelivery>& kept,
                       uint64_t count, const DeliveryNameTexts& texts);

// One "&Print to Printer": kComplete after "PRINTING COMPLETE" (the path
// stays), kReset after a refusal (the dialog empties its path). With no
// form printed the "no deliveries" text goes to `standardOutput` and stays
// in the Reply line.
RunEnd RunDeliveryForms(const std::filesystem::path& path, const DeliveryNameTexts& texts, const SinkOpener& open,
                        ReportUi& ui, std::ostream& standardOutput);

}  // namespace dorvik
