// SCRSUBMIT "Submit Scrip Wise Limits ": the modal question of the scrip-wise
// batch's submission run, once per trader (or scrip code). Its answer goes
// to the owner as message 2137 (wParam a SubmitAnswer) before the box ends
// with the same number.
#pragma once

#include <cstdint>

#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"
#include "workstation/limits/batches/sw_limits_submit_run.h"

inline constexpr uint32_t kSubmitAnswerMessage = 2137;
inline constexpr int kSubmitQuestion = 2140, kSubmitYesToAllButton = 2141;

extern const platform::DialogTemplate SCRSUBMIT;

// What the box asks about.
struct SubmitQuestion {
  SubmitKey key = SubmitKey::kTrader;
  int32_t value = 0;  // the trader number or the scrip code
};

// The box's procedure (lParam at WM_INITDIALOG: a SubmitQuestion*).
intptr_t ScrSubmitDlgProc(platform::Hwnd box, uint32_t message, platform::WParam wParam, platform::LParam lParam);
// Runs the box modally over `owner`; the answer (a SubmitAnswer number).
int AskSubmitQuestion(platform::Hwnd owner, const SubmitQuestion& question);
