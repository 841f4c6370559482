// The exchange's report web server: its address is the setting
// KDP_REPORT_SERVER (a host name or dotted address, nothing more) and its
// port KDP_REPORT_SERVER_PORT (3000). Browser pages and the hourly
// statistics fetch both go there.
#pragma once

#include <string>
#include <string_view>

// The address, or empty when the setting is missing or not a plain host address.
std::string ReportServerAddress();
// The port, 3000 unless the setting holds another from 1 to 65535.
int ReportServerPort();
// "http://" + address + ":" + port + `pathAndQuery`; empty without an address.
std::string ReportPageUrl(std::string_view pathAndQuery);
