// What every download step has in common: the request's wire form, the
// progress shown in LOGONDETAILS, the check of the host's answer and of the
// count its end notice announces with the failure texts, and the personal
// download (the same steps without segments).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/kernel/message.h"
#include "protocol/downloads.h"

struct DownloadKind {
  int32_t step;
  int32_t code;
  std::string_view counter;     // the host link's page counter
  std::string_view statusText;
  int countField;
  int checkBoxes[4];            // equity, derivative, currency, odd-lot; 0 none
};

// The kind of a step; nullptr for any other step.
const DownloadKind* FindDownloadKind(int32_t step);
const DownloadKind* FindDownloadKindByCode(int32_t code);

// The request of one (kind, segment); letter and code of the segment.
protocol::DownloadRequest BuildDownloadRequest(int32_t code, int32_t segment);
char SegmentLetter(int32_t segment);

// Clears the kind's received counter, shows "0" and its status text.
void ShowDownloadStep(int32_t step);
int32_t ReceivedCount(int32_t step);

// 1 accepted; 2 the host reports a failure a retry may cure (text composed);
// 0 fatal ("Downloading Failed\nHalting KDP" shown for 361 to 365).
int CheckDownloadReply(const uint8_t* reply, std::string& text);
// The texts by themselves (tested by table).
std::string DownloadReplyFailureText(int32_t code, int32_t segment);
std::string DownloadCountFailureText(int32_t step, int32_t segment);
// 1 when `count` equals the kind's received counter (box checked, total shown); 0 with the text.
int CheckDownloadCount(int32_t step, int32_t count, std::string& text, int32_t segment);

// The personal download's sender; 1 when sent, 0 for an unknown step.
int SendDownloadRequest(int32_t step);

// The unsolicited circuit-filter page (1098): each entry whose scrip is in the
// scrip master sets that scrip's two circuit-filter values in the touchline
// (and in its 52-week row, through the session's hook). Entries are believed
// only as far as the page holds them; an unknown scrip code is skipped.
void ApplyCircuitFilterRecords(const uint8_t* message);
