/*
 * Handles host notices outside the order and trade downloads: hawala rates, news headlines, the
 * end of the index download, member reactivation, collateral and new master files. Hawala rates
 * and news come as a reply, pages and an end notice: the reply accepts or refuses, the pages add
 * to counts in Session(), and the hawala end compares the host's total with what was received.
 * Failed news or index data does not stop the log-on, while a count mismatch in hawala rates,
 * member reactivation or collateral halts the workstation. ContinueTheLogon picks what follows the
 * general downloads by the kind of user.
 */
#include "workstation/shell/session/host_notices.h"

#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "ipc/private_messages.h"
#include "platform/files/install_path.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "protocol/byte_reader.h"
#include "protocol/main_window_messages.h"
#include "workstation/market/master_file_discovery.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/other_ums_dispatcher.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/session/download_chain.h"
#include "workstation/shell/session/logon_details_window.h"
#include "workstation/shell/session/logon_reply.h"
#include "workstation/shell/session/logon_time_requests.h"
#include "workstation/shell/session/reply_numbers.h"
#include "workstation/shell/session/session_main_window.h"
#include "workstation/shell/session/session_state.h"

namespace {

// Marks an entry that carries no rights. For a category-0 trader the stored rights then stay as
// they are; for other users such a first entry turns the page into a plain message.
constexpr int32_t kNoRightsWord = -111;

void SendToMain(uint32_t message) {
  HostLinkState& link = HostLink();
  if (link.services.sendMessage) link.services.sendMessage(SessionMainWindow(), message, 0, 0);
}

// Host errors beep three times before their box.
void HostErrorBeeps() {
  HostLinkState& link = HostLink();
  for (int i = 0; i < 3; ++i) {
    if (link.services.beep) link.services.beep();
  }
}

// On an empty result each caller drops the whole page before touching its counts or stores. The
// entry loops rely on the returned count staying within `length`.
std::optional<size_t> Entries(const uint8_t* message, size_t length, size_t countOffset, int countWidth,
                              size_t firstEntry, size_t entrySize) {
  return BoundedEntryCount(message, length, countOffset, countWidth, firstEntry, entrySize);
}

// The caller must make sure that `offset + width` lies within the message, as in the collateral
// reply, where 12 + 40 ends exactly at its 52 bytes.
std::string TextAt(const uint8_t* message, size_t offset, size_t width) {
  return std::string(protocol::FixedText(reinterpret_cast<const char*>(message + offset), width));
}

// The room must go to 0 together with the contents: that is what makes the next page allocate a
// store again.
void FreeMemberReactivationStore() {
  SessionState& s = Session();
  s.memberReactivation.clear();
  s.memberReactivation.shrink_to_fit();
  s.memberReactivationRoom = 0;
}

}  // namespace

// Reached when news is refused or ends, or when the index end cannot request it. The category-0
// test comes first, and a user who fits none of the branches gets only a log line.
void ContinueTheLogon() {
  if (IsSessionCategory0Trader()) {
    // The trader's start-of-day chain asks for the group-wise limits itself
    // after the trader limits. The older host's downloads (the index history,
    // then the news) may end before the log-on reply has started that chain
    // or while it runs: a request then would go to links not yet up or end
    // the chain before its downloads, so the chain keeps it.
    const SessionState& s = Session();
    if (!s.logonReplyArrived || s.chainRunning) {
      SessionLog("log-on: the group-wise limits are left to the start-of-day chain");
      return;
    }
    RequestGroupLimits(GetFirstSegmentCode());
  } else if (IsSessionAdminTerminal()) {
    SendToMain(ipc::kMainGeneralDownloadsOver);
  } else if (Session().userCategory == 5) {
    SendToMain(ipc::kMainSessionStartCategory5);
  } else {
    SessionLog("log-on: nothing follows the general downloads for user category " +
               std::to_string(Session().userCategory));
  }
}

// ---- Hawala rates ------------------------------------------------------------------------------

