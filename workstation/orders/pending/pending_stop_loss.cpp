/*
 * Writes an accepted host answer over the matching stop-loss record and leaves the table untouched
 * otherwise.
 */
#include "workstation/orders/pending/pending_stop_loss.h"

#include <algorithm>
#include <cstring>

bool UpdateStopLossFromReply(int32_t index, const protocol::OrderReply& reply, int32_t keptQuantity) {
  std::vector<StopLossRecord>* table = StopLoss().table;
  if (reply.errorCode >= 1 || !table || index < 0 || size_t(index) >= table->size()) return false;
  StopLossRecord& record = (*table)[size_t(index)];
  const bool changing = record.state == SlModifySent || record.state == SlTriggered;
  // In SlModifySent or SlTriggered a reply quantity of 300 with 200 kept gives 500; in another
  // state it gives 300.
  record.totalQty = reply.quantity + (changing ? keptQuantity : 0);
  record.exchangeOrderId = reply.exchangeOrderId;
  std::memcpy(record.time, reply.orderTime, sizeof record.time);
  std::memcpy(record.date, reply.orderDate, sizeof record.date);
  record.side = reply.side;
  // The host's text is not always terminated: at most 38 characters are kept.
  constexpr size_t kKeptText = 38;
  // Clearing first removes the tail of a longer earlier text.
  std::memset(record.replyText, 0, sizeof record.replyText);
  std::memcpy(record.replyText, reply.text, std::min(strnlen(reply.text, sizeof reply.text), kKeptText));
  return true;
}
