// The system baskets: read from "Master files\sysbas.Mas" into the start of
// the BasketTable, or received from the host's basket master download (1176
// notices, the 1177 end) and the download's query reply.
//
// A download is received into a table of its own; at its end it replaces the
// system baskets and keeps the user baskets, so its count is checked against
// its own records and each basket is listed once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kernel/message.h"

// Steps of the file read; 1 when the table holds the file's baskets, 0 after
// the failure was reported (the table then holds no system basket).
int ReadSystemBasketFile();
// Window message 2006: a notice stored; 1, 0 when the download cannot grow.
int StoreBasketMasterRecord(const uint8_t* message, size_t size);
// Window message 2007: the download put in place of the system baskets;
// 1 when its total matched ("Mismatch in no of downloaded records" otherwise,
// the baskets kept), 0 for a message too short to read.
int EndBasketMasterDownload(const uint8_t* message, size_t size);
// Window message 2008: a failed query (wParam 1174) asks for the file again
// at the next opening; a refusal's code is shown.
void HandleBasketMasterQueryReply(platform::WParam wParam, const uint8_t* message, size_t size);
