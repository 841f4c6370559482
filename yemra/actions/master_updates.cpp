/*
 * Brings a master file up to date, by increment when that works and by a whole download when it
 * does not. RunMasterUpdate fills a request from the shared YemraState and hands it to the
 * masterfiles code together with an FTP transfer and a reporter that turns messages into boxes.
 * UpdateOrFetchMaster calls it first; on false it fetches the whole file into the newrels folder
 * and expands it into the working folder, and on either path it records the master. The date
 * file's remote name comes from s.current.remote, so that has to be set before either is called.
 */
#include "yemra/actions/master_updates.h"

#include "common/masterfiles/ftp_master_transfer.h"
#include "common/masterfiles/incremental_update.h"
#include "platform/files/install_path.h"
#include "platform/window/message_box.h"
#include "platform/window/styles.h"
#include "yemra/shell/main_box_ops.h"
#include "yemra/shell/safe_names.h"
#include "yemra/shell/window_calls.h"
#include "yemra/shell/yemra_state.h"
#include "yemra/transfers/ftp_transfers.h"

namespace yemra {
namespace {

class BoxReporter final : public masterfiles::UpdateReporter {
 public:
  void Report(const masterfiles::UpdateMessage& message) override {
    using masterfiles::UpdateStep;
    if (message.step == UpdateStep::kCurrent) {
      ShowBox(message.text, "YEMRA32 MESSAGE", platform::MB_OK | platform::MB_ICONINFORMATION);
    } else if (message.step == UpdateStep::kMasterMemory || message.step == UpdateStep::kIncrementMemory) {
      ShowBox(message.text, "Error", platform::MB_OK | platform::MB_ICONERROR);
    } else {
      ShowBox(message.text, "", platform::MB_OK);
    }
  }
};

const char* MasterName(masterfiles::MasterKind kind) {
  switch (kind) {
    case masterfiles::MasterKind::kScrip: return "scrip.mas";
    case masterfiles::MasterKind::kDetail: return "scripdet.mas";
    case masterfiles::MasterKind::kSeries: return "Series_D.mas";
  }
  return "scrip.mas";
}

const char* StatusBefore(masterfiles::MasterKind kind) {
  switch (kind) {
    case masterfiles::MasterKind::kScrip: return "Downloading Incremental ScripMaster..Please Wait..";
    case masterfiles::MasterKind::kDetail: return "Downloading Incr Detail ScripMaster..Please Wait..";
    case masterfiles::MasterKind::kSeries: return "Downloading Incr SeriesMaster..Please Wait..";
  }
  return "";
}

}  // namespace

std::filesystem::path InWorkingFolder(const std::string& name) {
  return platform::ResolveInstallPath(name, platform::PathOrigin::kSystem, Yemra().workingFolder).path;
}

int ShowBox(const std::string& text, const std::string& caption, uint32_t type) {
  int answer = 0;
  // The lambda writes through a reference to the local answer, so the work must be finished when
  // OnWindowThread returns; a queued call would leave 0 as the answer and write to a dead
  // variable.
  OnWindowThread([&] { answer = platform::MessageBox(Yemra().mainWindow, text, caption, type); });
  return answer;
}

bool RunMasterUpdate(masterfiles::MasterKind kind, int entryIndex) {
  YemraState& s = Yemra();
  SetStatusLine(StatusBefore(kind));
  masterfiles::IncrementalUpdateRequest request;
  request.kind = kind;
  request.flavour = masterfiles::UpdateFlavour::kYemra;
  request.master = InWorkingFolder(MasterName(kind));
  request.workFolder = s.newrelsFolder;
  request.dateFileRemote = s.current.remote;
  const Menu& menu = s.menus[static_cast<size_t>(s.currentMenu)];
  // An index of -1 or one past the menu's end leaves dateFileLocal as the request was built. The
  // name is joined to the working folder, so one that is not a plain file name is left out too.
  if (entryIndex >= 0 && static_cast<size_t>(entryIndex) < menu.size() &&
      IsPlainFileName(menu[static_cast<size_t>(entryIndex)].local))
    request.dateFileLocal = s.workingFolder / menu[static_cast<size_t>(entryIndex)].local;
  // Without a client the update counts as failed, which sends UpdateOrFetchMaster on to the whole
  // download.
  if (!s.ftp) return false;
  // The callback ignores both counts and returns false once stopRequested is set.
  masterfiles::FtpMasterTransfer transfer(*s.ftp, [&s](int64_t, int64_t) { return !s.stopRequested.load(); });
  BoxReporter reporter;
  return masterfiles::RunIncrementalUpdate(request, transfer, reporter).ok();
}

namespace {

struct WholeMaster {
  const char* failedStatus;
  const char* remote;
  const char* local;
  const char* failureFormat;
  const char* recordedAs;
};

WholeMaster WholeMasterOf(masterfiles::MasterKind kind) {
  switch (kind) {
    case masterfiles::MasterKind::kDetail:
      return {"Incr. Detail ScripMaster Failed !! Downloading Complete Version .....", "SCRMAS2", "SCRIPDET.MAS",
              "File Download Failed : ", "scripdet.mas"};
    case masterfiles::MasterKind::kSeries:
      return {"Incr. SeriesMaster Failed !! Downloading Complete Version .....", "SERIES", "SERIES_D.MAS",
              "Failed Download Failed : ", "SERIES_D.MAS"};
    case masterfiles::MasterKind::kScrip:
      break;
  }
  // kScrip breaks out of the switch to share this return with values outside the enum.
  return {"Incr. ScripMaster Failed !! Downloading Complete Version .....", "SCRIPMAS", "SCRIP.MAS",
          "Failed Download Failed : ", "SCRIP.MAS"};
}

}  // namespace

bool UpdateOrFetchMaster(masterfiles::MasterKind kind, int entryIndex) {
  YemraState& s = Yemra();
  const WholeMaster whole = WholeMasterOf(kind);
  if (!RunMasterUpdate(kind, entryIndex)) {
    SetStatusLine(whole.failedStatus);
    std::string remote = whole.remote;
    const std::filesystem::path fetched = s.newrelsFolder / whole.local;
    if (!FtpFetchWithProgress(kBinaryTransfer, remote, fetched, whole.local)) {
      s.failureText = std::string(whole.failureFormat) + whole.local;
      return false;
    }
    if (!ExpandFile(fetched, InWorkingFolder(whole.local), remote)) {
      s.failureText = std::string(whole.failureFormat) + whole.local;
      return false;
    }
  }
  // Reached after a good increment as well as after a whole download, so the working folder's file
  // is recorded in both cases; the failure returns above skip it.
  RecordDownloadedFile(whole.recordedAs, InWorkingFolder(whole.local));
  return true;
}

}  // namespace yemra
