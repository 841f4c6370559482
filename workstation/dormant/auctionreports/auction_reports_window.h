// "Auction Reports Download" (AUCREPBOX): the auctions of the member's
// backup auction numbers in list 1632; "&Download Reports" runs the reports
// of the chosen auction one at a time (money, delivery and offer status; the
// close-out statement and the rejected entitlements too for a bad-delivery
// auction): store, query, pages, end notice 10501, save, next kind. The
// status boxes tell each report's file, the bar how many are done.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/named_hook.h"
#include "platform/window/controls/common.h"
#include "platform/window/dialog_template.h"
#include "platform/window/types.h"
#include "protocol/back_office_reports.h"
#include "workstation/dormant/auctionreports/auction_report_files.h"
#include "workstation/dormant/auctionreports/auction_report_store.h"

inline constexpr int kAuctionReportsDownload = 1631;
inline constexpr int kAuctionReportsList = 1632;
inline constexpr int kAuctionReportsClose = 1038;
inline constexpr int kAuctionReportsStatus = 1037;
inline constexpr int kAuctionReportsProgress = 1036;
inline constexpr int kAuctionReportsKinds = 1633;
inline constexpr uint32_t kAuctionReportReply = 1639;
inline constexpr uint32_t kAuctionReportEnd = 1643;

extern const platform::DialogTemplate AUCREPBOX;

// One row of the auction list: an auction of the backup auction numbers.
struct AuctionListRow {
  uint16_t auctionNumber = 0;
  uint16_t settlementNumber = 0;
  std::string noticeNumber;
  std::string date;
};

struct AuctionReportsServices {
  NamedHook<int(const void* request, int length, int conversionKind, platform::Hwnd owner)> sendRequest{
      "AuctionReportsServices::sendRequest"};
  NamedHook<uint16_t()> subTraderId{"AuctionReportsServices::subTraderId"};
  NamedHook<int(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type)> showBox{
      "AuctionReportsServices::showBox"};
  NamedHook<void(uint32_t number, const uint8_t* message, size_t length)> toMessageScreen{
      "AuctionReportsServices::toMessageScreen"};
  // The member, trader, the trading date's day and month, the export folder.
  NamedHook<AuctionReportContext()> session{"AuctionReportsServices::session"};
  NamedHook<std::string()> exportFolder{"AuctionReportsServices::exportFolder"};
  // Toolbar buttons 1432-1434 (only where the log-on allows, EnableAuctionReportButtons).
  NamedHook<void(int button, bool enable)> enableToolbarButton{"AuctionReportsServices::enableToolbarButton"};
  NamedHook<int16_t()> userType{"AuctionReportsServices::userType"};
  NamedHook<platform::Hwnd()> mainWindow{"AuctionReportsServices::mainWindow"};
  // The auctions already known (the backup auction numbers came earlier);
  // nullopt while they have not, and the window asks for them when shown.
  NamedHook<std::optional<std::vector<AuctionListRow>>()> knownAuctions{"AuctionReportsServices::knownAuctions"};
  // The window was destroyed: the frame forgets its handle.
  NamedHook<void()> destroyed{"AuctionReportsServices::destroyed"};
};

struct AuctionReportsState {
  platform::Hwnd window = 0;
  AuctionReportStores stores;
  AuctionReportContext context;
  std::vector<AuctionListRow> auctions;
  std::vector<int> kindsToRun;
  size_t runIndex = 0;
  int reportsDone = 0;
  bool running = false;
  AuctionReportsServices services;
};
AuctionReportsState& AuctionReportBox();
void ResetAuctionReportBox();

platform::Hwnd CreateAuctionReportsWindow(platform::Hwnd mainWindow);
// "Couldn't create Auction report Dialog" when the window does not exist.
void CheckAuctionReportWindow();
// The kind's 21-byte query: 1 sent (row count 0), 0 after "No slots free to send reports query".
int SendAuctionReportQuery(int kind);
// The backup auction numbers query (10013): its slot, or -1.
int SendBackupAuctionNumbersQuery();
// The auctions the 2004 answer gave, into list 1632; "&Download Reports" enabled.
void FillAuctionReportList(const std::vector<AuctionListRow>& rows);
// Toolbar buttons 1432, 1433, 1434 on or off, unless the log-on forbids them.
void EnableAuctionReportButtons(bool enable);
// The end of one report's download: the store freed, the buttons and the list enabled.
void EndAuctionReportDownload(int kind);
// The progress bar's owner drawing.
void DrawAuctionReportProgress(const platform::DrawItemStruct& item);
intptr_t AuctionReportsDlgProc(platform::Hwnd window, uint32_t message, platform::WParam wParam,
                               platform::LParam lParam);

// The rows of a 2004 answer (backup auction numbers): status 0 and its
// entries, at most 25 and what the bytes hold; nullopt for a refusal.
std::vector<AuctionListRow> AuctionNumbersOf(const uint8_t* reply, size_t length);
