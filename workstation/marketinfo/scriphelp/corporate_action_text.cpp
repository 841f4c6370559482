#include "workstation/marketinfo/scriphelp/corporate_action_text.h"

#include <cstring>
#include <string>
#include <string_view>

#include "ipc/scrip_master_record.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/watch/corporate_actions.h"

namespace {

template <size_t N>
std::string_view Field(const char (&field)[N]) {
  return std::string_view(field, strnlen(field, N));
}

std::string_view TrimmedEnd(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

}  // namespace

int ParseCorporateActionText(int32_t scrip) {
  CorporateActionRowTable& rows = CorporateActionRows();
  rows.fill(CorporateActionRow{});
  const auto& master = ScripMaster().scripMaster;
  if (scrip < 0 || static_cast<size_t>(scrip) >= master.size()) return 0;
  const ScripMasterRecord& s = master[static_cast<size_t>(scrip)];
  const std::string_view text = Field(s.Purpose);
  int count = 0;
  auto addRow = [&](std::string_view segment, std::string_view exDate) {
    if (static_cast<size_t>(count) >= rows.size()) return;
    CorporateActionRow& row = rows[static_cast<size_t>(count++)];
    PutCorporateActionText(row.purpose, segment.size() > 3 ? TrimmedEnd(segment.substr(3)) : std::string_view{});
    PutCorporateActionText(row.exDate, ReverseDateParts(exDate));
    PutCorporateActionText(row.bookClosureStart, ReverseDateParts(Field(s.BookClosureStart)));
    PutCorporateActionText(row.bookClosureEnd, ReverseDateParts(Field(s.BookClosureEnd)));
    PutCorporateActionText(row.recordDate, ReverseDateParts(Field(s.RecordDate)));
    PutCorporateActionText(row.noDeliveryStart, ReverseDateParts(Field(s.NoDeliveryStart)));
    PutCorporateActionText(row.noDeliveryEnd, ReverseDateParts(Field(s.NoDeliveryEnd)));
  };
  struct Step {
    char letter;
    std::string_view code;
    std::string_view exDate;
  };
  const Step steps[] = {{'B', "BC", Field(s.ExDividendDate)}, {'R', "RD", Field(s.ExDividendDate)},
                        {'N', "ND", Field(s.ExDividendDate)}, {'X', "XD", Field(s.ExDividendDate)},
                        {'X', "XR", Field(s.ExRightsDate)},   {'X', "XB", Field(s.ExBonusDate)}};
  // One position for every stage: a stage reads at most one segment from it.
  size_t at = 0;
  for (const Step& step : steps) {
    if (at >= text.size() || text[at] != step.letter) continue;
    std::string segment;
    while (at < text.size()) {
      const char c = text[at++];
      if (c == '-') break;
      segment.push_back(c);
      if (c == ' ') break;
    }
    addRow(std::string_view(segment).substr(0, 2) == step.code ? std::string_view(segment) : std::string_view{},
           step.exDate);
  }
  if (count == 0 && !text.empty() && text.front() != ' ') {
    const size_t dash = text.find('-');
    addRow(text.substr(0, dash), Field(s.ExDividendDate));
  }
  return count;
}
