/*
 * Turns market and host events into one-line ticker texts and hands them to the strip.
 * PostTickerMessage has BuildTickerBlock format the line into the block shared through Ticker(),
 * then delivers it to the main window, or straight to AddTickerMessage while there is no main
 * window. CheckPriceAlert sits in front of that path and compares a scrip's last price with its
 * two alert prices. The alert rows, the scrip master and the touchline are addressed by the same
 * scrip index, so the three tables must stay in the same order.
 */
#include "workstation/market/ticker/ticker_messages.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "ipc/private_messages.h"
#include "platform/window/message_loop.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/ticker/ticker_window.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/name_tables.h"

namespace {

// Holds just a pointer to the caller's vector, so that vector has to outlive its use here. While
// it is null, AlertRow finds nothing and no price alert can be built.
const std::vector<AlertsInfoRecord>*& AlertRows() {
  static const std::vector<AlertsInfoRecord>* rows = nullptr;
  return rows;
}

// A text of at most `max` characters, ending at its NUL.
std::string Bounded(const char* text, size_t max) { return text ? std::string(text, strnlen(text, max)) : std::string(); }

// The id field is fixed-width and padded, so trailing blanks and tabs are cut to keep "[%s]"
// tight. An index outside the master gives an empty id.
std::string TrimmedScripId(int32_t index) {
  const auto& master = ScripMaster().scripMaster;
  if (index < 0 || static_cast<size_t>(index) >= master.size()) return {};
  const ScripMasterRecord& r = master[static_cast<size_t>(index)];
  std::string id = Bounded(r.ScripId, sizeof r.ScripId);
  while (!id.empty() && (id.back() == ' ' || id.back() == '\t')) id.pop_back();
  return id;
}

const AlertsInfoRecord* AlertRow(int32_t index) {
  const std::vector<AlertsInfoRecord>* rows = AlertRows();
  if (!rows || index < 0 || static_cast<size_t>(index) >= rows->size()) return nullptr;
  return &(*rows)[static_cast<size_t>(index)];
}

// The price lies inside a raw byte record, possibly unaligned, hence the copy instead of a cast.
// The caller must keep offset + 8 within Bytes: the name takes bytes 0-39, the low price starts at
// 40 and the high one at 48.
double AlertPrice(const AlertsInfoRecord& row, size_t offset) {
  double value = 0;
  std::memcpy(&value, row.Bytes + offset, sizeof value);
  return value;
}

int32_t ScripCodeOf(int32_t index) {
  const auto& master = ScripMaster().scripMaster;
  if (index < 0 || static_cast<size_t>(index) >= master.size()) return -1;
  return master[static_cast<size_t>(index)].ScripCode;
}

int32_t I32At(const uint8_t* message, size_t offset) {
  int32_t value = 0;
  std::memcpy(&value, message + offset, sizeof value);
  return value;
}

}  // namespace

void SetTickerAlertRows(const std::vector<AlertsInfoRecord>* rows) { AlertRows() = rows; }

