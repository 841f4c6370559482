/*
 * Turns the site file, the user file and two environment variables into the ports, groups,
 * switches, join interface and buffer size of the four feeds. `ReadFeedSettings` and
 * `ReadFeedSwitches` fill different parts of one `FeedSettings`: the first the ports and the
 * groups at index 1 to 3, the second the group at index 0 and the switches at index 1 to 3.
 * Unusable text becomes 0, an empty string or a default, so reading carries on past a bad entry.
 */
#include "kolvin/feed_settings.h"

#include <cstdlib>
#include <system_error>

#include "common/ini_file.h"
#include "kolvin/datagram_routing.h"
#include "platform/files/install_path.h"
#include "platform/net/address.h"
#include "platform/window/message_box.h"

namespace kolvin {
namespace {

// Stands in for a missing group entry. It cannot be a dotted address, so a comparison tells a
// missing entry from a real one; it is stored as an empty string.
constexpr const char* kNoneText = "<none>";

struct MissingText {
  const char* portText;
  const char* portCaption;
  const char* groupText;
};

// Same order as `kBroadcastFeeds`, since one index reads both. Entry 0 has no group text because
// `ReadFeedSettings` skips that group.
constexpr MissingText kMissing[4] = {
    {"KOLVIN : No UDP Port Number Entry in NARV.INI", "ZelmHandler", nullptr},
    {"KOLVIN : No QEL UDP Port Number Entry in NARV.INI", "Message", "KOLVIN : No QEL MultiCast Entry in NARV.INI"},
    {"KOLVIN : No QEL DERIVATIVE UDP Port Number Entry in NARV.INI", "Message",
     "KOLVIN : No QEL DERIVATIVE MultiCast Entry in NARV.INI"},
    {"KOLVIN : No QEL EQUITY UDP Port Number Entry in NARV.INI", "Message",
     "KOLVIN : No QEL EQUITY MultiCast Entry in NARV.INI"},
};

std::string SiteFile(const std::filesystem::path& folder) {
  return platform::ResolveInstallPath(".\\NARV.INI", platform::PathOrigin::kSystem, folder).path.string();
}

// The key is copied into a string because a `string_view` need not end in a null character, which
// `c_str()` guarantees.
std::string Read(const std::string& path, const char* section, std::string_view key, const char* fallback) {
  char value[256] = {};
  ReadIniValue(section, std::string(key).c_str(), fallback, value, sizeof value, path.c_str());
  return value;
}

}  // namespace

uint16_t PortOf(const std::string& text) {
  // Five digits are enough for 65535, and the limit keeps `strtol` from overflowing. "00080" gives
  // 80, "000080" gives 0, and "65536" passes here but fails the range check below.
  if (text.empty() || text.size() > 5) return 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
  }
  const long value = std::strtol(text.c_str(), nullptr, 10);
  return value >= 1 && value <= 65535 ? static_cast<uint16_t>(value) : 0;
}

void ReadFeedSettings(const std::filesystem::path& installationFolder, FeedSettings& settings, const KolvinBox& box) {
  const std::string site = SiteFile(installationFolder);
  for (int i = 0; i < 4; ++i) {
    const BroadcastFeed& feed = kBroadcastFeeds[static_cast<size_t>(i)];
    const std::string port = Read(site, "RSC", feed.portKey, "0");
    // "0" is also the fallback, so an entry that really says 0 is reported like a missing one.
    // Text such as "80a" shows no box but still ends as port 0.
    if (port == "0" && box) box(kMissing[i].portText, kMissing[i].portCaption, platform::MB_OK | platform::MB_ICONERROR);
    settings.ports[static_cast<size_t>(i)] = PortOf(port);
    // The group at index 0 is left to `ReadFeedSwitches`; going on here would pass its null
    // `groupText` to the box.
    if (i == 0) continue;
    const std::string group = Read(site, "RSC", feed.groupKey, kNoneText);
    if (group == kNoneText && box) box(kMissing[i].groupText, "Message", platform::MB_OK | platform::MB_ICONERROR);
    settings.groups[static_cast<size_t>(i)] = group == kNoneText ? std::string() : group.substr(0, 15);
  }
}

void ReadFeedSwitches(const std::filesystem::path& installationFolder, FeedSettings& settings) {
  const std::string site = SiteFile(installationFolder);
  const std::string group = Read(site, "RSC", kBroadcastFeeds[0].groupKey, kNoneText);
  settings.groups[0] = group == kNoneText ? std::string() : group.substr(0, 15);

  const platform::ResolvedPath profile =
      platform::ResolveInstallPath("PROFILE", platform::PathOrigin::kSystem, installationFolder);
  std::error_code ec;
  // With an `error_code` a failure to create the folder does not throw, and the switches are still
  // read.
  std::filesystem::create_directories(profile.path, ec);
  const std::string user =
      platform::ResolveInstallPath("PROFILE\\KDP.INI", platform::PathOrigin::kSystem, installationFolder).path.string();
  for (size_t i = 1; i < 4; ++i) {
    // The comparison is exact, so "false" in small letters leaves the feed on.
    settings.switchedOn[i] = Read(user, "Login Settings", kBroadcastFeeds[i].switchKey, "") != "FALSE";
  }
}

int FeedReceiveBufferBytes() {
  const char* text = std::getenv(kReceiveBufferVariable);
  if (!text || !*text) return kDefaultReceiveBufferBytes;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // The whole text must be a number: for "65536k" `end` stops at the k and the default is used.
  // The upper limit also keeps the cast to `int` within range.
  if (!end || *end != '\0' || value < 2048 || value > (64L << 20)) return kDefaultReceiveBufferBytes;
  return static_cast<int>(value);
}

std::optional<uint32_t> MulticastInterface() {
  const char* text = std::getenv(kMulticastInterfaceVariable);
  if (!text || !*text) return platform::kInaddrAny;
  return platform::ParseIpv4(text);
}

std::string MulticastInterfaceName() {
  const char* text = std::getenv(kMulticastInterfaceVariable);
  return text && *text ? std::string(text) : std::string(kAnyInterfaceName);
}

}  // namespace kolvin
