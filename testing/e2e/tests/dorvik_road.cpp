/*
 * Starts dorvik32 from a staged installation and drives its printing and conversion windows, as
 * well as kdp's download window, through a testdriver::Driver. StartRoadDorvik prepares the files
 * of a run folder and passes their paths to StartDorvik as environment variables. PrintOrderLog
 * and ConvertFile then press the controls and follow the box transcript: each counts a completion
 * message before acting, waits for the count to grow and reads the output file. Failures come back
 * as text, in Dorvik::error or through `why`.
 */
#include "testing/e2e/tests/dorvik_road.h"

#include <unistd.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <system_error>

#include "testing/e2e/tests/road_run.h"
#include "testing/e2e/tests/road_text.h"

namespace fs = std::filesystem;

namespace dorvikroad {

// StartDorvik's early return leaves `process` default-constructed, hence Valid before Running.
Dorvik::~Dorvik() {
  if (process.Valid() && process.Running()) process.End();
}

Dorvik StartDorvik(const fs::path& install, const std::vector<std::pair<std::string, std::string>>& environment) {
  Dorvik d;
  std::error_code ec;
  // chdir moves the calling process itself and is not undone, so relative paths used afterwards
  // resolve inside `install`. With `ec` a failed lookup counts as absent instead of throwing.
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
  // The && chain stops at the first step that fails, so the driver's error read below belongs to
  // that step. With the window already open, the menu command and both waits are skipped.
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

fs::path RoadDorvikInspect(const fs::path& folder) { return folder / "dorvik-inspect"; }

// `folder` should be absolute: the script is written before StartDorvik changes the working
// directory, while the program gets the same path after it.
Dorvik StartRoadDorvik(const fs::path& install, const fs::path& folder, const std::string& script, fs::path* boxes) {
  *boxes = folder / "dorvik-boxes.log";
  const fs::path scriptFile = folder / "dorvik-script.txt";
  std::error_code ec;
  fs::create_directories(RoadDorvikInspect(folder), ec);
  // The temporary stream closes at the end of this statement, so the whole script is on disk
  // before the program starts.
  std::ofstream(scriptFile) << script;
  return StartDorvik(install, {{"KDP_MSGBOX_SCRIPT", scriptFile.string()},
                               {"KDP_MSGBOX_LOG", boxes->string()},
                               {"KDP_INSPECT", RoadDorvikInspect(folder).string()},
                               {"KDP_DISPLAY", "offscreen"},
                               {"QT_QPA_PLATFORM", "offscreen"}});
}

namespace {

std::string Upper(std::string text) {
  // toupper is undefined for negative values, which a plain char above 127 may be; hence the cast.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::string PrintOrderLog(testdriver::Driver& driver, const fs::path& boxes, int report, const std::string& outName,
                          const fs::path& outFolder, std::string* why) {
  constexpr const char* kOrders = "Order Log Printing";
  constexpr int kLoad = 4047, kToFile = 1034, kOutName = 4052, kPrint = 4048;
  const auto wait = e2e::RoadWait();
  // The transcript keeps the boxes of earlier prints, so only growth proves this one: with 1 found
  // here, the wait below needs at least 2.
  const size_t before = Count(e2e::ReadText(boxes), "text=\"Printing Complete\"");
  // Load going from enabled to disabled is the sign that the file was taken. Comparing with
  // optional(false) keeps waiting while the driver has no answer, which value_or(false) would
  // mistake for disabled.
  if (!driver.WaitWindow({kOrders}, wait) ||
      !e2e::WaitUntil([&] { return driver.Enabled({kOrders, kLoad}).value_or(false); }, wait) ||
      !driver.Press({kOrders, kLoad}) ||
      !e2e::WaitUntil([&] { return driver.Enabled({kOrders, kLoad}) == std::optional<bool>(false); }, wait))
    return *why = "the file did not load: " + driver.Error() + "\n" + e2e::ReadText(boxes), "";
  if (report != 0 && !driver.Press({kOrders, report})) return *why = driver.Error(), "";
  if (!driver.Press({kOrders, kToFile}) ||
      !e2e::WaitUntil([&] { return driver.Visible({kOrders, kOutName}).value_or(false); }, wait) ||
      !driver.SetText({kOrders, kOutName}, outName) || !driver.Press({kOrders, kPrint}))
    return *why = driver.Error(), "";
  if (!e2e::WaitUntil([&] { return Count(e2e::ReadText(boxes), "text=\"Printing Complete\"") > before; }, wait))
    return *why = "no Printing Complete:\n" + e2e::ReadText(boxes), "";
  const std::string printed = e2e::ReadText(outFolder / Upper(outName));
  if (printed.empty()) *why = Upper(outName) + " is missing in " + outFolder.string();
  return printed;
}

std::string ConvertFile(testdriver::Driver& driver, const fs::path& boxes, const fs::path& input, size_t records,
                        const std::string& prefix, std::string* why, int format) {
  const auto wait = e2e::RoadWait();
  const size_t before = Count(e2e::ReadText(boxes), "text=\"CONVERSION COMPLETE\"");
  if (!driver.WaitWindow({"CONVERT"}, wait) || !driver.Press({"CONVERT", 1209}) ||
      !e2e::WaitUntil([&] { return driver.Enabled({"CONVERT*", 1209}) == std::optional<bool>(false); }, wait))
    return *why = "the file did not load: " + driver.Error() + "\n" + e2e::ReadText(boxes), "";
  if (format != 0 && !driver.Press({"CONVERT*", format})) return *why = driver.Error(), "";
  const std::optional<std::string> outName = driver.Text({"CONVERT*", 1153});
  // rfind from position 0 can match only at the start, so this is a starts-with test; a missing
  // text fails as well.
  if (!outName || outName->rfind(prefix, 0) != 0) return *why = "the proposed name is " + outName.value_or("none"), "";
  if (!driver.Press({"CONVERT*", 1151}) ||
      !e2e::WaitUntil([&] { return Count(e2e::ReadText(boxes), "text=\"CONVERSION COMPLETE\"") > before; }, wait))
    return *why = "no CONVERSION COMPLETE:\n" + e2e::ReadText(boxes), "";
  const std::string lines = e2e::ReadText(input.parent_path() / Upper(*outName));
  // Equal counts also rule out bare line feeds: for 3 records, two CR LF ends and one lone LF give
  // 2 and 3, and the file is refused.
  if (Count(lines, "\r\n") != records || Count(lines, "\n") != records)
    return *why = Upper(*outName) + " does not hold " + std::to_string(records) + " CR LF lines:\n" + lines, "";
  return lines;
}

std::vector<fs::path> FilesStarting(const fs::path& folder, const std::string& prefix) {
  std::vector<fs::path> out;
  std::error_code error;
  // A folder that cannot be opened gives an empty list. The order is whatever the iteration
  // yields, so sort the result where order matters.
  for (const auto& e : fs::directory_iterator(folder, error))
    if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
  return out;
}

std::string Quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

size_t Count(const std::string& text, const std::string& what) { return e2e::Occurrences(text, what); }

int32_t I32(const std::string& bytes, size_t at) {
  int32_t v = 0;
  // memcpy reads at any alignment, in the host's byte order. With 8 bytes, `at` 4 is the last
  // offset read; 5 needs 9 bytes and gives 0, which looks the same as a stored zero.
  if (bytes.size() >= at + 4) std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

}  // namespace dorvikroad
