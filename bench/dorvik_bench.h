// What dorvik32's report benches share: a ui that answers Yes, and the loop
// that times one report into memory against reading its input and writing
// as many bytes as it wrote (counter "ratio").
#pragma once

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "dorvik/framework/report_sink.h"
#include "dorvik/framework/report_steps.h"
#include "platform/window/message_box.h"
#include "protocol/export_file_header.h"
#include "protocol/order_log.h"

namespace dorvikbench {

// Builds input files in the temp directory from the record index rather than from random numbers,
// and times a report over them. A bench makes its file with TradeFile or OrderLogFile, which both
// start it with BenchHeader, and can then hand the path and a callback to TimeAgainstReadAndWrite.
// That loop gives the callback an opener whose sinks write to a string, and the string's final
// size sets how much the baseline has to copy. YesUi answers the boxes a report shows on the way,
// so nothing waits for a person.
struct YesUi : dorvik::ReportUi {
  int Box(std::string_view, std::string_view, uint32_t flags, bool) override {
    // The low four bits hold the button set and the icon bits sit above them, so a Yes/No box with
    // an icon still matches.
    return (flags & 0xF) == platform::MB_YESNO ? platform::IDYES : platform::IDOK;
  }
  void Reply(std::string_view) override {}
  void Busy(bool) override {}
};

// `report` prints `input` through the opener it is given.
inline void TimeAgainstReadAndWrite(benchmark::State& state, const std::filesystem::path& input,
                                    const std::function<void(const dorvik::SinkOpener&)>& report) {
  double reportSeconds = 0, baselineSeconds = 0;
  size_t written = 0;
  for (auto _ : state) {
    std::string bytesOut;
    const auto a = std::chrono::steady_clock::now();
    // The opener ignores the name it is given and puts each sink on bytesOut. The string is held
    // by reference and starts unreserved, so its growth counts as report time.
    report([&bytesOut](const std::string&) { return std::make_unique<dorvik::MemorySink>(bytesOut); });
    const auto b = std::chrono::steady_clock::now();
    std::ifstream in(input, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string copy;
    copy.reserve(bytesOut.size());
    // Repeats the input until the copy is as long as the report: 1,000 bytes read and 2,500
    // reported give appends of 1,000, 1,000 and 500. The input must hold at least one byte for the
    // copy to grow.
    while (copy.size() < bytesOut.size())
      copy.append(bytes, 0, std::min(bytes.size(), bytesOut.size() - copy.size()));
    benchmark::DoNotOptimize(copy.data());
    const auto c = std::chrono::steady_clock::now();
    reportSeconds += std::chrono::duration<double>(b - a).count();
    baselineSeconds += std::chrono::duration<double>(c - b).count();
    written = bytesOut.size();
  }
  // A ratio of summed times, not a mean of ratios per pass; a baseline of zero gives 0 instead of
  // a division by zero.
  state.counters["ratio"] = baselineSeconds > 0 ? reportSeconds / baselineSeconds : 0;
  state.counters["report_bytes"] = static_cast<double>(written);
}

// The header of a bench's input file, dated dd-12-2026.
inline protocol::ExportFileHeader BenchHeader(char type, char kind, int32_t member, int32_t trader, int day) {
  protocol::ExportFileHeader h{};
  h.fileType = static_cast<uint8_t>(type);
  h.fileKind = static_cast<uint8_t>(kind);
  h.memberId = member;
  h.traderId = trader;
  h.day = static_cast<uint16_t>(day);
  h.month = 12;
  h.century = 20;
  h.year = 26;
  return h;
}

// A 'V' trade file of `records` 144-byte records over 997 scrips and
// `clients` client ids, written once per size.
inline std::filesystem::path TradeFile(int64_t records, int clients) {
  namespace fs = std::filesystem;
  const fs::path path = fs::temp_directory_path() / ("dorvik_bench_" + std::to_string(getpid()) + "_" +
                                                     std::to_string(records) + "_" + std::to_string(clients) + ".B01");
  // The name carries process id, record count and client count, so a repeated run finds its file
  // while another size gets its own.
  if (fs::exists(path)) return path;
  const protocol::ExportFileHeader h = BenchHeader('V', 'T', 4321, 7, 16);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&h), sizeof h);
  for (int64_t i = 0; i < records; ++i) {
    protocol::TradeFile r{};
    r.scripCode = 500000 + static_cast<int32_t>(i % 997);
    std::snprintf(r.scripId, sizeof r.scripId, "SCRIP%d", static_cast<int>(i % 997));
    r.tradeNumber = static_cast<uint32_t>(i);
    r.rate = 10000 + static_cast<int32_t>(i % 5000);
    r.quantity = 1 + static_cast<int32_t>(i % 100);
    std::snprintf(r.tradeTime, sizeof r.tradeTime, "%02d:%02d:%02d", 9 + static_cast<int>(i % 6),
                  static_cast<int>(i % 60), static_cast<int>((i / 60) % 60));
    // 7919 is prime, so unless `clients` is a multiple of it, the first `clients` records meet
    // each id once, in scattered order. With 100,000 clients, records 0, 1 and 13 get C0000000,
    // C0007919 and C0002947.
    std::snprintf(r.clientId, sizeof r.clientId, "C%07d", static_cast<int>((i * 7919) % clients));
    r.side = i % 2 ? 'S' : 'B';
    r.kind = 'L';
    // The header's member number followed by 14 digits of index: record 5 gets 432100000000000005,
    // which needs the 64-bit LL arithmetic.
    r.orderId = 4321LL * 100000000000000LL + i;
    std::memcpy(r.clientTypeName, "CLIENT", 6);
    out.write(reinterpret_cast<const char*>(&r), sizeof r);
  }
  return path;
}

