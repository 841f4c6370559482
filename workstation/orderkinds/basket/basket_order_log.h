// The basket order log "LogFiles\BktOrd.<trader id>": the day's basket
// records as this workstation placed them (basket, quantity, protection,
// weightages, index value, tag), written at the exit and merged into the
// records of the host's basket order download at the first opening of the
// basket window on the same day. And the basket save file ("*.BKT"): the
// executed scrip orders of one basket order as batch order lines.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/named_hook.h"
#include "platform/kernel/message.h"

struct BasketLogonInfo {
  int32_t memberId = 0;
  int32_t traderId = 0;
  uint16_t userType = 0;  // the log-on reply's user type word; the log is kept only for 0
  // The log-on date and time as every export file header carries them.
  uint16_t day = 0, month = 0, century = 0, year = 0, hour = 0, minute = 0, second = 0;
};

struct BasketLogHooks {
  NamedHook<BasketLogonInfo()> logon{"BasketLogHooks::logon"};
  // ChooseSaveFile of the basket orders kind; empty when cancelled.
  NamedHook<std::string()> chooseSaveFile{"BasketLogHooks::chooseSaveFile"};
  // empty: the platform's message box
  DefaultingHook<int(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type)> showBox;
};

struct BasketLogState {
  BasketLogHooks hooks;
  platform::Hwnd basketWindow = 0;
};
BasketLogState& BasketLog();
void ResetBasketLog();

// "\LogFiles\BktOrd.007" (under the installation folder): the trader id in three digits at least, every digit kept.
std::string BasketOrderLogName(int32_t traderId);
// The log's bytes for the store as it stands (header, records of statuses 1,
// 3, 5, 82, 84, each killed record's order copy after it).
std::string BasketOrderLogBytes(const BasketLogonInfo& logon, int32_t basketSerial);
void SaveBasketOrderLog();
void LoadBasketOrderLog();
// The executed scrip orders of the basket order to a file the trader chooses.
void SaveBasketOrderFile(uint64_t basketOrderId);
// One line of the save file for an order.
std::string BasketSaveLine(char side, int32_t executedQty, int32_t scripCode, std::string_view clientId,
                           std::string_view clientTypeName);
