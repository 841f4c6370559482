// What the benchmarks that run the real gateway share: the workstation's
// request bodies, the gateway's folder (definition files, site file, profile,
// master files), waiting for the port the gateway writes, and the trader's
// log-on over a plain link client.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/loopback_relay.h"
#include "gaqd/messages/definition_writer.h"
#include "gaqd/messages/message_catalog.h"
#include "platform/files/profile.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/process.h"
#include "protocol/start_word.h"
#include "testing/exchange/narvplus/narvplus_host.h"
#include "protocol/byte_reader.h"

namespace benchroad {

// A request body of `length` bytes that begins with its code.
inline std::vector<uint8_t> Body(int32_t code, size_t length) {
  std::vector<uint8_t> b(length, 0);
  protocol::StoreLe32(b.data(), uint32_t(code));
  return b;
}

// A day limit buy of `quantity` at `rate`: below the counterparty's bids it
// rests and is answered once, at the reference it trades.
inline std::vector<uint8_t> DayLimitBuy(int32_t scrip, int32_t quantity, int32_t rate) {
  std::vector<uint8_t> b = Body(1025, 128);
  protocol::StoreLe32(b.data() + 4, uint32_t(scrip));
  protocol::StoreLe32(b.data() + 8, (10u << 16) | 1u);
  protocol::StoreLe32(b.data() + 12, uint32_t(quantity));
  protocol::StoreLe32(b.data() + 16, uint32_t(quantity));
  protocol::StoreLe32(b.data() + 20, uint32_t(rate));
  protocol::StoreLe16(b.data() + 70, 1);
  for (size_t at : {72u, 84u, 97u}) std::memcpy(b.data() + at, "CLIENT01", 8);
  b[116] = 'A';
  b[117] = 'B';
  b[118] = 'L';
  b[119] = 'B';
  protocol::StoreLe16(b.data() + 120, 20);
  protocol::StoreLe16(b.data() + 124, 2);
  return b;
}

// A master file of one row: 30 columns, `first` then zeros.
inline std::string Csv(const std::string& first) {
  std::string header = "COL", line = first;
  for (int i = 1; i < 30; ++i) {
    header += ",COL";
    line += ",0";
  }
  return header + "\n" + line + "\n";
}

// The gateway's folder: its definition files, the site file `narvIni`, the
// workstation profile and one-row master files. False with `error` when the
// definitions cannot be written.
inline bool WriteGatewayFolder(const std::filesystem::path& folder, const std::string& narvIni, std::string& error) {
  std::filesystem::create_directories(folder / "Master files");
  std::filesystem::create_directories(folder / "PROFILE");
  if (!WriteDefinitionFiles(BuiltInMessageCatalog(), folder, error)) return false;
  std::ofstream(folder / "Narv.ini") << narvIni;
  std::ofstream(folder / "PROFILE/KDP.INI") << "[RSC]\nTermId=BBC\n";
  for (const char* n : {"EQD_CO150324.csv", "VFX_CO150324.csv"}) std::ofstream(folder / "Master files" / n) << Csv("900001");
  for (const char* n : {"EQD_SPD_CO150324.csv", "VFX_SPD_CO150324.csv"}) std::ofstream(folder / "Master files" / n) << Csv("0");
  return true;
}

// The NARVPlus host of the equity segment only, with `scrip` at `reference`
// (tick 5) and a counterparty deep enough never to run dry.
inline testexchange::NarvPlusHostOptions EquityHostOptions(int32_t scrip, int64_t reference) {
  testexchange::NarvPlusHostOptions options;
  options.enabled = {true, false, false};
  options.engine.liquidity.quantityPerLevel = 1 << 30;
  options.prepareMarket = [scrip, reference](testexchange::HostEngine& engine) {
    engine.SetReference(testexchange::HostSegment::kEquity, scrip, reference, 5);
  };
  return options;
}

// The install folder a bench starts its programs from: the one the
// environment variable `variable` names, to set two builds side by side,
// else the build's own.
inline std::string InstallFolderFrom(const char* variable) {
  const char* other = std::getenv(variable);
  return other && *other ? other : KDP_INSTALL_DIR;
}

// The build's gateway (or the one in the folder `KDP_BENCH_GATEWAY_DIR`
// names) started headless in the current folder under the namespace `ns`;
// false with `error` when it does not start.
inline bool StartGateway(const std::string& ns, platform::Process& gateway, std::string& error) {
  platform::StartOptions start;
  start.installFolder = InstallFolderFrom("KDP_BENCH_GATEWAY_DIR");
  start.environment = {{"KDP_DISPLAY", "headless"}, {"KDP_NAMESPACE", ns}};
  platform::StartResult started = platform::StartProgram("Gaqd", {std::string(kDefaultGatewayStartWord)}, start);
  if (!started.Started()) {
    error = "Gaqd does not start: " + started.detail;
    return false;
  }
  gateway = std::move(started.process);
  return true;
}

// The port the gateway writes into the site file of the current folder once
// it listens; 0 when none comes within `limit`.
inline uint16_t WaitGatewayPort(platform::Duration limit) {
  const auto deadline = platform::Now() + limit;
  for (;;) {
    const int p = platform::GetPrivateProfileInt("RSC", "GAQPort", 0, ".\\narv.ini");
    if (p >= 6001 && p <= 19999) return uint16_t(p);
    if (platform::Now() >= deadline) return 0;
    platform::SleepFor(std::chrono::milliseconds(5));
  }
}

// Registers member 1001 with `registration` (its code) and logs trader 101
// on with `password`; empty when the log-on is accepted, else what failed.
inline std::string LogOn(benchnet::LinkClient& link, int32_t registration, const char* password) {
  std::vector<uint8_t> hello = Body(registration, 16);
  protocol::StoreLe32(hello.data() + 8, 1001);
  std::vector<uint8_t> logon = Body(1131, 20);
  std::memcpy(logon.data() + 4, password, std::min<size_t>(std::strlen(password), 8));
  logon[15] = 'E';
  protocol::StoreLe32(logon.data() + 16, 101);
  if (!link.SendFrame(-1, hello) || !link.ReadFrame() || !link.SendFrame(1, logon)) {
    return "the workstation link does not register";
  }
  auto reply = link.FrameWithCode(1131);
  if (!reply || protocol::LoadLe16(reply->data() + 12) != 0) return "the log-on fails";
  return {};
}

}  // namespace benchroad
