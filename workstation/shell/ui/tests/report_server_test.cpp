// The report web server's address and port settings, and the page address
// made of them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "workstation/shell/ui/report_server.h"

namespace {

// A null pointer stands for a variable that is not set, an empty string for one set to nothing. An
// empty url means that the address was refused.
struct ReportSettingCase {
  const char* address;
  const char* port;
  const char* url;
};

TEST(ReportServerSetting, PagesGoToAPlainAddressAndItsPort) {
  // A bad port ("3000x", or 99999, above the 65535 limit) falls back to 3000, but a bad address
  // has no fallback and gives no url.
  const ReportSettingCase cases[] = {
      {"127.0.0.1", nullptr, "http://127.0.0.1:3000/kdpreports/webapp.htm"},
      {"reports.exchange.in", "3100", "http://reports.exchange.in:3100/kdpreports/webapp.htm"},
      {"127.0.0.1", "99999", "http://127.0.0.1:3000/kdpreports/webapp.htm"},
      {"127.0.0.1", "3000x", "http://127.0.0.1:3000/kdpreports/webapp.htm"},
      {"http://127.0.0.1", nullptr, ""},
      {"127.0.0.1/x", nullptr, ""},
      {"a;reboot", nullptr, ""},
      {"", nullptr, ""},
      {nullptr, nullptr, ""},
  };
  for (const ReportSettingCase& c : cases) {
    // Rows share the process environment, so each sets or removes both variables.
    if (c.address) setenv("KDP_REPORT_SERVER", c.address, 1);
    else unsetenv("KDP_REPORT_SERVER");
    if (c.port) setenv("KDP_REPORT_SERVER_PORT", c.port, 1);
    else unsetenv("KDP_REPORT_SERVER_PORT");
    EXPECT_EQ(ReportPageUrl("/kdpreports/webapp.htm"), c.url) << (c.address ? c.address : "(unset)");
  }
  unsetenv("KDP_REPORT_SERVER");
  unsetenv("KDP_REPORT_SERVER_PORT");
}

}  // namespace
