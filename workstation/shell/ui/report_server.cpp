/*
 * Builds report page addresses from two environment settings, which are read afresh on each call,
 * so no stored copy has to be refreshed.
 */
#include "workstation/shell/ui/report_server.h"

#include <cstdlib>

#include "platform/http/http_get.h"

std::string ReportServerAddress() {
  const char* setting = std::getenv("KDP_REPORT_SERVER");
  const std::string address = setting ? setting : "";
  return platform::IsPlainHostAddress(address) ? address : std::string();
}

int ReportServerPort() {
  const char* setting = std::getenv("KDP_REPORT_SERVER_PORT");
  if (!setting || !*setting) return 3000;
  char* end = nullptr;
  const long port = std::strtol(setting, &end, 10);
  // The whole text must be the number: "8080" gives 8080, while "8080x", "0" and "70000" give
  // 3000.
  return (*end == '\0' && port >= 1 && port <= 65535) ? static_cast<int>(port) : 3000;
}

std::string ReportPageUrl(std::string_view pathAndQuery) {
  const std::string address = ReportServerAddress();
  if (address.empty()) return {};
  return "http://" + address + ":" + std::to_string(ReportServerPort()) + std::string(pathAndQuery);
}
