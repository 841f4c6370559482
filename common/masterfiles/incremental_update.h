// Brings a master forward by one increment file instead of fetching it whole.
//
// The local master's trailer gives the base (its increment number); the
// master date file gives the host's number, the largest gap one increment
// file may bridge and the size of the merged master. An increment file named
// after the base ("SMIN6805") carries every change up to the host's state:
// records in key order, each a master record with an action byte ('D'
// deletes; anything else inserts or replaces; of a run of one key the last
// decides) and a trailer that is not applied.
//
// The merged master is written to "mytemp.mas" in the work folder, checked
// (size equal to the date file's, keys ascending) and only then renamed over
// the master, so a failed update never leaves a broken master behind; every
// failure means the caller fetches the full master. The launcher and yemra
// run the same code with their own transfers and their own way of telling
// the user (log lines, message boxes).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/masterfiles/master_formats.h"

namespace masterfiles {

// The host, as the update needs it. Each fetch replaces `local` when it
// succeeds; the remote names are already in upper case.
class MasterTransfer {
 public:
  virtual ~MasterTransfer() = default;
  virtual bool FetchText(const std::string& remote, const std::filesystem::path& local) = 0;
  virtual bool FetchBinary(const std::string& remote, const std::filesystem::path& local) = 0;
};

// Who reads the update's texts.
enum class UpdateFlavour {
  kLauncher,  // texts end in the routine's name; they go to the launcher log
  kYemra,     // texts without routine names, shown in boxes
};

// The steps that have a text of their own.
enum class UpdateStep {
  kMasterOpen,        // the local master cannot be opened
  kMasterBase,        // ... and so its base cannot be read
  kDateFileOpen,      // the date file cannot be fetched or opened
  kDateFileInvalid,   // the date file has no usable first line
  kCurrent,           // the master is already at the host's state
  kGapTooLarge,       // the host is further ahead than one increment bridges
  kMasterMemory,      // no memory for the master's records
  kCopyRead,          // the working copy of the master cannot be read
  kIncrementOpen,     // the increment file cannot be fetched or opened
  kTrailerOpen,       // trailer-only rewrite: the copy cannot be opened
  kTrailerWrite,      // trailer-only rewrite: the write failed
  kIncrementMemory,   // no memory for the increments
  kIncrementArray,    // the increments cannot be opened for reading
  kIncrementRead,     // the increments cannot be read
  kOutputCreate,      // "mytemp.mas" cannot be created
  kOutputOpen,        // "mytemp.mas" cannot be opened for writing
  kRecordWrite,       // a record write failed
  kTrailerAppend,     // the trailer write failed
  kKeysOutOfOrder,    // master or increment keys not ascending
  kMasterTooShort,    // the master has no trailer (shorter than one record)
  kSizeDiffers,       // the merged master has not the size the host named
  kReplace,           // the merged master could not be put in place
  kSuccess,
};

struct UpdateMessage {
  UpdateStep step;
  std::string text;  // the system's text for the step in the flavour asked for
  bool isError;      // false for kCurrent and kSuccess
};

class UpdateReporter {
 public:
  virtual ~UpdateReporter() = default;
  virtual void Report(const UpdateMessage& message) = 0;
};

// The text of a step for a master kind and flavour (`detail` fills "%s"
// where the text names a file).
std::string UpdateText(UpdateFlavour flavour, MasterKind kind, UpdateStep step,
                       std::string_view detail = {});

struct IncrementalUpdateRequest {
  MasterKind kind = MasterKind::kScrip;
  UpdateFlavour flavour = UpdateFlavour::kLauncher;
  std::filesystem::path master;         // the master brought forward (its trailer is the base)
  std::filesystem::path workFolder;     // "newrels": copies, the increment file, "mytemp.mas"
  std::string dateFileRemote;           // the caller's current remote name
  std::filesystem::path dateFileLocal;  // where the date file is fetched; empty: the update fails
};

enum class UpdateOutcome {
  kCurrent,  // nothing to do; nothing fetched or written
  kUpdated,  // the master is at the host's state
  kFailed,   // the master is as it was; fetch it whole
};

struct UpdateResult {
  UpdateOutcome outcome = UpdateOutcome::kFailed;
  int base = -1;       // the local increment number, when it was read
  int remote = -1;     // the host's, when the date file was read
  size_t applied = 0;  // increment records read (not counting the trailer)
  bool ok() const { return outcome != UpdateOutcome::kFailed; }
};

// The whole update for one master: `DownloadIncrScripMaster`,
// `DownloadIncrDetailMaster` and `DownloadIncrSeriesMaster` are this with
// their kind.
UpdateResult RunIncrementalUpdate(const IncrementalUpdateRequest& request, MasterTransfer& transfer,
                                  UpdateReporter& reporter);

// The merge alone: `masterRecords` holds n records of the layout's record
// size (no trailer), `increments` m increment records (no trailer). Returns
// the merged records, or nullopt when the sizes are not whole records or the
// keys of either input are not ascending (with `error`).
std::optional<std::string> MergeIncrements(const MasterLayout& layout, std::string_view masterRecords,
                                           std::string_view increments, std::string* error = nullptr);

}  // namespace masterfiles
