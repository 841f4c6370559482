// The window "Broker Query/Trades/Order Log file Download" (template
// TRBRDNLD), opened by toolbar command 2615: it asks the host once a run for
// the dates it offers (1181, reply 2036), lists them with a mark for each file
// fetched in this run, asks for one file of one date (1182, reply 2038) and
// writes the pages (2037) into the export folder until the end (2039), whose
// total must match what was written or the files are deleted.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"
#include "workstation/trades/download/download_files.h"

inline constexpr int kDownloadToolbarButton = 2615;
inline constexpr int kDownloadDateList = 2621;
inline constexpr int kDownloadBrokerQueryRadio = 2622;
inline constexpr int kDownloadTradesRadio = 2623;
inline constexpr int kDownloadReplyField = 2624;
inline constexpr int kDownloadCountField = 2625;
inline constexpr int kDownloadHeaderList = 2626;
inline constexpr int kDownloadButton = 2627;
inline constexpr int kDownloadOrderLogRadio = 2648;
inline constexpr uint32_t kDownloadDatesReply = 2036;
inline constexpr uint32_t kDownloadPage = 2037;
inline constexpr uint32_t kDownloadFileReply = 2038;
inline constexpr uint32_t kDownloadEnd = 2039;
inline constexpr std::string_view kTradeDownloadPosition = "TRBRDNLD";

extern const platform::DialogTemplate TRBRDNLD;

// What the window reaches outside itself.
struct TradeDownloadContext {
  // The log-on's ids and the exchange clock now (the files' header time).
  NamedHook<TradeFileSession()> session{"TradeDownloadContext::session"};
  NamedHook<uint16_t()> subTraderId{"TradeDownloadContext::subTraderId"};
  NamedHook<std::filesystem::path()> exportFolder{"TradeDownloadContext::exportFolder"};
  // The day's trade files now open: a download must never write over them.
  NamedHook<std::vector<std::filesystem::path>()> openTradeFiles{"TradeDownloadContext::openTradeFiles"};
  // SendHostRequest with this window as owner; false when no slot was free.
  NamedHook<bool(const void* request, int length)> sendRequest{"TradeDownloadContext::sendRequest"};
  NamedHook<void(int32_t kind, const void* message, int length)> forward{"TradeDownloadContext::forward"};
  NamedHook<const ScripMasterRecord*(int32_t scripCode)> scrip{"TradeDownloadContext::scrip"};
  NamedHook<int(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type)> showBox{
      "TradeDownloadContext::showBox"};
  NamedHook<void(bool pressed)> pressToolbarButton{"TradeDownloadContext::pressToolbarButton"};
  NamedHook<void()> beep{"TradeDownloadContext::beep"};
};

struct TradeDownloadState {
  TradeDownloadContext context;
  platform::Hwnd window = 0;
  std::array<DownloadDateRow, kMaxDownloadRows> rows{};
  int32_t rowCount = 0;
  char kind = 'B';               // 'B' broker query, 'T' trades, 'O' order log
  int32_t chosenRow = -1;
  bool datesReceived = false;
  bool inProgress = false;
  bool writeFailed = false;      // a page of this download could not be written
  int32_t runningCount = 0;
  int16_t settlementNumber = 0;
  int32_t financialYear = 0;
  // Pages and the end can overtake the file reply (they come by another
  // queue): kept until the reply has opened the files.
  std::vector<std::vector<uint8_t>> earlyPages;
  std::vector<uint8_t> earlyEnd;
  std::array<std::FILE*, 2> files{};              // trades: normal, odd lot
  std::vector<std::filesystem::path> fileNames;   // of the current download
  int averageCharWidth = 8;
};
TradeDownloadState& TradeDownload();
void ResetTradeDownload();

platform::Hwnd CreateTradeDownloadWindow(platform::Hwnd mainWindow);
intptr_t TradeDownloadDlgProc(platform::Hwnd w, uint32_t message, platform::WParam wParam, platform::LParam lParam);

int SendDownloadDatesRequest();
int SendDownloadFileRequest(int32_t row);
void ResetDownloadFlags();
void EnableDownloadControls(bool enable);