void HandleHawalaReply(platform::WParam handedAs, const uint8_t* reply) {
  SessionState& s = Session();
  if (reply) ForwardReplyToMessageScreen(2076, reply, 10);
  // The null test stands before the status read at offset 4, so a missing reply is treated as a
  // refusal and never read.
  if (handedAs == ipc::AM_REQUEST_FAILED || !reply || ReplyI16(reply, 4) != 0) {
    HostErrorBeeps();
    HaltWithMessage("Query For Hawala Rate Failed", "!Host Error!", platform::MB_ICONSTOP);
    return;
  }
  // An accepted reply empties both, because the pages only add; leftovers from an earlier download
  // would spoil the count check at the end.
  s.hawalaReceived = 0;
  s.hawalaRates.clear();
}

// Appends the page's rates to those already held. A page whose count does not fit adds nothing,
// which leaves hawalaReceived short of a host total that includes it.
void HandleHawalaPage(const uint8_t* page) {
  if (!page) return;
  SessionState& s = Session();
  constexpr size_t kLength = sizeof(protocol::HawalaRatePage);
  ForwardReplyToMessageScreen(2077, page, static_cast<int>(kLength));
  const std::optional<size_t> count =
      Entries(page, kLength, offsetof(protocol::HawalaRatePage, count), 2, offsetof(protocol::HawalaRatePage, entries),
              sizeof(protocol::HawalaRateEntry));
  if (!count) return;
  // Overwritten by each page, unlike hawalaReceived, which adds up: pages of 20 and 5 entries
  // leave 25 there.
  s.hawalaKept = protocol::LoadLe16(page + 4);
  for (size_t i = 0; i < *count; ++i) {
    protocol::HawalaRateEntry entry{};
    std::memcpy(&entry, page + offsetof(protocol::HawalaRatePage, entries) + i * sizeof entry, sizeof entry);
    s.hawalaRates.push_back(entry);
  }
  s.hawalaReceived += static_cast<int32_t>(*count);
}

// The host's total at offset 4 must equal the entries counted from the pages. Only then are the
// group-wise limits requested, and the status line changes only if that request was queued.
void HandleHawalaEnd(const uint8_t* notice) {
  if (!notice) return;
  SessionState& s = Session();
  ForwardReplyToMessageScreen(2078, notice, 12);
  if (ReplyI32(notice, 4) != s.hawalaReceived) {
    HaltWithMessage("Hawala Rate Download : Mismatch in downloaded \nand received No. of Records", "ERROR");
    return;
  }
  if (RequestGroupLimits(GetFirstSegmentCode())) {
    SetLogonDetailsStatus("Downloading Groupwise Limits. Please wait ...");
  }
}

// ---- News headlines at log-on ----------------------------------------------------------------------

void HandleNewsReply(platform::WParam handedAs, const uint8_t* reply) {
  if (reply) ForwardReplyToMessageScreen(2060, reply, 10);
  // Missing news is no reason to halt, so a refusal goes straight on with the log-on. After an
  // accepted reply nothing happens here; HandleNewsEnd continues instead, so the log-on goes on
  // from one of the two.
  if (handedAs == ipc::AM_REQUEST_FAILED || !reply || protocol::LoadLe16(reply + 4) != 0) ContinueTheLogon();
}

