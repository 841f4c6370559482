// "Auction Batch Offer Entry" (AUCBATCHENTRY): a batch of offers from the fast
// entry line or an offers file ("OFFER - LOAD FILE ERRORS" sums a load up),
// changed, deleted, saved and submitted one offer at a time.
#pragma once

#include <string>

#include "platform/window/window.h"

inline constexpr int kBatchOfferList = 9001, kBatchFastEntry = 1111, kBatchScripId = 1112, kBatchQty = 1113,
                     kBatchRate = 1114, kBatchClient = 1115, kBatchSelectAll = 1103, kBatchDelete = 1105,
                     kBatchSubmit = 1104, kBatchLoad = 1108, kBatchSave = 1110, kBatchChange = 1107,
                     kBatchStatus = 1109, kBatchMessageBox = 1116;
inline constexpr uint32_t kBatchOfferResult = 1632, kOfferLoadSummaryClosed = 1205;
inline constexpr int kOfferSummaryList = 1117, kOfferSummaryTotal = 1122, kOfferSummaryErrors = 1119,
                     kOfferSummaryWarnings = 1120, kOfferSummaryOk = 1121;

platform::Hwnd CreateAuctionBatchEntryWindow(platform::Hwnd mainWindow);
void ResetAuctionBatchEntry();
// The message of the offer being submitted.
void SetCurrentOfferMessage(const std::string& text);
void SetBatchOfferStatus(const std::string& text);
void EnableBatchEntryControls(bool enable);
// Whether a submission runs (the gross sell refusal ends it).
bool BatchOfferSubmitting();
// Every column header of the list without its arrow.
void ResetOfferColumnArrows();
void EndBatchOfferSubmission(const std::string& status);
