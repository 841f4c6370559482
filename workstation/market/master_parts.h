// The large text masters read in parts, each part a run of whole lines on a
// thread of its own: the parts cut and numbered, and the problems of their
// lines held for the calling thread, which reports them in line order.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_lines.h"
#include "workstation/market/load_parts.h"
#include "workstation/market/scrip_master_state.h"

// A line's problem that a part read on another thread holds for the calling
// thread to report.
struct HeldProblem {
  int line = 0;
  std::string text;
};

// Where the problems of a master's lines go: straight into the load's report
// (the calling thread), or held in a part's list (a part's thread).
class LineProblems {
 public:
  LineProblems(ScripMasterState& state, const std::filesystem::path& file) : state_(state), file_(file) {}
  LineProblems(ScripMasterState& state, const std::filesystem::path& file, std::vector<HeldProblem>& held)
      : state_(state), file_(file), held_(&held) {}

  void Report(int line, std::string text);

 private:
  ScripMasterState& state_;
  const std::filesystem::path& file_;
  std::vector<HeldProblem>* held_ = nullptr;
};

// A run of whole lines of a text master, read on a thread of its own.
struct MasterPart {
  std::string_view bytes;
  int lineBefore = 0;      // the number of the line before its first
  size_t lines = 0;        // its lines before the end of the file's data
  size_t records = 0;      // those of them that make a record
  bool endsData = false;   // a line in it ends the file's data
  size_t firstRecord = 0;  // how many records of the file come before its first
  std::vector<HeldProblem> problems;
};

// `data` cut into `parts` runs of whole lines of about the same size.
std::vector<MasterPart> CutIntoParts(std::string_view data, size_t parts);

// Once each part's lines, records and end are counted: numbers the parts'
// lines on from `lineBefore` and their records from 0, a part after the one
// that ends the data keeping none. Returns the records of the whole file.
size_t NumberParts(std::vector<MasterPart>& parts, int lineBefore);

// `data` (whole lines, the first numbered lineBefore + 1) cut into the
// pieces of a pass on `threads` threads (LoadPieces) and counted on them:
// each part's lines before the first that `ends(line)` (which ends the
// file's data), and those of them `keyed(line)` makes a record of; then
// numbered (NumberParts). Returns the parts; the last data line's number is
// LastDataLine's.
template <class Ends, class Keyed>
std::vector<MasterPart> CountedParts(std::string_view data, size_t threads, int lineBefore, Ends ends, Keyed keyed) {
  std::vector<MasterPart> parts = CutIntoParts(data, LoadPieces(threads, data.size()));
  RunLoadParts(parts.size(), [&](size_t k) {
    MasterPart& part = parts[k];
    ForEachLine(part.bytes, [&](std::string_view line) {
      if (ends(line)) {
        part.endsData = true;
        return false;
      }
      ++part.lines;
      if (keyed(line)) ++part.records;
      return true;
    });
  }, threads);
  NumberParts(parts, lineBefore);
  return parts;
}

// The number of the last data line of counted parts, and their records.
inline int LastDataLine(const std::vector<MasterPart>& parts) {
  return parts.back().lineBefore + int(parts.back().lines);
}
inline size_t DataRecords(const std::vector<MasterPart>& parts) {
  return parts.back().firstRecord + parts.back().records;
}

// The parts' held problems reported on the calling thread, in line order.
void ReportHeldProblems(ScripMasterState& state, const std::filesystem::path& file, std::vector<MasterPart>& parts);