void HandleNewsPage(const uint8_t* page) {
  if (!page) return;
  SessionState& s = Session();
  constexpr size_t kLength = sizeof(protocol::NewsHeadlinePage);
  ForwardReplyToMessageScreen(2061, page, static_cast<int>(kLength));
  const std::optional<size_t> count = Entries(page, kLength, offsetof(protocol::NewsHeadlinePage, count), 2,
                                              offsetof(protocol::NewsHeadlinePage, entries),
                                              sizeof(protocol::NewsHeadlineEntry));
  if (!count) return;
  s.newsHeadlineCount += static_cast<int32_t>(*count);
  HostLinkHooks& hooks = HostLink().hooks;
  for (size_t i = 0; i < *count; ++i) {
    const uint8_t* entry = page + offsetof(protocol::NewsHeadlinePage, entries) + i * sizeof(protocol::NewsHeadlineEntry);
    const uint16_t type = protocol::LoadLe16(entry + offsetof(protocol::NewsHeadlineEntry, type));
    // The text pointer leads into the page itself, so it is good only as long as the page's buffer
    // is.
    hooks.postTickerMessage(1902, reinterpret_cast<intptr_t>(entry + offsetof(protocol::NewsHeadlineEntry, text)), type);
  }
}

// Goes on even without a notice and compares no totals, since headlines are not needed for the
// log-on.
void HandleNewsEnd(const uint8_t* notice) {
  if (notice) ForwardReplyToMessageScreen(2062, notice, 12);
  ContinueTheLogon();
  SessionState& s = Session();
  // ContinueTheLogon has by now sent the main window its category-5 start message; the workspace
  // is loaded after that.
  if (s.userCategory == 5) {
    EnableToolbar(9005, false);
    CallHook(s.hooks.loadWorkspace, "LoadWorkspace");
  }
}

// ---- Index download end ---------------------------------------------------------------------------

void HandleIndexDownloadEnd(uint32_t message, platform::WParam handedAs, const uint8_t* notice) {
  SessionState& s = Session();
  if (notice) ForwardReplyToMessageScreen(1977, notice, 12);
  // Neither a failed query nor a mismatch returns early: both show a box and fall through to the
  // follow-up below, so the log-on does not stall on index data.
  if (handedAs == ipc::AM_REQUEST_FAILED || !notice) {
    HostErrorBeeps();
    HostLinkBox("Query For Index Failed", "!Host Error!", platform::MB_ICONSTOP, SessionMainWindow());
  } else if (ReplyI32(notice, 4) == CallHook(s.hooks.indexRecordCount, "index record count")) {
    CallHook(s.hooks.completeIndexTrend, "index trend completion");
  } else {
    HostLinkBox("Index Download : Mismatch in downloaded \nand received No. of Records", "ERROR", 0, SessionMainWindow());
    // Clearing the count after a mismatch keeps these records from being added to those of a later
    // download.
    CallHook(s.hooks.clearIndexRecordCount, "index record count");
  }
  // Only message 2043 leads on to the news. When that request cannot be made, no news reply will
  // come to carry the log-on further, so it is continued here.
  if (message == 2043) {
    if (!RequestNewsHeadlines()) ContinueTheLogon();
  } else if (IsSessionAdminTerminal()) {
    SendToMain(ipc::kMainGeneralDownloadsOver);
  }
}

// ---- Member reactivation and trader rights ------------------------------------------------------------

