#include "testing/e2e/tests/dorvik_road.h"

#include <unistd.h>

#include <cstring>
#include <system_error>

#include "testing/e2e/tests/road_run.h"

namespace fs = std::filesystem;

namespace dorvikroad {

Dorvik::~Dorvik() {
  if (process.Valid() && process.Running()) process.End();
}

Dorvik StartDorvik(const fs::path& install, const std::vector<std::pair<std::string, std::string>>& environment) {
  Dorvik d;
  std::error_code ec;
  if (!fs::exists(install / "dorvik32", ec) || chdir(install.c_str()) != 0) {
    d.error = "the stager did not place dorvik32 in " + install.string();
    return d;
  }
  platform::StartOptions start;
  start.installFolder = install;
  start.environment = environment;
  platform::StartResult started = platform::StartProgram("dorvik32", {}, start);
  if (!started.Started()) d.error = "dorvik32 did not start: " + started.detail;
  d.process = std::move(started.process);
  return d;
}

bool DownloadEarlierFile(testdriver::Driver& kdp, int kindRadio, const std::string& kindName,
                         const fs::path& exportFolder, std::string* why) {
  constexpr const char* kDownload = "Broker Query/Trades/Order Log file Download";
  constexpr int kDownloadCommand = 2615, kDateList = 2621, kReplyField = 2624, kDownloadButton = 2627;
  // A window left open by an earlier download takes the next one as it is.
  const bool open = kdp.Find({kDownload}).has_value();
  const bool done = (open || (kdp.Command({"", "NARVWndClass", 0}, kDownloadCommand) &&
                              kdp.WaitWindow({kDownload}, e2e::RoadWait()) &&
                              kdp.WaitText({kDownload, kReplyField}, " ", e2e::RoadWait()))) &&
                    kdp.Choose({kDownload, kDateList}, 0) && kdp.Press({kDownload, kindRadio}) &&
                    kdp.Press({kDownload, kDownloadButton}) &&
                    kdp.WaitText({kDownload, kReplyField}, kindName + " file saved in " + exportFolder.string(),
                                 e2e::RoadWait());
  if (!done) *why = kdp.Error();
  return done;
}

std::vector<fs::path> FilesStarting(const fs::path& folder, const std::string& prefix) {
  std::vector<fs::path> out;
  std::error_code error;
  for (const auto& e : fs::directory_iterator(folder, error))
    if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
  return out;
}

std::string Quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

int32_t I32(const std::string& bytes, size_t at) {
  int32_t v = 0;
  if (bytes.size() >= at + 4) std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

}  // namespace dorvikroad
