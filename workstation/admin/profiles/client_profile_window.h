// CLIENTPROFILE ("Client Profiling"): the short client list's editor. Made
// hidden at start-up, when it loads Default.ctp (before the order entry
// window fills its list from the clients in force); 1165 shows or hides it.
#pragma once

#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"

inline constexpr int kClientShortIdEdit = 1907, kClientCompleteIdEdit = 1908, kClientFirstNameEdit = 1922;
inline constexpr int kClientLastNameEdit = 2980;
inline constexpr int kClientAddButton = 1912, kClientChangeButton = 1919, kClientRemoveButton = 1913;
inline constexpr int kClientRemoveAllButton = 1914, kClientLoadButton = 1915, kClientSaveAsButton = 1917;
inline constexpr int kClientSaveDefButton = 1916, kClientApplyButton = 1918;
inline constexpr int kClientReplyLine = 1920, kClientList = 2979;
// The load-errors window tells of its closing.
inline constexpr uint32_t kClientLoadErrorsClosed = 1205;

extern const platform::DialogTemplate CLIENTPROFILE;

platform::Hwnd CreateClientProfilingWindow(platform::Hwnd mainWindow);
platform::Hwnd ClientProfilingWindow();
// The start-up load of Profile\Default.ctp into the store (the window's creation runs it).
void LoadDefaultClientProfile();