void HandleMemberReactivationPage(const uint8_t* page) {
  // A category-0 trader looks only for its own entry and stores none; other users keep the
  // entries. Both add to memberReactivationCount, which HandleMemberReactivationEnd checks.
  if (!page) return;
  SessionState& s = Session();
  constexpr size_t kLength = sizeof(protocol::MemberReactivationPage);
  ForwardReplyToMessageScreen(2079, page, static_cast<int>(kLength));
  // The count is four bytes wide here, not two as in the hawala and news pages.
  const std::optional<size_t> count = Entries(page, kLength, 4, 4, offsetof(protocol::MemberReactivationPage, entries),
                                              sizeof(protocol::TraderRightsEntry));
  if (!count) return;
  const std::string text = TextAt(page, offsetof(protocol::MemberReactivationPage, text), 80);
  // Returns a copy of the entry, so no alignment within the page is assumed.
  const auto entryAt = [page](size_t i) {
    protocol::TraderRightsEntry e{};
    std::memcpy(&e, page + offsetof(protocol::MemberReactivationPage, entries) + i * sizeof e, sizeof e);
    return e;
  };
  if (IsSessionCategory0Trader()) {
    // The end notice's total counts every entry sent, so they are counted here too.
    s.memberReactivationCount += static_cast<int32_t>(*count);
    for (size_t i = 0; i < *count; ++i) {
      const protocol::TraderRightsEntry e = entryAt(i);
      // The first entry with this trader's id settles the page: its text is shown once and the
      // loop ends, even if the id appears again.
      if (e.traderId != HostLink().traderId) continue;
      if (static_cast<int32_t>(e.rights) != kNoRightsWord) {
        s.sharedLimits.rights = static_cast<int32_t>(e.rights);
        CallHook(s.hooks.decodeTraderRights, "DecodeTraderRights", protocol::kSegmentEquity);
      }
      HostLinkBox(text, "NARV - Message", platform::MB_ICONINFORMATION, 0);
      break;
    }
    return;
  }
  // Only the first entry is tested. The page's text is shown, and its entries are neither stored
  // nor counted.
  if (*count > 0 && static_cast<int32_t>(entryAt(0).rights) == kNoRightsWord) {
    HostLinkBox(text, "NARV - Message", platform::MB_ICONINFORMATION, 0);
    return;
  }
  // A room of 0 means no store yet. If none can be made the entries are lost but still counted, so
  // the end notice's total can still match.
  if (s.memberReactivationRoom == 0 && !AllocMemberReactivationStore()) {
    SessionLog("member reactivation: no store for this log-on; page of " + std::to_string(*count) + " entries dropped");
    s.memberReactivationCount += static_cast<int32_t>(*count);
    return;
  }
  // One growth may not be enough for a whole page, so the store grows until the page fits: with
  // room for 100 and 90 held, a page of 20 needs 110.
  while (s.memberReactivation.size() + *count > static_cast<size_t>(s.memberReactivationRoom)) {
    if (!ExpandMemberReactivationStore()) {
      SessionLog("member reactivation: store cannot grow; page dropped");
      return;
    }
  }
  for (size_t i = 0; i < *count; ++i) s.memberReactivation.push_back(entryAt(i));
  s.memberReactivationCount += static_cast<int32_t>(*count);
  // The text is shown with the first stored page only; the end notice clears the flag for the next
  // download.
  if (!s.memberReactivationShown) {
    s.memberReactivationShown = true;
    HostLinkBox(text, "NARV - Message", platform::MB_ICONINFORMATION, 0);
  }
}

// Both outcomes free the store and reset the count and flag, so a further download starts afresh.
// On a mismatch this is done before the workstation halts.
void HandleMemberReactivationEnd(const uint8_t* notice) {
  if (!notice) return;
  SessionState& s = Session();
  ForwardReplyToMessageScreen(2080, notice, 8);
  if (ReplyI32(notice, 4) != s.memberReactivationCount) {
    HostLinkBox("Trader Download : Mismatch in downloaded \nand received No. of Records", "ERROR", 0, SessionMainWindow());
    FreeMemberReactivationStore();
    s.memberReactivationCount = 0;
    s.memberReactivationShown = false;
    HaltWorkstation();
    return;
  }
  FreeMemberReactivationStore();
  s.memberReactivationCount = 0;
  s.memberReactivationShown = false;
}

// ---- Collateral (user category 15) ---------------------------------------------------------------------

void HandleCollateralReply(platform::WParam handedAs, const uint8_t* reply) {
  if (reply) ForwardReplyToMessageScreen(2110, reply, 52);
  constexpr std::string_view kHalt = "Collateral Personal Download Failed\nHalting KDP";
  // Without a reply there is no host text to show, so only the general halt message appears.
  if (handedAs == ipc::AM_REQUEST_FAILED || !reply) {
    HostErrorBeeps();
    HaltWithMessage(kHalt, "!Host Error!", platform::MB_ICONSTOP);
    return;
  }
  // The wait is disarmed before the host's own text is shown; otherwise it could pass while the
  // user is still reading the box.
  if (ReplyI16(reply, 8) != 0) {
    DisarmChainWait();
    HostLinkBox(TextAt(reply, 12, 40), "", platform::MB_ICONSTOP, SessionMainWindow());
    HaltWithMessage(kHalt, "!Host Error!", platform::MB_ICONSTOP);
    return;
  }
  // The records follow: the wait starts again with each page.
  ArmChainWait(kHalt, "!Host Error!");
}

