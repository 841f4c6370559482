/*
 * Turns a scrip's purpose text and date fields into the shared corporate action rows and returns
 * how many were filled. A single read position moves through the text while fixed stages each take
 * a segment if the next character is their letter, and addRow writes the row. A text that no stage
 * matches still gives one row, unless it is empty or starts with a space.
 */
#include "workstation/marketinfo/scriphelp/corporate_action_text.h"

#include <cstring>
#include <string>
#include <string_view>

#include "ipc/scrip_master_record.h"
#include "protocol/byte_reader.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/watch/corporate_actions.h"

namespace {

std::string_view TrimmedLineEnd(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

}  // namespace

int ParseCorporateActionText(int32_t scrip) {
  CorporateActionRowTable& rows = CorporateActionRows();
  // Emptied before the range check, so a refused scrip leaves no rows of the one parsed before.
  rows.fill(CorporateActionRow{});
  const auto& master = ScripMaster().scripMaster;
  if (scrip < 0 || static_cast<size_t>(scrip) >= master.size()) return 0;
  const ScripMasterRecord& s = master[static_cast<size_t>(scrip)];
  const std::string_view text = protocol::FixedText(s.Purpose);
  int count = 0;
  auto addRow = [&](std::string_view segment, std::string_view exDate) {
    if (static_cast<size_t>(count) >= rows.size()) return;
    CorporateActionRow& row = rows[static_cast<size_t>(count++)];
    // The first three characters are the code and its separator. A segment of three or fewer gives
    // an empty purpose, and the test keeps substr(3) from throwing on a shorter one.
    PutCorporateActionText(row.purpose, segment.size() > 3 ? TrimmedLineEnd(segment.substr(3)) : std::string_view{});
    PutCorporateActionText(row.exDate, ReverseDateParts(exDate));
    PutCorporateActionText(row.bookClosureStart, ReverseDateParts(protocol::FixedText(s.BookClosureStart)));
    PutCorporateActionText(row.bookClosureEnd, ReverseDateParts(protocol::FixedText(s.BookClosureEnd)));
    PutCorporateActionText(row.recordDate, ReverseDateParts(protocol::FixedText(s.RecordDate)));
    PutCorporateActionText(row.noDeliveryStart, ReverseDateParts(protocol::FixedText(s.NoDeliveryStart)));
    PutCorporateActionText(row.noDeliveryEnd, ReverseDateParts(protocol::FixedText(s.NoDeliveryEnd)));
  };
  struct Step {
    char letter;
    std::string_view code;
    std::string_view exDate;
  };
  const std::string_view exDividend = protocol::FixedText(s.ExDividendDate);
  const Step steps[] = {{'B', "BC", exDividend},
                        {'R', "RD", exDividend},
                        {'N', "ND", exDividend},
                        {'X', "XD", exDividend},
                        {'X', "XR", protocol::FixedText(s.ExRightsDate)},
                        {'X', "XB", protocol::FixedText(s.ExBonusDate)}};
  // One position for every stage: a stage reads at most one segment from it.
  size_t at = 0;
  // For "BC:FINAL-XD:INTERIM" the B stage takes "BC:FINAL" and the dash, R and N meet an X and
  // leave the position alone, and XD reads to the end: two rows, FINAL and INTERIM.
  for (const Step& step : steps) {
    if (at >= text.size() || text[at] != step.letter) continue;
    std::string segment;
    // A dash ends the segment and is dropped; a space ends it too but stays in, to be trimmed in
    // addRow.
    while (at < text.size()) {
      const char c = text[at++];
      if (c == '-') break;
      segment.push_back(c);
      if (c == ' ') break;
    }
    addRow(std::string_view(segment).substr(0, 2) == step.code ? std::string_view(segment) : std::string_view{},
           step.exDate);
  }
  // Without a dash, find gives npos and substr takes the whole text.
  if (count == 0 && !text.empty() && text.front() != ' ') {
    const size_t dash = text.find('-');
    addRow(text.substr(0, dash), protocol::FixedText(s.ExDividendDate));
  }
  return count;
}