// On a false return the block has been cleared and holds nothing but Kind, because the cases set
// Key after their checks have passed.
bool BuildTickerBlock(int32_t kind, intptr_t data, TickerMessageBlock& block) {
  std::memset(&block, 0, sizeof block);
  block.Kind = static_cast<uint32_t>(kind);
  std::string text;
  char line[256];
  switch (kind) {
    case 0:
    case 1902:
    case 2004:
      // A null address gives an empty text here, not a failure, so an empty line is still sent.
      text = Bounded(reinterpret_cast<const char*>(data), sizeof block.Text - 1);
      break;
    case 55:
    case 56: {
      const AlertsInfoRecord* row = AlertRow(static_cast<int32_t>(data));
      const int32_t code = ScripCodeOf(static_cast<int32_t>(data));
      // Both lookups must succeed, since the row supplies the name and price while the master
      // supplies the code. That code becomes Key, by which the store recognises a later alert for
      // the same scrip.
      if (!row || code < 0) return false;
      const std::string name = Bounded(row->Bytes, 40);
      if (kind == 55)
        std::snprintf(line, sizeof line, "Alert: Price of %s < %.2f", name.c_str(), AlertPrice(*row, 40));
      else
        std::snprintf(line, sizeof line, "Alert: Price of %s > %8.2f", name.c_str(), AlertPrice(*row, 48));
      block.Key = static_cast<uint32_t>(code);
      text = line;
      break;
    }
    case 1522:
    case 1526: {
      const auto* message = reinterpret_cast<const uint8_t*>(data);
      if (!message) return false;
      const int32_t code = I32At(message, 4);
      const int32_t index = FindScripByCode(code);
      // A code that the scrip master does not know produces no line.
      if (index < 0) return false;
      block.Key = static_cast<uint32_t>(code);
      if (kind == 1522) {
        std::snprintf(line, sizeof line, "Scrip [%s] Suspended", TrimmedScripId(index).c_str());
        text = std::string(line) + "   " + Bounded(reinterpret_cast<const char*>(message + 14), 39);
      } else {
        std::snprintf(line, sizeof line, "Scrip [%s] Reactivated", TrimmedScripId(index).c_str());
        text = line;
      }
      break;
    }
    case 1525:
      std::snprintf(line, sizeof line, "Member [%ld] Admitted", static_cast<long>(HostLink().memberId));
      text = line;
      break;
    case 24004: {
      const auto* message = reinterpret_cast<const uint8_t*>(data);
      std::snprintf(line, sizeof line, "Member [%ld] Suspended", static_cast<long>(HostLink().memberId));
      // Without a message the line still goes out, just without the reason text. The member number
      // comes from the host link, not from the message.
      text = std::string(line) + "   " + (message ? Bounded(reinterpret_cast<const char*>(message + 10), 39) : "");
      break;
    }
    case 1905:
    case 2002: {
      // Checked before the name lookup, because session numbers start at 1.
      if (data < 1 || data > kSessionNameCount) return false;
      block.Key = static_cast<uint32_t>(data);
      text = std::string(SessionName(static_cast<int32_t>(data)));
      break;
    }
    default:
      return false;
  }
  // The cut at 79 also keeps the copy inside Text, and the zeros set at the start supply the
  // terminating NUL.
  if (text.size() > kTickerBlockTextMax) text.resize(kTickerBlockTextMax);
  std::memcpy(block.Text, text.data(), text.size());
  return true;
}

int PostTickerMessage(int32_t kind, intptr_t data, int flag) {
  // This one block is reused for each post. The send below returns after the receiver has
  // finished, and AddTickerMessage takes its own copy, so the next post may overwrite it.
  TickerMessageBlock& block = Ticker().block;
  if (!BuildTickerBlock(kind, data, block)) return 0;
  if (HostLink().messageScreenState == 1)
    CopyToMessageScreen(4, &block, std::string_view(block.Text, strnlen(block.Text, sizeof block.Text)),
                        static_cast<int>(sizeof block), 1);
  const platform::Hwnd main = HostLink().mainWindow;
  if (main) {
    platform::SendMessage(main, ipc::kMainTickerMessage, reinterpret_cast<platform::WParam>(&block),
                          static_cast<platform::LParam>(flag));
  } else {
    AddTickerMessage(reinterpret_cast<platform::WParam>(&block), static_cast<platform::LParam>(flag));
  }
  return 1;
}

int CheckPriceAlert(int32_t scripIndex) {
  const AlertsInfoRecord* row = AlertRow(scripIndex);
  const auto touchline = MarketDataTables().Touchline();
  if (!row || scripIndex < 0 || static_cast<size_t>(scripIndex) >= touchline.size()) return 0;
  const int32_t last = touchline[static_cast<size_t>(scripIndex)].LastTradedPrice;
  // A price of 0 is a row without that alert (new rows start so): it raises nothing.
  const double low = AlertPrice(*row, 40), high = AlertPrice(*row, 48);
  int raised = 0;
  // The last price is an integer in hundredths of the alert price's unit. A low alert of 12.50
  // becomes 1250: a last price of 1249 raises it and 1250 does not.
  if (low > 0 && last < 100.0 * low) raised |= PostTickerMessage(55, scripIndex, 0);
  // Tested apart from the low alert, so both can fire in one call: with low 20 and high 10, a last
  // price of 1500 raises 55 and then 56.
  if (high > 0 && last > 100.0 * high) raised |= PostTickerMessage(56, scripIndex, 0);
  return raised;
}