void HandleCollateralEnd(const uint8_t* notice) {
  if (!notice) return;
  SessionState& s = Session();
  ForwardReplyToMessageScreen(2109, notice, 12);
  // The end notice is what the wait was for, so it is disarmed before the totals are compared and
  // a box may open.
  DisarmChainWait();
  s.collateralTotal = ReplyI32(notice, 4);
  // The host's total is compared with the number of records stored, as the session's hook reports
  // it. The session starts only on an exact match.
  if (s.collateralTotal == CallHook(s.hooks.storedCollateralCount, "stored collateral count")) {
    StartSessionCollateral();
    return;
  }
  HostLinkBox("Mismatch in downloaded and received No. of Records", "ERROR", 0, SessionMainWindow());
  HaltWithMessage("Collateral Personal Download Failed\nHalting KDP", "!Host Error!", platform::MB_ICONSTOP);
}

// ---- Masters ----------------------------------------------------------------------------------------

void HandleScripMasterRedownload(platform::LParam replaced) {
  SessionState& s = Session();
  // The reload is tried only when the master was replaced. Its failure is reported but changes
  // nothing after it: the workstation halts either way.
  if (replaced != 0 && !CallHook(s.hooks.reloadScripMaster, "ReloadScripMaster")) {
    HostLinkBox("Realloction Failed", "NARV-DOWNLOAD", 0, SessionMainWindow());
  }
  platform::SetFocus(SessionMainWindow());
  // The workstation logs off and closes to restart with the new master.
  HaltWorkstation();
}

// Brings both master files from the folder the host names into the install folder, overwriting the
// local ones, then counts and reloads them.
void HandleSeriesProductCopy(const uint8_t* message) {
  if (!message) return;
  // The folder text is believed only within its stated length and the message.
  constexpr int32_t kMaxFolderText = 256;
  const int32_t length = ReplyI32(message, 4);
  // Accepts 1 to 256. The test must come before the cast to size_t below, where a length of -1
  // would become a huge width.
  if (length <= 0 || length > kMaxFolderText) {
    SessionLog("series and product masters: folder text of length " + std::to_string(length) + " refused");
    return;
  }
  const std::string folder = TextAt(message, 8, static_cast<size_t>(length));
  const std::string fromText = SessionPath(folder, true);
  // An empty path means the folder text gave nothing usable; the local masters then stay as they
  // are.
  if (fromText.empty()) return;
  const std::filesystem::path fromFolder(fromText);
  const std::filesystem::path here = SessionInstallFolder();
  std::error_code error;
  const struct {
    const char* name;
    const char* failure;
    const char* caption;
  } copies[] = {{"series.mas", "Couldn't copy series.mas", "Series.mas"},
                {"product.mas", "Couldn't copy Product.mas", "Product.mas"}};
  for (const auto& copy : copies) {
    // This overload reports through `error` instead of throwing, so a failed copy ends in a box,
    // and the second file is not tried after the first fails.
    std::filesystem::copy_file(fromFolder / copy.name, here / copy.name,
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error) {
      HostLinkBox(copy.failure, copy.caption, 0, SessionMainWindow());
      return;
    }
  }
  // Reached only when both copies succeeded, so the counting and the reload never follow a
  // half-finished copy.
  CountSeriesMaster(ScripMaster());
  CountProductMaster(ScripMaster());
  CallHook(Session().hooks.reloadSeriesProductMasters, "series and product master reload");
  CompleteSeriesProductLoad();
}
