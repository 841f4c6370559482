// The incremental master update and LZ expansion against plain copies:
//   build-h/bench/master_update_bench --benchmark_counters_tabular=true
// BM_UpdateScripMaster (10,000 increments into a 100,000-record scrip.mas,
// the whole update from date file to replaced master) against BM_CopyMaster
// (copying that master once) gives the ratio; BM_Merge over growing n + m
// shows the merge is one linear pass. BM_ExpandFile against BM_CopyFile
// shows the price of expanding a compressed download.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "common/masterfiles/incremental_update.h"
#include "platform/lz/lz_expand.h"

namespace fs = std::filesystem;
using namespace masterfiles;

namespace {

// The key sits in the first four bytes in host byte order, so size must be at least 4. The rest is
// one letter chosen by the key: 27 gives 'B'. Keys must not be negative, or the letter falls
// outside A to Z.
std::string Record(int32_t key, size_t size) {
  std::string r(size, char('A' + key % 26));
  std::memcpy(r.data(), &key, sizeof key);
  return r;
}

// n master records with even keys; m increments spread over them: every
// third one a delete, the others inserts of odd keys or replacements.
void MakeInputs(size_t n, size_t m, std::string& master, std::string& increments) {
  const auto& l = LayoutOf(MasterKind::kScrip);
  master.clear();
  increments.clear();
  for (size_t i = 0; i < n; ++i) master += Record(int32_t(i * 2), l.recordSize);
  // The inner max keeps m = 0 from dividing by zero, and the outer one keeps the step at 1 or more
  // when m exceeds n.
  const size_t step = std::max<size_t>(1, n / std::max<size_t>(1, m));
  for (size_t i = 0; i < m; ++i) {
    // Keys rise strictly, without duplicates. With n = 100000 and m = 10000 the step is 10, so i =
    // 0, 1, 2, 3 give keys 0, 21, 40, 61. Odd keys are absent from the master, so the delete at i
    // = 3 names a record that isn't there.
    const int32_t key = int32_t((i * step) * 2 + (i % 2));
    std::string r = Record(key, l.incrementRecordSize);
    // Written after the fill, so the record's filler letter can't be taken for a flag.
    r[l.deleteFlagOffset] = i % 3 == 0 ? 'D' : 'I';
    increments += r;
  }
}

fs::path Folder() {
  // The path is fixed once per process, and the process id keeps concurrent runs out of each
  // other's files.
  static const fs::path dir = fs::temp_directory_path() / ("kdp-master-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  return dir;
}

// The stream is a temporary, so the file is flushed and closed before the next statement reads it.
// Old content is truncated.
void Spit(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

void BM_Merge(benchmark::State& state) {
  const size_t n = size_t(state.range(0)), m = n / 10;
  std::string master, increments;
  MakeInputs(n, m, master, increments);
  for (auto _ : state) {
    auto out = MergeIncrements(LayoutOf(MasterKind::kScrip), master, increments);
    benchmark::DoNotOptimize(out);
  }
  // The linear fit is made against both inputs together: n = 200000 counts as 220000.
  state.SetComplexityN(int64_t(n + m));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(master.size() + increments.size()));
}
BENCHMARK(BM_Merge)->RangeMultiplier(2)->Range(12500, 200000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// Serves downloads from a local folder, so the measured update includes file copies but no
// network. Text and binary fetches both copy the bytes unchanged.
class FolderTransfer : public MasterTransfer {
 public:
  explicit FolderTransfer(fs::path host) : host_(std::move(host)) {}
  bool FetchText(const std::string& r, const fs::path& l) override { return Copy(r, l); }
  bool FetchBinary(const std::string& r, const fs::path& l) override { return Copy(r, l); }

 private:
  bool Copy(const std::string& r, const fs::path& l) {
    // With an error code the copy reports failure as false instead of throwing through the update.
    std::error_code ec;
    fs::copy_file(host_ / r, l, fs::copy_options::overwrite_existing, ec);
    return !ec;
  }
  fs::path host_;
};

struct Quiet : UpdateReporter {
  void Report(const UpdateMessage&) override {}
};

void BM_UpdateScripMaster(benchmark::State& state) {
  const auto& l = LayoutOf(MasterKind::kScrip);
  const fs::path dir = Folder() / "update";
  for (const char* d : {"host", "masters", "newrels"}) fs::create_directories(dir / d);
  std::string master, increments;
  MakeInputs(100000, 10000, master, increments);
  const std::string base = master + MakeTrailer(l.recordSize, {68, 3, "24-04-2014"}, '\0');
  // Merged once ahead of the loop, because the date file below must state the byte size of the
  // finished master, trailer included.
  const std::string merged = *MergeIncrements(l, master, increments) + MakeTrailer(l.recordSize, {68, 5, "25-04-2014"}, '\0');
  // One all-zero record follows the last increment.
  Spit(dir / "host" / "SMIN6803", increments + std::string(l.incrementRecordSize, '\0'));
  Spit(dir / "host" / "SMDATE", "2014-04-25|68|5|5|" + std::to_string(merged.size()) + "\n");
  FolderTransfer transfer(dir / "host");
  Quiet quiet;
  const IncrementalUpdateRequest request{MasterKind::kScrip, UpdateFlavour::kLauncher, dir / "masters" / "scrip.mas",
                                         dir / "newrels", "SMDATE", dir / "masters" / "SMDATE"};
  for (auto _ : state) {
    state.PauseTiming();
    // The update replaces the master, so each pass needs the old one put back, outside the timing.
    Spit(request.master, base);
    state.ResumeTiming();
    if (RunIncrementalUpdate(request, transfer, quiet).outcome != UpdateOutcome::kUpdated) {
      state.SkipWithError("the update failed");
      break;
    }
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_UpdateScripMaster)->Unit(benchmark::kMillisecond);

void BM_CopyMaster(benchmark::State& state) {
  const fs::path dir = Folder() / "copy";
  fs::create_directories(dir);
  std::string master, increments;
  // No increments are needed here; the master records match those of the update benchmark, without
  // a trailer.
  MakeInputs(100000, 0, master, increments);
  Spit(dir / "scrip.mas", master);
  for (auto _ : state) {
    fs::copy_file(dir / "scrip.mas", dir / "copy.mas", fs::copy_options::overwrite_existing);
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_CopyMaster)->Unit(benchmark::kMillisecond);

// A text master of 100,000 lines, compressed as the hosts send it.
std::string TextMaster() {
  std::string text;
  for (int i = 0; i < 100000; ++i) {
    text += std::to_string(500000 + i) + "|SCRIP" + std::to_string(i) + "|A|EQ|1|" + std::to_string(i % 977) + "\r\n";
  }
  return text;
}

void BM_ExpandFile(benchmark::State& state) {
  const fs::path dir = Folder() / "lz";
  fs::create_directories(dir);
  const std::string text = TextMaster();
  Spit(dir / "packed", platform::CompressLz(text));
  for (auto _ : state) {
    if (!platform::ExpandFile(dir / "packed", dir / "out").ok()) state.SkipWithError("expansion failed");
  }
  // Counts expanded bytes, not packed ones, so the rate compares directly with BM_CopyFile, which
  // handles the same text.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  fs::remove_all(dir);
}
BENCHMARK(BM_ExpandFile)->Unit(benchmark::kMillisecond);

void BM_CopyFile(benchmark::State& state) {
  const fs::path dir = Folder() / "plain";
  fs::create_directories(dir);
  const std::string text = TextMaster();
  Spit(dir / "plain", text);
  for (auto _ : state) {
    // The same path as a download that is not compressed.
    if (!platform::ExpandFile(dir / "plain", dir / "out").ok()) state.SkipWithError("copy failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  fs::remove_all(dir);
}
BENCHMARK(BM_CopyFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
