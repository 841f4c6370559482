// The test exchange's report web server for a road: the real
// kdp-report-server on loopback at a free port, its journal of every request
// (byte for byte) in the road's folder, and its answer mode changed through
// its standard input ("mode NAME"). kdp finds it through KDP_REPORT_SERVER
// and KDP_REPORT_SERVER_PORT, which Start sets in this process's environment
// for the kdp the road starts next.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace e2e {

class RoadReportServer {
 public:
  RoadReportServer() = default;
  ~RoadReportServer();
  RoadReportServer(const RoadReportServer&) = delete;
  RoadReportServer& operator=(const RoadReportServer&) = delete;

  // Starts it with its files in `folder`; false with Error() when it did not come up in time.
  bool Start(const std::filesystem::path& folder);
  // Changes the answer mode (normal, stall, 404, ...); false when the server said no.
  bool SetMode(const std::string& mode);
  // Every request it took, as the journal holds them.
  std::string Journal() const;
  uint16_t Port() const { return port_; }
  const std::string& Error() const { return error_; }
  void Stop();

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  uint16_t port_ = 0;
  std::filesystem::path folder_;
  std::string error_;
};

}  // namespace e2e
