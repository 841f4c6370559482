// One fuzz input through the readers of downloaded files: the LZ expander,
// the download list, the master date file, the trailer reader and the merge.
// The first byte picks the reader; the rest is the file. Header-only, so the
// libFuzzer target and the corpus replay test share it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/masterfiles/download_list.h"
#include "common/masterfiles/incremental_update.h"
#include "common/masterfiles/master_formats.h"
#include "platform/lz/lz_expand.h"

namespace masterfilesfuzz {

inline int DownloadFilesOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 5) {
    case 0: {
      // Whatever a host sends, expansion ends with bytes or a refusal; and
      // what we compress always comes back.
      (void)platform::ExpandLz(file);
      if (platform::ExpandLz(platform::CompressLz(file)) != std::string(file)) std::abort();
      break;
    }
    case 1: {
      const auto parse = masterfiles::ParseDownloadList(file, {50, 139});
      if (parse.lines.size() > 50) std::abort();
      for (const auto& line : parse.lines) {
        if (!masterfiles::IsSafeRelativeName(line.local) || line.rawLine.size() > 139) std::abort();
      }
      break;
    }
    case 2: {
      const auto date = masterfiles::ParseMasterDateFile(file);
      if (date && date->trailer.date.size() != 10) std::abort();
      break;
    }
    case 3: {
      const auto& l = masterfiles::LayoutOf(masterfiles::MasterKind::kSeries);
      (void)masterfiles::ReadTrailer(file, l.recordSize);
      // Master records first, increments after: whole records of each.
      const size_t masterBytes = (file.size() / 2) / l.recordSize * l.recordSize;
      const std::string_view rest = file.substr(masterBytes);
      const auto merged = masterfiles::MergeIncrements(
          l, file.substr(0, masterBytes), rest.substr(0, rest.size() / l.incrementRecordSize * l.incrementRecordSize));
      if (merged && merged->size() % l.recordSize != 0) std::abort();
      break;
    }
    default: {
      const auto& l = masterfiles::LayoutOf(masterfiles::MasterKind::kScrip);
      const size_t masterBytes = (file.size() / 2) / l.recordSize * l.recordSize;
      const std::string_view rest = file.substr(masterBytes);
      const auto merged = masterfiles::MergeIncrements(
          l, file.substr(0, masterBytes), rest.substr(0, rest.size() / l.incrementRecordSize * l.incrementRecordSize));
      if (merged && merged->size() > masterBytes + rest.size()) std::abort();
      break;
    }
  }
  return 0;
}

}  // namespace masterfilesfuzz
