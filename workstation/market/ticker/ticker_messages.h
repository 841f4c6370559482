// The producers' way to the ticker: PostTickerMessage builds the line of a
// kind into the ticker block and sends it to the main window as message 1172;
// CheckPriceAlert raises a scrip's price alerts through it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "workstation/market/profile_master_files.h"

// kind 0, 1902, 2004: `data` the address of a NUL-terminated text;
// 1905, 2002: `data` the session number 1-5; 55, 56: `data` a scrip master
// index; 1522, 1526, 1525, 24004: `data` the address of the host message.
// `flag` is the message type (the news broadcasts' type, else 0).
// 1 when a line was sent, 0 when the kind is unknown or the data does not resolve.
int PostTickerMessage(int32_t kind, intptr_t data, int flag);
// The block PostTickerMessage would send, without sending it; false for nothing to send.
bool BuildTickerBlock(int32_t kind, intptr_t data, struct TickerMessageBlock& block);
// Raises alert 55 (below the low alert price) and, independently, 56 (above the
// high one) for a scrip; 1 when an alert was raised.
int CheckPriceAlert(int32_t scripIndex);

// Where the alert rows are (the profile masters the start-up loads); none: no alerts.
void SetTickerAlertRows(const std::vector<AlertsInfoRecord>* rows);
