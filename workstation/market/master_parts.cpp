/*
 * Cuts a master's text at line ends, numbers the counted parts and passes their held problems on.
 * Counting must come between CutIntoParts and NumberParts, which sums the parts' lines and
 * records.
 */
#include "workstation/market/master_parts.h"

#include <algorithm>
#include <utility>

void LineProblems::Report(int line, std::string text) {
  if (held_) {
    held_->push_back({line, std::move(text)});
  } else {
    ReportLoadProblem(state_, file_, line, std::move(text));
  }
}

std::vector<MasterPart> CutIntoParts(std::string_view data, size_t parts) {
  std::vector<MasterPart> out(parts);
  size_t begin = 0;
  for (size_t k = 0; k < parts; ++k) {
    size_t end = data.size();
    if (k + 1 < parts) {
      // The cut moves on to the next line end: 11 bytes "aa", "bbbb", "cc" with LFs in 2 parts aim
      // at 5 and cut at 8. A very long line can leave later parts empty.
      end = std::max(begin, data.size() / parts * (k + 1));
      const size_t newline = data.find('\n', end);
      end = newline == std::string_view::npos ? data.size() : newline + 1;
    }
    out[k].bytes = data.substr(begin, end - begin);
    begin = end;
  }
  return out;
}

size_t NumberParts(std::vector<MasterPart>& parts, int lineBefore) {
  size_t records = 0;
  bool ended = false;
  for (MasterPart& part : parts) {
    if (ended) part.lines = part.records = 0;
    part.lineBefore = lineBefore;
    part.firstRecord = records;
    lineBefore += int(part.lines);
    records += part.records;
    ended = ended || part.endsData;
  }
  return records;
}

void ReportHeldProblems(ScripMasterState& state, const std::filesystem::path& file, std::vector<MasterPart>& parts) {
  for (MasterPart& part : parts) {
    for (HeldProblem& problem : part.problems) ReportLoadProblem(state, file, problem.line, std::move(problem.text));
  }
}
