/*
 * Writes an order's time stamp in one byte order, with two variants that rearrange or convert
 * their date before calling the first.
 */
#include "workstation/orders/book/order_record.h"

void SetOrderStamp(OrderRecord& record, uint8_t hour, uint8_t minute, uint8_t second, uint8_t day,
                   uint8_t month, uint8_t yearSince1900) {
  record.OrderStamp[0] = hour;
  record.OrderStamp[1] = minute;
  record.OrderStamp[2] = second;
  record.OrderStamp[3] = day;
  record.OrderStamp[4] = month;
  record.OrderStamp[5] = yearSince1900;
}

void SetOrderStampYearFirst(OrderRecord& record, uint8_t hour, uint8_t minute, uint8_t second,
                            uint8_t yearSince1900, uint8_t month, uint8_t day) {
  SetOrderStamp(record, hour, minute, second, day, month, yearSince1900);
}

void SetOrderStampTwoDigitYear(OrderRecord& record, uint8_t hour, uint8_t minute, uint8_t second,
                               uint8_t day, uint8_t month, uint8_t twoDigitYear) {
  // Years count from 1900, so 24 becomes 124; the remainder makes 124 give the same result and
  // keeps the sum within a byte.
  SetOrderStamp(record, hour, minute, second, day, month, uint8_t(100 + twoDigitYear % 100));
}
