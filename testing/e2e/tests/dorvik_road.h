// What the report printer's roads share: dorvik32 started by hand from the
// staged installation (its working folder), and small readers of the files
// kdp wrote and dorvik32 printed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/process.h"
#include "testing/driver/driver.h"

namespace dorvikroad {

struct Dorvik {
  platform::Process process;
  std::string error;
  Dorvik() = default;
  Dorvik(Dorvik&&) = default;
  ~Dorvik();
};

// dorvik32 as the stager placed it, started in the installation folder.
Dorvik StartDorvik(const std::filesystem::path& install,
                   const std::vector<std::pair<std::string, std::string>>& environment);

// In kdp's download window "TRBRDNLD": the first earlier date, the kind's
// radio (2622 broker query, 2623 trades, 2648 order log), Download, until the
// reply says "<kind name> file saved in <exportFolder>"; false with `why`
// otherwise. The window stays open for the next download.
inline constexpr int kDownloadBrokerQueryRadio = 2622, kDownloadTradesRadio = 2623, kDownloadOrderLogRadio = 2648;
bool DownloadEarlierFile(testdriver::Driver& kdp, int kindRadio, const std::string& kindName,
                         const std::filesystem::path& exportFolder, std::string* why);

// dorvik32 for a road from `install`: the box answers `script` written to
// `folder`/dorvik-script.txt, the transcript `folder`/dorvik-boxes.log (its
// path in `boxes`), the inspection folder `folder`/dorvik-inspect, off screen.
Dorvik StartRoadDorvik(const std::filesystem::path& install, const std::filesystem::path& folder,
                       const std::string& script, std::filesystem::path* boxes);
std::filesystem::path RoadDorvikInspect(const std::filesystem::path& folder);

// In the open "Order Log Printing": Load File (the script answers its box),
// the report radio `report` (1230 the orders, 1231 the client rectification;
// 0 for a consolidated file, which shows none), "File" `outName`, Print,
// until one more "Printing Complete". The output beside the input, `outFolder`
// (its name in capitals), or "" with `why`.
inline constexpr int kOrderLogReportOrders = 1230, kOrderLogReportClientRectification = 1231;
std::string PrintOrderLog(testdriver::Driver& driver, const std::filesystem::path& boxes, int report,
                          const std::string& outName, const std::filesystem::path& outFolder, std::string* why);

// In the open "CONVERT": Load File of `input` (the script answers its box),
// the format radio `format` pressed when given (1222 an order log's orders,
// 1232 its client rectifications), the proposed name checked to start with
// `prefix`, Convert, until one more
// "CONVERSION COMPLETE". The lines written beside the input, each checked to
// end CR LF and `records` of them; "" with `why` otherwise.
std::string ConvertFile(testdriver::Driver& driver, const std::filesystem::path& boxes,
                        const std::filesystem::path& input, size_t records, const std::string& prefix,
                        std::string* why, int format = 0);
inline constexpr int kConvertOrders = 1222, kConvertClientRectification = 1232;

// The files of a folder whose names start with `prefix` (letter case as given).
std::vector<std::filesystem::path> FilesStarting(const std::filesystem::path& folder, const std::string& prefix);

std::string Quoted(const std::filesystem::path& path);
size_t Count(const std::string& text, const std::string& what);
// A little-endian 32-bit word of `bytes` at `at`; 0 past the end.
int32_t I32(const std::string& bytes, size_t at);

}  // namespace dorvikroad
