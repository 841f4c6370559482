/*
 * Broadcast headlines go into the news window, and the report pages it asks for are opened with
 * the main window's handle as it is at that moment.
 */
#include "workstation/shell/program/wire_news.h"

#include "workstation/market/broadcast/broadcast_state.h"
#include "workstation/marketinfo/news/news_window.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/frame/main_commands.h"

void WireNews() {
  NewsWindow().hooks.openReportPage = [](const std::string& pathAndQuery) {
    OpenReportPage(Frame().mainWindow, pathAndQuery);
  };
  Broadcast().hooks.addNewsHeadline = AddNewsHeadline;
  SetChildWindowCreator("LIST1", CreateNewsWindow);
}
