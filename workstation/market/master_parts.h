// The large text masters read in parts, each part a run of whole lines on a
// thread of its own: the parts cut and numbered, and the problems of their
// lines held for the calling thread, which reports them in line order.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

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

// The parts' held problems reported on the calling thread, in line order.
void ReportHeldProblems(ScripMasterState& state, const std::filesystem::path& file, std::vector<MasterPart>& parts);