// kdp's order file "Or..." of `records` order events over 997 scrips, its
// order numbers those of `orderNumber(i)`; `each` sees every record written.
inline std::filesystem::path OrderLogFile(const std::string& name, int64_t records,
                                          const std::function<int64_t(int64_t)>& orderNumber,
                                          const std::function<void(const protocol::OrderLogRecord&)>& each = {}) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
  const protocol::ExportFileHeader h = BenchHeader('N', 'O', 1001, 101, 15);
  // Unlike TradeFile there is no check for an existing file: it is truncated and written again, so
  // `each` sees the records on every call.
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&h), sizeof h);
  for (int64_t i = 0; i < records; ++i) {
    protocol::OrderLogRecord r{};
    r.scripCode = 500000 + static_cast<int32_t>((i * 7919) % 997);
    // The id comes from the whole code, so its number is not the offset from 500000: code 500000
    // gives SCRIP503. Codes and ids still pair one to one.
    std::snprintf(r.scripId, sizeof r.scripId, "SCRIP%d", static_cast<int>(r.scripCode % 997));
    r.quantity = 1 + static_cast<int32_t>(i % 100);
    r.limitRate = 10000 + static_cast<int32_t>(i % 5000);
    r.orderNumber = orderNumber(i);
    r.retention = static_cast<uint16_t>(i % 5);
    r.orderType = 'L';
    r.side = i % 2 ? 'S' : 'B';
    r.time[0] = static_cast<uint8_t>(9 + i % 6), r.time[1] = static_cast<uint8_t>(i % 60);
    r.time[2] = static_cast<uint8_t>((i / 60) % 60);
    r.eventCode = static_cast<int16_t>(1 + i % 3);
    std::snprintf(r.clientId, sizeof r.clientId, "C%07d", static_cast<int>((i * 31) % 100003));
    // Text and event code both hang on i % 3: code 1 goes with the MODIFIED text, codes 2 and 3
    // with ACCEPTED.
    std::snprintf(r.message, sizeof r.message, "ORDER %s", i % 3 ? "ACCEPTED" : "MODIFIED BY THE TRADER");
    r.recordKind = 'N';
    out.write(reinterpret_cast<const char*>(&r), sizeof r);
    // The default `each` is empty, and calling an empty std::function throws.
    if (each) each(r);
  }
  return path;
}

}  // namespace dorvikbench
