/*
 * Builds the fixed 104-byte replies to the workstation; an error number is mapped separately to a
 * control code, a number field and a text, so these can disagree within one frame.
 */
#include "gaqd/slots/error_replies.h"

#include <cstring>

#include "protocol/byte_reader.h"

const char* ErrorReplyText(int32_t error) {
  switch (error) {
    case kErrInvalidMessageType: return "Invalid Message Type from KDP";
    case kErrFirstConnectNarvPlus: return "First Connect to Narvplus System";
    case kErrFirstConnectAuction: return "First Connect to Auction System";
    case kErrInvalidLength: return "Invalid Message Length";
    case kErrSlotNotFree: return "Slot Not Free";
    case kErrInvalidSlot: return "Invalid Slot";
    case kErrAllowedOnce: return "Message Allowed Only Once";
    case kErrEcastRate: return "You can't exceed maximum order rate";
    default: return "";
  }
}

int32_t ErrorReplyControlCode(int32_t error) {
  return error == kErrFirstConnectNarvPlus || error == kErrFirstConnectAuction ? kErrInvalidMessageType : error;
}

int32_t ErrorReplyNumber(int32_t error) { return error == kErrEcastRate ? 400 : error; }

// Error 101 leaves with control code 100 and number 101, while 4001 leaves with control code 4001
// and number 400.
ErrorReplyFrame BuildErrorReply(int32_t error, int32_t requestSlot, int32_t messageTag) {
  ErrorReplyFrame f{};
  protocol::ByteWriter w(f.data(), f.size());
  w.WriteI32(-1);
  // The frame's 104 bytes less the two leading words: 24 - 8 + 80 = 96.
  w.WriteI32(96);
  w.WriteI32(ErrorReplyControlCode(error));
  w.WriteI32(requestSlot);
  w.WriteI32(messageTag);
  w.WriteI32(ErrorReplyNumber(error));
  w.WriteText(ErrorReplyText(error), 80);
  return f;
}

ErrorReplyFrame BuildConnectReply() {
  // Zeroed here because only four words are written below.
  ErrorReplyFrame f{};
  protocol::ByteWriter w(f.data(), f.size());
  w.WriteI32(-1);
  w.WriteI32(96);
  w.WriteI32(0);
  w.WriteI32(-1);
  return f;
}
