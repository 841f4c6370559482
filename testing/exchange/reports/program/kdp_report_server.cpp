// kdp-report-server: the test exchange's report web server.
//
//   kdp-report-server [--address A] [--port N] [--port-file PATH]
//                     [--journal PATH] [--date yyyy-mm-dd] [--rows N] [--mode NAME]
//
// Listens on A (127.0.0.1) port N (3000; 0 any free one), writes
// "REPORTS <port>" to the port file, and answers until SIGINT or SIGTERM.
// Lines on standard input change the answer
// mode: "mode NAME" (normal, 404, html, nulls, other-date, no-date, lfcr,
// bytewise, stall, silent, oversized); each is answered "ok" or "error ...".
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "testing/exchange/reports/report_server.h"

namespace {

std::atomic<bool> stopRequested{false};
void OnSignal(int) { stopRequested = true; }

int Usage(const std::string& problem) {
  std::cerr << "kdp-report-server: " << problem << "\n"
            << "usage: kdp-report-server [--address A] [--port N] [--port-file PATH] [--journal PATH]\n"
               "                         [--date yyyy-mm-dd] [--rows N] [--mode NAME]\n";
  return 2;
}

bool Number(const std::string& text, long low, long high, long& out) {
  char* end = nullptr;
  out = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && *end == '\0' && out >= low && out <= high;
}

std::string Command(testreports::ReportServer& server, const std::string& line) {
  if (line.rfind("mode ", 0) != 0) return "error unknown command";
  const auto mode = testreports::AnswerModeNamed(line.substr(5));
  if (!mode) return "error unknown mode";
  server.SetMode(*mode);
  return "ok";
}

}  // namespace

int main(int argc, char** argv) {
  testreports::ReportServerOptions options;
  options.port = 3000;
  std::string portFile;
  std::optional<testreports::AnswerMode> mode;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Usage("missing value of " + arg);
    const std::string value = argv[++i];
    long n = 0;
    if (arg == "--address") {
      options.address = value;
    } else if (arg == "--port") {
      if (!Number(value, 0, 65535, n)) return Usage("bad --port " + value);
      options.port = static_cast<uint16_t>(n);
    } else if (arg == "--port-file") {
      portFile = value;
    } else if (arg == "--journal") {
      options.journalPath = value;
    } else if (arg == "--date") {
      options.tradingDate = value;
    } else if (arg == "--rows") {
      if (!Number(value, 0, 10, n)) return Usage("bad --rows " + value);
      options.rows = static_cast<int>(n);
    } else if (arg == "--mode") {
      mode = testreports::AnswerModeNamed(value);
      if (!mode) return Usage("unknown mode " + value);
    } else {
      return Usage("unknown option " + arg);
    }
  }
  testreports::ReportServer server(options);
  if (mode) server.SetMode(*mode);
  std::string error;
  if (!server.Start(error)) {
    std::cerr << "kdp-report-server: " << error << "\n";
    return 1;
  }
  if (!portFile.empty()) {
    const std::string temporary = portFile + ".tmp";
    std::ofstream(temporary) << "REPORTS " << server.Port() << "\n";
    std::rename(temporary.c_str(), portFile.c_str());
  }
  signal(SIGINT, OnSignal);
  signal(SIGTERM, OnSignal);
  signal(SIGPIPE, SIG_IGN);
  std::string line;
  bool input = true;
  while (!stopRequested) {
    if (!input) {
      usleep(100 * 1000);
      continue;
    }
    pollfd p{0, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    if (!std::getline(std::cin, line)) {
      input = false;  // standard input closed: run on until a signal
      continue;
    }
    std::cout << Command(server, line) << std::endl;
  }
  server.Stop();
  return 0;
}
