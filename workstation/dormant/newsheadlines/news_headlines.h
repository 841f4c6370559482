// The news headline window "HeadLines" (LIST) pages through the headlines of
// one news category, fifteen at a time, with "&Previous" and "&Next"; a
// double click asks for the headline's text and shows it in "News  Details"
// (EDIT), one line per ';'-separated piece.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/named_hook.h"
#include "platform/window/dialog_template.h"
#include "platform/window/types.h"
#include "protocol/back_office_reports.h"

inline constexpr int kHeadlinesList = 450;
inline constexpr int kHeadlinesPrevious = 451;
inline constexpr int kHeadlinesNext = 452;
inline constexpr int kNewsWindowClose = 76;
inline constexpr int kNewsDetailList = 455;
inline constexpr uint32_t kHeadlinesReply = 1172;
inline constexpr uint32_t kNewsDetailReply = 1173;

extern const platform::DialogTemplate LIST;
extern const platform::DialogTemplate EDIT;

struct HeadlinePageEntry {
  uint32_t newsId = 0;
  std::string text;  // at most 39 characters
};

// The headlines of the page shown, in reply order (at most 15).
using NewsHeadlineTable = std::vector<HeadlinePageEntry>;

struct NewsHeadlinesServices {
  NamedHook<int(const void* request, int length, int conversionKind, platform::Hwnd owner)> sendRequest{
      "NewsHeadlinesServices::sendRequest"};
  NamedHook<uint16_t()> subTraderId{"NewsHeadlinesServices::subTraderId"};
  // The category code of the news category table's entry at the workstation's current index.
  NamedHook<uint16_t()> categoryCode{"NewsHeadlinesServices::categoryCode"};
  NamedHook<int(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type)> showBox{
      "NewsHeadlinesServices::showBox"};
  NamedHook<void()> beep{"NewsHeadlinesServices::beep"};
  NamedHook<void(uint32_t number, const uint8_t* message, size_t length)> toMessageScreen{
      "NewsHeadlinesServices::toMessageScreen"};
  NamedHook<platform::Hwnd()> mainWindow{"NewsHeadlinesServices::mainWindow"};
  // The news category window, which takes the focus when the headlines close.
  NamedHook<platform::Hwnd()> categoryWindow{"NewsHeadlinesServices::categoryWindow"};
  // A window (HEADLINES, EDIT) was destroyed: the frame forgets its handle.
  NamedHook<void(std::string_view name)> destroyed{"NewsHeadlinesServices::destroyed"};
};

struct NewsHeadlinesState {
  platform::Hwnd headlines = 0, details = 0;
  NewsHeadlineTable table;
  char lastDirection = 'N';
  std::string chosenHeadline;
  std::string newsText;  // the last detail answer's text (399 characters used)
  NewsHeadlinesServices services;
};
NewsHeadlinesState& NewsHeadlines();
void ResetNewsHeadlines();

platform::Hwnd CreateNewsHeadlinesWindow(platform::Hwnd mainWindow);
platform::Hwnd CreateNewsDetailWindow(platform::Hwnd mainWindow);
intptr_t NewsHeadlinesDlgProc(platform::Hwnd window, uint32_t message, platform::WParam wParam,
                              platform::LParam lParam);
intptr_t NewsDetailDlgProc(platform::Hwnd window, uint32_t message, platform::WParam wParam, platform::LParam lParam);

// "News &Headlines": shows the window and asks for the first page ('N' from news id 0).
void OpenNewsHeadlines();

protocol::NewsHeadlinesRequest NewsHeadlinesQuery(uint16_t subTraderId, uint16_t category, char direction,
                                                  uint32_t newsId);
protocol::NewsDetailRequest NewsDetailQuery(uint16_t subTraderId, uint16_t category, uint32_t newsId);
// The status box text of a refused answer ("Invalid User" ...), empty for a status shown by no box.
std::string_view NewsStatusText(uint16_t status);
// The headlines of a 1121 answer of `length` bytes (at most 15, each cut to 39 characters).
std::vector<HeadlinePageEntry> NewsHeadlinesOf(const uint8_t* reply, size_t length);
// The lines of a news text: cut at 399 characters, split at ';', empty pieces left out.
std::vector<std::string> NewsDetailLines(std::string_view text);
