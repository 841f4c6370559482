// The news headlines window LIST1 ("News Headlines"): "ALL VRX NEWS" and,
// below it, every headline received since the start, newest first. A double
// click on a headline opens its page of the report web server
// (".../exchangeAnn_news.aspx?id=N"); on any other row the exchange's
// announcements page of the logged-on member and trader. The window also
// takes the host's news category reply (1992), whose categories it appends.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"
#include "workstation/marketinfo/news/headline_table.h"

inline constexpr int kNewsHeadlineList = 453;
inline constexpr int kNewsCloseButton = 76;
inline constexpr int kNewsToolbarButton = 1420;
inline constexpr uint32_t kNewsCategoryMessage = 1992;
inline constexpr std::string_view kAllNewsRow = "ALL VRX NEWS";

struct NewsCategoryEntry {
  char name[100];
  uint16_t id;
};

struct NewsHooks {
  // A page of the report web server in the browser (path and query).
  NamedHook<void(const std::string& pathAndQuery)> openReportPage{"NewsHooks::openReportPage"};
  DefaultingHook<int(platform::Hwnd, std::string_view text, std::string_view caption, uint32_t type)>
      showBox;  // empty: the platform's message box
};

struct NewsWindowState {
  NewsHooks hooks;
  platform::Hwnd window = 0;
  HeadlineTable headlines;
  bool tableUsable = false;
  std::array<NewsCategoryEntry, 17> categories{};
  // Where the window's search stands; the news headline window takes its
  // category code here. Nothing moves it yet: 0.
  size_t currentCategoryIndex = 0;
};

NewsWindowState& NewsWindow();
void ResetNewsWindow();

extern const platform::DialogTemplate LIST1;

platform::Hwnd CreateNewsWindow(platform::Hwnd mainWindow);
intptr_t NewsDlgProc(platform::Hwnd window, uint32_t message, platform::WParam wParam, platform::LParam lParam);

// A news headline broadcast (layout 0: 1902, layout 1: 2004) into the table
// and at row 1 of the list, shown or hidden.
void AddNewsHeadline(const uint8_t* record, int layout);
// The page a double click on `rowText` opens (path and query).
std::string NewsPagePath(std::string_view rowText, int32_t memberId, int32_t traderId);
