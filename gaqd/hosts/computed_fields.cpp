/*
 * Converts one field at a time between the workstation's binary messages and the host's, each step
 * chosen by the codes in a FieldDescriptor. Mode 'N' builds a host request and, through its 'M'
 * items, notes the request in the slot's pending table under a running number; mode 'O' finds that
 * entry again by the number in the host's reply and fills the workstation's answer from both.
 * Items depend on earlier ones through the slot and the context: the number is stepped before it
 * is stored, a reply is matched before its entry is read, and a time is decoded before its parts
 * are written.
 */
#include "gaqd/hosts/computed_fields.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "gaqd/app/gateway.h"
#include "gaqd/hosts/message_bounds.h"
#include "gaqd/messages/host_layouts.h"
#include "protocol/byte_reader.h"

namespace {

// Stands for "no price" in a 64-bit host field, so that an absent price stays distinct from a
// price of 0.
constexpr int64_t kNoPrice = INT64_MIN;
// The 32-bit counterpart of kNoPrice.
constexpr int32_t kNotSet32 = INT32_MIN;

// Reads of the message being converted, at offsets MessageHas has checked.
int32_t FieldI32(std::span<uint8_t> s, int offset) { return static_cast<int32_t>(protocol::LoadLe32(s.data() + offset)); }
int16_t FieldI16(std::span<uint8_t> s, int offset) { return static_cast<int16_t>(protocol::LoadLe16(s.data() + offset)); }
int64_t FieldI64(std::span<uint8_t> s, int offset) { return static_cast<int64_t>(protocol::LoadLe64(s.data() + offset)); }

// A number into the field, little-endian, as many bytes as the field has (at most 8).
void PutNumber(std::span<uint8_t> out, int64_t value) {
  // The cap keeps the shift below 64 bits; in a field wider than eight bytes the bytes after the
  // eighth keep what they held.
  const size_t n = std::min<size_t>(out.size(), 8);
  // Going through uint64_t makes the shift of a negative number well defined, and a short field
  // takes the low bytes: -785 in two bytes is EF FC.
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
}
// A text into the field, at most `limit` characters, the rest zero.
void PutText(std::span<uint8_t> out, std::string_view text, size_t limit) {
  std::fill(out.begin(), out.end(), 0);
  // A text as long as the field fills it to the last byte, with no terminator; PutTerminated is
  // for readers that need one.
  const size_t n = std::min({text.size(), limit, out.size()});
  std::memcpy(out.data(), text.data(), n);
}
void PutText(std::span<uint8_t> out, std::string_view text) { PutText(out, text, out.size()); }
// A NUL-terminated text: the last byte of the field stays zero.
void PutTerminated(std::span<uint8_t> out, std::string_view text) {
  // The test for an empty field keeps size() - 1 from wrapping round to a huge limit. An 8-byte
  // field takes 7 characters at most.
  PutText(out, text, out.empty() ? 0 : out.size() - 1);
}
void Zero(std::span<uint8_t> out) { std::fill(out.begin(), out.end(), 0); }

const char* RoutineName(Segment segment) {
  switch (segment) {
    case Segment::kEquity: return "convertqel";
    case Segment::kDerivative: return "convertqelDer";
    case Segment::kCurrency: return "convertqelCur";
  }
  return "convertqel";
}

// The log callback is optional; a context without one drops the line.
void Log(NarvPlusFieldContext& c, const std::string& line) {
  if (c.log) c.log(line);
}

int32_t SlotMember(const TraderSlot& slot) {
  // The member id reaches memberId only once the log-on has succeeded; the
  // session log-on itself is made with the registered one.
  return slot.memberId != 0 ? slot.memberId : slot.registeredMemberId;
}
uint32_t SessionUser(const TraderSlot& slot) { return HostUserNumber(SlotMember(slot), slot.traderId); }

// Null has two causes, a context without a contract table (as for equity) or a code the table does
// not hold, and the caller picks the fallback. The pointer leads into the context's table and
// lives no longer than it.
const ContractRecord* ContractOfCode(const NarvPlusFieldContext& c, int32_t scripCode) {
  if (!c.contracts) return nullptr;
  const int i = FindContractByCode(*c.contracts, scripCode);
  return i < 0 ? nullptr : &c.contracts->byCode[static_cast<size_t>(i)];
}

// Host reply to workstation. `src` is the host's message, `out` the one field to fill and
// `outBuffer` the whole answer, needed because a later text can change a status already written.
// False means the source is too short for the item; true can also mean that nothing was written
// and `out` keeps its bytes. Depending on kind and marker, the descriptor's offset is a position
// in `src`, a selector or the value itself.
bool ModeO(const FieldDescriptor& f, std::span<uint8_t> out, std::span<uint8_t> src, std::span<uint8_t> outBuffer,
           NarvPlusFieldContext& c) {
  TraderSlot& slot = c.slot;
  const bool equity = c.segment == Segment::kEquity;
  // A reference into the slot, so the match made by the 'S' item still holds when the later items
  // of the same reply are converted in their own calls.
  int32_t& matched = MatchedIndex(slot, c.segment);
  auto& table = PendingTable(slot, c.segment);
  // Index 0 is not used and -1 means no match; both give a null entry, which the cases below must
  // allow for.
  PendingEntry* entry = (matched >= 1 && matched < kPendingEntries) ? &table[static_cast<size_t>(matched)] : nullptr;
  const int16_t templateId = MessageHas(src, 4, 2) ? FieldI16(src, 4) : 0;
  const int off = f.offset;
  switch (f.kind) {
    case 'S': {
      if (!MessageHas(src, off, 4)) return false;
      const int32_t key = FieldI32(src, off);
      // Cleared before the search, so that an unmatched reply cannot go on using the entry of the
      // reply before it.
      matched = -1;
      // Key 0 marks a free entry: a reply carrying 0 answers no request.
      for (int i = 1; i < kPendingEntries && key != 0; ++i) {
        if (table[static_cast<size_t>(i)].key == key) {
          matched = i;
          break;
        }
      }
      // An unmatched reply is reported with error 805 but does not fail the conversion: the items
      // after it run with a null entry.
      if (matched == -1) {
        char line[160];
        std::snprintf(line, sizeof line, "Message Not Proper %s, TraderID: %d MessageType: %d RepSeqNo: %d",
                      RoutineName(c.segment), slot.traderId, templateId, key);
        Log(c, line);
        if (c.sendErrorReply) c.sendErrorReply(c.channel, 805, 'N');
      }
      return true;
    }
    case 'M': {
      // Selector 9 needs only the message table and the workstation code, so it is answered before
      // the test for a matched entry.
      if (off == 9) {
        PutNumber(out, c.table ? LookupHostMessageId(*c.table, c.workstationCode, 'Z') : -1);
        return true;
      }
      if (!entry) return true;  // no request matched: the item reads nothing
      switch (off) {
        case 1: PutNumber(out, entry->code); break;
        case 2: PutNumber(out, entry->orderWord); break;
        case 3: PutNumber(out, entry->secondWord); break;
        case 4: PutNumber(out, entry->actionLetter); break;
        case 5: PutNumber(out, entry->sideLetter); break;
        case 6: PutNumber(out, entry->orderKindLetter); break;
        case 7: PutNumber(out, entry->wordD); break;
        case 8: PutNumber(out, entry->channel); break;
        case 10: PutNumber(out, entry->wordC); break;
        case 11:
          // Handed out once: the entry's order id is cleared after the read, so a second reply
          // matched to the same entry gets 0 unless a request has stored a new id.
          PutNumber(out, entry->hostOrderId);
          entry->hostOrderId = 0;
          break;
        // strnlen bounds the read by the array, whether or not the stored text has a terminator.
        case 12: PutText(out, std::string_view(entry->text, strnlen(entry->text, sizeof entry->text)), 15); break;
        default: break;
      }
      return true;
    }
    case 'D': {
      switch (f.marker) {
        case 'C': {
          // Without a matched entry the code is 0, which no test below accepts, so the text falls
          // back to the "Added" wording and the shorter length limit.
          const int32_t code = entry ? entry->code : 0;
          switch (off) {
            case 0: Zero(out); break;
            case 1: {
              // Equity codes 1073 and 1074 are updates by themselves, while 1025 is one only if
              // the request's action letter was 'U'. A 1025 with another letter reads "Order Added
              // Successfully".
              const bool updated = (equity && (code == 1073 || code == 1074)) ||
                                   (code == 1025 && entry && entry->actionLetter == 'U');
              PutTerminated(out, updated ? "Order Updated Successfully" : "Order Added Successfully");
              break;
            }
            case 2: PutTerminated(out, "Order Updated Successfully"); break;
            case 3: {
              // In the equity templates 10110 and 10111 a zero in the word at 108 or 92 means the
              // deletion is not yet confirmed. The status item (marker 'S') makes the same test to
              // send -785, so the two must change together or text and status will disagree.
              bool pending = false;
              if (equity && templateId == 10110 && MessageHas(src, 108, 4)) pending = FieldI32(src, 108) == 0;
              if (equity && templateId == 10111 && MessageHas(src, 92, 4)) pending = FieldI32(src, 92) == 0;
              PutTerminated(out, pending ? "Req submitted, subject to confirmation" : "Order Deleted Successfully");
              break;
            }
            case 4: {
              // The host's text has its length at 36 and its characters from 40.
              if (!MessageHas(src, 36, 2)) return false;
              const int16_t length = FieldI16(src, 36);
              // The host's count is bounded by what it sent.
              const size_t available = src.size() > 40 ? src.size() - 40 : 0;
              // A negative length counts as 0. A length of 200 in a 100-byte message gives the 60
              // characters that are there.
              const size_t n = std::min<size_t>(length < 0 ? 0 : static_cast<size_t>(length), available);
              std::string_view text(reinterpret_cast<const char*>(src.data() + 40), n);
              text = text.substr(0, text.find('\0') == std::string_view::npos ? text.size() : text.find('\0'));
              PutText(out, text, code == 1025 ? 49 : 39);
              // Matters when the field is smaller than the limit above: PutText may then have
              // filled it whole, and this puts the terminator in its last byte.
              if (out.size() > 0) out[std::min(out.size() - 1, text.size())] = 0;
              // For code 1025 two known refusals replace the status already written, so the status
              // item must come before this one; until it has set statusOffset there is nothing to
              // replace. The search uses the host's text as received, not the shortened field: the
              // second phrase has 64 characters and would not fit in the 49 kept.
              if (code == 1025 && c.statusOffset >= 0 && MessageHas(outBuffer, c.statusOffset, 2)) {
                if (text.find("Throttle limit exceeded") != std::string_view::npos) {
                  protocol::StoreLe16(outBuffer.data() + c.statusOffset, 1000);
                } else if (text.find("TRANSACTION NOT ALLOWED IN CURRENT INSTRUMENT STATE [RESTRICTED]") !=
                           std::string_view::npos) {
                  protocol::StoreLe16(outBuffer.data() + c.statusOffset, 1001);
                }
              }
              break;
            }
            case 5: PutText(out, " "); break;
            default: break;
          }
          return true;
        }
        // The offset is itself the number to write; the source is not read.
        case 'L': PutNumber(out, off); return true;
        case 'S': {
          int16_t status = static_cast<int16_t>(off);
          // Keeps the status field's place as a distance from the start of the answer, for the
          // refusal texts of marker 'C'. This holds only while `out` is a view into `outBuffer`. A
          // status of 0 leaves the remembered place as it was.
          if (status != 0) c.statusOffset = static_cast<int>(out.data() - outBuffer.data());
          if (equity && ((templateId == 10110 && MessageHas(src, 108, 4) && FieldI32(src, 108) == 0) ||
                         (templateId == 10111 && MessageHas(src, 92, 4) && FieldI32(src, 92) == 0))) {
            // An unconfirmed deletion overrides the descriptor's constant; the text for it is
            // chosen under marker 'C', selector 3.
            status = -785;
          }
          PutNumber(out, status);
          return true;
        }
        case 'Z': {
          if (equity) {
            if (!MessageHas(src, off, 4)) return false;
            PutNumber(out, FieldI32(src, off));
          } else {
            if (!MessageHas(src, off, 8)) return false;
            // Outside equity the host names an instrument by 64 bits, looked up as a low and a
            // high half: 0x0000000700000123 is split into 0x123 and 7. Without a contract table
            // the low half is written as it is.
            const int64_t id = FieldI64(src, off);
            PutNumber(out, c.contracts ? ScripCodeOfInstrument(*c.contracts, static_cast<uint32_t>(id),
                                                               static_cast<int32_t>(id >> 32))
                                       : static_cast<int32_t>(id));
          }
          return true;
        }
        default: return true;
      }
    }
    case 'N': Zero(out); return true;
    case 'T': {
      if (f.marker == 'C') {
        switch (f.sourceType) {
          case 'B': {
            if (!MessageHas(src, off, 1)) return false;
            // The offset also decides the meaning: byte 208 goes through SideLetter and byte 251
            // through OrderTypeLetter. Another offset writes nothing.
            const int code = src[static_cast<size_t>(off)];
            if (off == 208) PutNumber(out, SideLetter(code));
            if (off == 251) PutNumber(out, OrderTypeLetter(code));
            return true;
          }
          case 'C': {
            // The source must hold the full width of the target field, even if its text ends
            // earlier.
            if (!MessageHas(src, off, static_cast<int>(out.size()))) return false;
            std::string_view text(reinterpret_cast<const char*>(src.data() + off), out.size());
            // find gives npos when there is no NUL, and min turns that into the whole text. A text
            // that fills the field loses its last character to the terminator.
            PutTerminated(out, text.substr(0, std::min(text.find('\0'), text.size())));
            return true;
          }
          case 'U':
            if (!MessageHas(src, off, 8)) return false;
            // Writes nothing to `out`: the decoded time is kept in the context for the 'V' items,
            // which must therefore follow. A 'V' item without its own 'U' item repeats the time
            // decoded last.
            c.hostTime = HostTimeToExchange(FieldI64(src, off), c.utcOffsetSeconds);
            return true;
          case 'V': {
            const ExchangeDateTime& t = c.hostTime;
            switch (f.extra) {
              case 1: PutNumber(out, t.month); break;
              // Counted from 1900, so 2024 is written as 124.
              case 2: PutNumber(out, t.year - 1900); break;
              case 3: PutNumber(out, t.hour); break;
              case 4: PutNumber(out, t.minute); break;
              case 5: PutNumber(out, t.second); break;
              case 6: {
                char ms[8];
                // Decimal text without leading zeros: 7 milliseconds become "7", not "007".
                std::snprintf(ms, sizeof ms, "%d", t.millisecond);
                PutText(out, ms);
                break;
              }
              case 7: PutNumber(out, t.day); break;
              default: PutNumber(out, 0); break;
            }
            return true;
          }
          default: return true;
        }
      }
      if (f.marker == 'I') {
        if (!MessageHas(src, off, 8)) return false;
        PutNumber(out, FieldI64(src, off));
        return true;
      }
      if (f.marker == 'L') {
        switch (f.sourceType) {
          case 'A': {
            if (!MessageHas(src, off, 4) || !MessageHas(src, 144, 1)) return false;
            const int count = src[144];
            // Every fill the count announces must lie inside the message.
            if (!MessageHas(src, 160 + 24 * (count - 1), count > 0 ? 4 : 0)) return false;
            // The total starts with the word at `off` and adds the quantity of each fill, one per
            // 24 bytes from 160. With 100 in that word and fills of 20 and 30 the field gets 150.
            slot.fillQuantitySum = FieldI32(src, off);
            for (int k = 0; k < count; ++k) slot.fillQuantitySum += FieldI32(src, 160 + 24 * k);
            PutNumber(out, slot.fillQuantitySum);
            // The sum lives in the slot, so it is put back to 0 once written.
            slot.fillQuantitySum = 0;
            return true;
          }
          case 'B': PutNumber(out, OrderFlags(src.data(), src.size())); return true;
          case 'I':
          case 'L':
            if (!MessageHas(src, off, 4)) return false;
            PutNumber(out, FieldI32(src, off));
            return true;
          case 'P': {
            if (!MessageHas(src, off, 8)) return false;
            const int64_t price = FieldI64(src, off);
            if (equity) {
              // The reverse of the equity price step in ModeN: 12345000000 from the host is 12345
              // for the workstation. The division drops a remainder.
              PutNumber(out, static_cast<int32_t>(price / 1000000));
            } else {
              // Outside equity the scale depends on the contract, so the instrument id at 40 must
              // be present as well as the price. Without a contract table the equity divisor is
              // used.
              if (!MessageHas(src, 40, 8)) return false;
              const int64_t id = FieldI64(src, 40);
              const int64_t scaled =
                  c.contracts ? ScaleHostPrice(*c.contracts, static_cast<uint32_t>(id), static_cast<int32_t>(id >> 32),
                                               price)
                              : price / 1000000;
              PutNumber(out, static_cast<int32_t>(scaled));
            }
            return true;
          }
          default: return true;
        }
      }
      if (f.marker == 'S') {
        if (f.sourceType == 'C') {
          if (!MessageHas(src, off, 1)) return false;
          PutNumber(out, src[static_cast<size_t>(off)]);
        } else {
          PutNumber(out, 0);
        }
        return true;
      }
      return true;
    }
    default: return true;
  }
}

// The session id a request carries (equity): stepped first at the start of a
// download's stream, as the host expects a new session per stream.
int16_t SessionIdForRequest(NarvPlusFieldContext& c, int32_t code) {
  TraderSlot& slot = c.slot;
  // A missing counter reads as -2. That steps the session for 1170 and 1173 but not for 1095 and
  // 50004, which look for -1.
  const int64_t last = c.tradeLastSequence ? *c.tradeLastSequence : -2;
  const int64_t orderLast = c.orderLastSequence ? *c.orderLastSequence : -2;
  // The trade counter is tested as it stands at this moment. If the 'I' item with selector 99 ran
  // earlier in the same message, a stored -2 has already become -1 here, so the order of those two
  // items decides whether the session is stepped.
  if (((code == 1095 || code == 50004) && last == -1) || ((code == 1170 || code == 1173) && orderLast == -2) ||
      code == 1092 || code == 1094 || code == 1097) {
    // Steps on each call, so a request of these codes should have one session item; a second would
    // carry the next id.
    ++slot.sessionIdCurrent;
  }
  return slot.sessionIdCurrent;
}

// Workstation request to host. `src` is the workstation's message with its code in the first four
// bytes, and it is not read-only: the order type item can change a letter in it. As in ModeO,
// false means the source is too short for the item.
bool ModeN(const FieldDescriptor& f, std::span<uint8_t> out, std::span<uint8_t> src, NarvPlusFieldContext& c) {
  TraderSlot& slot = c.slot;
  const bool equity = c.segment == Segment::kEquity;
  const int off = f.offset;
  const int32_t code = MessageHas(src, 0, 4) ? FieldI32(src, 0) : 0;
  switch (f.kind) {
    case 'C':
      switch (off) {
        // Steps the segment's request number and writes the new value. The 'M' item of width 0
        // stores the same number as the entry's key, so it must come after this one, or the reply
        // will not find its entry.
        case 21: PutNumber(out, ++RequestContextNumber(slot, c.segment)); return true;
        case 22: {
          uint32_t user = SessionUser(slot);
          // For these two codes the user number is made from the trader id in the request at 8,
          // and the slot's own session user is left alone. In the other cases the number sent is
          // also kept in sessionUserNo.
          if (equity && (code == 22012 || code == 22005)) {
            if (!MessageHas(src, 8, 4)) return false;
            user = HostUserNumber(SlotMember(slot), FieldI32(src, 8));
          } else {
            slot.sessionUserNo = static_cast<int32_t>(user);
          }
          PutNumber(out, user);
          return true;
        }
        case 23:
        case 25:
          PutTerminated(out, std::string_view(slot.logonPassword, strnlen(slot.logonPassword, sizeof slot.logonPassword)));
          return true;
        case 24: PutNumber(out, SessionUser(slot)); return true;
        default: Zero(out); return true;
      }
    case 'D':
      switch (f.marker) {
        case 'A': {
          if (equity) {
            PutNumber(out, kNotSet32);
            return true;
          }
          if (!MessageHas(src, off, 4)) return false;
          const ContractRecord* contract = ContractOfCode(c, FieldI32(src, off));
          // A contract that cannot be found is sent as 0.
          PutNumber(out, contract ? contract->instrumentId : 0);
          return true;
        }
        // Only 0, 1 and 2 pass as they are; another selector is sent as 255.
        case 'B': PutNumber(out, (off >= 0 && off <= 2) ? off : 255); return true;
        // Constants of the message, with the offset as selector; a selector not listed gives a
        // zeroed field.
        case 'C': {
          switch (off) {
            case 1: PutTerminated(out, "1.0"); break;
            case 2: PutNumber(out, 'B'); break;
            case 3: PutNumber(out, 'N'); break;
            case 4: PutText(out, "RORADE 68.00", 30); break;
            case 5:
            case 8: PutTerminated(out, "A1"); break;
            case 6: PutNumber(out, 'C'); break;
            case 7: PutNumber(out, 'D'); break;
            case 9: PutTerminated(out, "6800"); break;
            case 10: PutTerminated(out, "RORADE"); break;
            default: Zero(out); break;
          }
          return true;
        }
        case 'I':
          if (off == 99) {
            int64_t* last = c.tradeLastSequence;
            // Selector 99 moves the trade counter on and sends the new value, so a stored -1 sends
            // 0 and the next request sends 1. The counter belongs to the slot and stays advanced
            // after this message. Without a counter -1 is sent.
            const int64_t next = (last ? *last : -2) + 1;
            if (last) *last = next;
            PutNumber(out, next);
          } else {
            PutNumber(out, -1);
          }
          return true;
        case 'L': PutNumber(out, off == 0 ? 0 : off == 99 ? -1 : off == 1000 ? 60000 : off); return true;
        case 'S': PutNumber(out, equity ? SessionIdForRequest(c, code) : slot.sessionIdCurrent); return true;
        case 'W': {
          if (equity) {
            PutNumber(out, 1);
            return true;
          }
          if (!MessageHas(src, off, 4)) return false;
          const ContractRecord* contract = ContractOfCode(c, FieldI32(src, off));
          // Only the low byte of contractWord is sent: 0x0102 gives 2. An unknown contract gives
          // 0.
          PutNumber(out, contract ? (contract->contractWord & 0xFF) : 0);
          return true;
        }
        // Markers 'X' and 'Y' come from the same session mode: mode 1 sends 2 and 0, another mode
        // sends 1 and 1.
        case 'X': PutNumber(out, SessionMode(slot, c.segment) == 1 ? 2 : 1); return true;
        case 'Y': PutNumber(out, SessionMode(slot, c.segment) != 1 ? 1 : 0); return true;
        case 'Z': {
          if (!MessageHas(src, off, 4)) return false;
          const int32_t value = FieldI32(src, off);
          if (equity) {
            PutNumber(out, value);
            return true;
          }
          const ContractRecord* contract = ContractOfCode(c, value);
          // An unknown code goes to the host as the workstation sent it. A known contract is sent
          // by its instrument id, except that kind 'C' keeps its scrip code.
          if (!contract) {
            PutNumber(out, value);
          } else if (contract->kind != 'C') {
            PutNumber(out, contract->instrumentId);
          } else {
            PutNumber(out, contract->scripCode);
          }
          return true;
        }
        default: return true;
      }
    case 'M': {
      auto& table = PendingTable(slot, c.segment);
      // An index outside the usable entries means this request is not noted; the conversion still
      // succeeds.
      if (c.pendingIndex < 1 || c.pendingIndex >= kPendingEntries) return true;
      PendingEntry& e = table[static_cast<size_t>(c.pendingIndex)];
      auto need = [&](int bytes) { return MessageHas(src, off, bytes); };
      // These items write no output. The width selects the member of the entry and the offset is
      // the position in the request, whereas the 'M' items of ModeO select by offset.
      switch (f.width) {
        // The key the host's reply is matched by; it must be the number already written into this
        // request.
        case 0: e.key = RequestContextNumber(slot, c.segment); return true;
        case 1: if (!need(4)) return false; e.code = FieldI32(src, off); return true;
        case 2: if (!need(4)) return false; e.orderWord = FieldI32(src, off); return true;
        case 3: if (!need(4)) return false; e.secondWord = FieldI32(src, off); return true;
        case 4: if (!need(1)) return false; e.actionLetter = static_cast<char>(src[static_cast<size_t>(off)]); return true;
        case 5: if (!need(1)) return false; e.sideLetter = static_cast<char>(src[static_cast<size_t>(off)]); return true;
        case 6: if (!need(1)) return false; e.orderKindLetter = static_cast<char>(src[static_cast<size_t>(off)]); return true;
        case 7: if (!need(4)) return false; e.wordD = FieldI32(src, off); return true;
        // The channel comes from the context, not from the message, so that the reply can go back
        // to the requester.
        case 8: e.channel = c.channel; return true;
        case 9: if (!need(2)) return false; e.retention = FieldI16(src, off); return true;
        case 10: {
          // Cleared first, because the entry may still hold the longer text of an earlier request.
          std::memset(e.clientId, 0, sizeof e.clientId);
          // At most 12 bytes, fewer if the message ends sooner. An offset at or past the end
          // leaves the text empty instead of failing.
          const size_t n = std::min<size_t>(12, src.size() > static_cast<size_t>(off) ? src.size() - off : 0);
          if (off < 0) return false;
          std::memcpy(e.clientId, src.data() + off, strnlen(reinterpret_cast<const char*>(src.data() + off), n));
          return true;
        }
        case 11: if (!need(4)) return false; e.wordE = FieldI32(src, off); return true;
        case 12: if (!need(4)) return false; e.wordC = FieldI32(src, off); return true;
        case 13: if (!need(2)) return false; e.wordF = FieldI16(src, off); return true;
        case 14: if (!need(8)) return false; e.value = FieldI64(src, off); return true;
        case 15: if (!need(8)) return false; e.hostOrderId = FieldI64(src, off); return true;
        case 16: {
          std::memset(e.text, 0, sizeof e.text);
          if (off < 0) return false;
          // The limit of 15 matches what the reply side reads back with selector 12.
          const size_t n = std::min<size_t>(15, src.size() > static_cast<size_t>(off) ? src.size() - off : 0);
          std::memcpy(e.text, src.data() + off, strnlen(reinterpret_cast<const char*>(src.data() + off), n));
          return true;
        }
        default: return true;
      }
    }
    case 'N':
      if (f.marker == 'I') PutNumber(out, -1);
      else if (f.marker == 'L') PutNumber(out, -1);
      else Zero(out);
      return true;
    case 'T':
      switch (f.marker) {
        case 'C':
          if (f.sourceType == 'I') {
            if (!MessageHas(src, off, f.extra)) return false;
            Zero(out);
            // The bytes go in behind four zero bytes, so a 20-byte field takes at most 16 of them;
            // a negative `extra` copies none.
            const size_t n = std::min<size_t>(static_cast<size_t>(std::max<int16_t>(f.extra, 0)),
                                              out.size() > 4 ? out.size() - 4 : 0);
            std::memcpy(out.data() + std::min<size_t>(4, out.size()), src.data() + off, n);
            return true;
          }
          if (f.sourceType == 'C') {
            // Offset 0 is a selector for a field of blanks, so a text at the very start of the
            // request cannot be named by this item.
            if (off == 0) {
              std::fill(out.begin(), out.end(), ' ');
              return true;
            }
            // An offset equal to the message size is allowed and gives an empty text.
            if (off < 0 || static_cast<size_t>(off) > src.size()) return false;
            const size_t n = std::min(out.size(), src.size() - static_cast<size_t>(off));
            std::string_view text(reinterpret_cast<const char*>(src.data() + off), n);
            PutText(out, text.substr(0, std::min(text.find('\0'), text.size())));
            return true;
          }
          if (f.sourceType == 'S') {
            if (!MessageHas(src, off, 2)) return false;
            switch (FieldI16(src, off)) {
              case 20: PutText(out, "P1"); break;
              case 30: PutText(out, "A1"); break;
              case 40: PutText(out, "G1"); break;
              case 90: PutText(out, "M1"); break;
              // An unknown client type is left empty, so the host refuses
              // the order rather than book it under a guessed account.
              default: Zero(out); break;
            }
            return true;
          }
          return true;
        case 'I':
          if (f.sourceType == 'S') {
            if (!MessageHas(src, off, 2) || !MessageHas(src, 118, 1) || !MessageHas(src, 20, 4)) return false;
            const char type = static_cast<char>(src[118]);
            // No price is sent for type 'L', nor for type 'P' with a rate at 20. The order type
            // item may already have changed a 'P' at this byte into 'G' (no rate) or 'L' (rate
            // without trigger); the result is the same either way.
            const bool notSet = type == 'L' || (type == 'P' && FieldI32(src, 20) != 0);
            // Widened to 64 bits before scaling, as the product can exceed 32 bits: 5000 becomes
            // 5000000000.
            PutNumber(out, notSet ? kNoPrice : static_cast<int64_t>(FieldI16(src, off)) * 1000000);
            return true;
          }
          if (!MessageHas(src, off, 8)) return false;
          PutNumber(out, FieldI64(src, off));
          return true;
        case 'L':
        case 'Q':
          if (!MessageHas(src, off, 4)) return false;
          PutNumber(out, FieldI32(src, off));
          return true;
        case 'P': {
          if (!MessageHas(src, off, 4)) return false;
          const int64_t price = FieldI32(src, off);
          if (equity) {
            // A price of 0 means none was given and is sent as kNoPrice; 12345 becomes
            // 12345000000.
            PutNumber(out, price == 0 ? kNoPrice : price * 1000000);
            return true;
          }
          if (!MessageHas(src, 4, 4)) return false;
          // The scale needs the contract, whose code is at 4 in the request.
          const ContractRecord* contract = ContractOfCode(c, FieldI32(src, 4));
          if (!contract) PutNumber(out, 0);
          else if (contract->kind == 'C' && price == 0) PutNumber(out, kNoPrice);
          else PutNumber(out, price * (contract->precisionCode == 4 ? 10000 : 1000000));
          return true;
        }
        default: return true;
      }
    case 'U':
      if (f.sourceType == 'C') {
        // With offset 0 the type is fixed by `extra` (1, 2 and 7 give 1, 2 and 6) and the request
        // is not read.
        if (off == 0) {
          PutNumber(out, f.extra == 1 ? 1 : f.extra == 2 ? 2 : f.extra == 7 ? 6 : 0);
          return true;
        }
        if (!MessageHas(src, off, 1)) return false;
        const char letter = static_cast<char>(src[static_cast<size_t>(off)]);
        int value = 0;
        switch (letter) {
          case 'B': value = 1; break;
          case 'G': value = 5; break;
          case 'L':
          case 'S': value = 2; break;
          // Letter 'P' is settled by the rate at 20 and the trigger at 24: neither gives 5,
          // trigger alone 3, rate alone 2, both 4.
          case 'P': {
            if (!MessageHas(src, 20, 4) || !MessageHas(src, 24, 4)) return false;
            const bool rate = FieldI32(src, 20) != 0, trigger = FieldI32(src, 24) != 0;
            if (!rate && !trigger) {
              value = 5;
              // The letter is changed in the request itself, here and in the 'L' case below, so
              // items converted later, such as the 'M' item that notes the order kind, see the
              // settled type instead of 'P'.
              src[static_cast<size_t>(off)] = 'G';
            } else if (!rate) {
              value = 3;
            } else if (!trigger) {
              value = 2;
              src[static_cast<size_t>(off)] = 'L';
            } else {
              value = 4;
            }
            break;
          }
          default: value = 0; break;
        }
        PutNumber(out, value);
        return true;
      }
      if (f.sourceType == 'S') {
        if (!MessageHas(src, off, 2)) return false;
        const int16_t v = FieldI16(src, off);
        // 0, 1 and 2 are translated to 3, 7 and 0; another value passes unchanged.
        PutNumber(out, v == 0 ? 3 : v == 1 ? 7 : v == 2 ? 0 : v);
        return true;
      }
      return true;
    default: return true;
  }
}

}  // namespace

// Each segment counts its requests separately. The result is a reference, so a caller's increment
// changes the slot.
int32_t& RequestContextNumber(TraderSlot& slot, Segment segment) {
  switch (segment) {
    case Segment::kDerivative: return slot.qelDerRequestLogNo;
    case Segment::kCurrency: return slot.qelCurRequestLogNo;
    case Segment::kEquity: break;
  }
  return slot.qelRequestLogNo;
}

// The tables are separate because the counters are: the same number can be in use in two segments
// at once, and a reply must be looked up in its own.
std::array<PendingEntry, kPendingEntries>& PendingTable(TraderSlot& slot, Segment segment) {
  switch (segment) {
    case Segment::kDerivative: return slot.pendingDer;
    case Segment::kCurrency: return slot.pendingCur;
    case Segment::kEquity: break;
  }
  return slot.pendingEq;
}

int32_t& MatchedIndex(TraderSlot& slot, Segment segment) {
  switch (segment) {
    case Segment::kDerivative: return slot.matchedDer;
    case Segment::kCurrency: return slot.matchedCur;
    case Segment::kEquity: break;
  }
  return slot.matchedEq;
}

int16_t SessionMode(const TraderSlot& slot, Segment segment) {
  switch (segment) {
    case Segment::kDerivative: return slot.sessionModeDer;
    case Segment::kCurrency: return slot.sessionModeCur;
    case Segment::kEquity: break;
  }
  return slot.sessionModeEq;
}

// Gathers what the conversions need from the slot and its gateway. The context and its callbacks
// hold plain pointers to both, so it must not outlive them. Equity gets no contract table, which
// the equity branches do not need.
NarvPlusFieldContext MakeNarvPlusFieldContext(TraderSlot& slot, Segment segment, int32_t utcOffsetSeconds) {
  NarvPlusFieldContext c(slot, segment);
  Gateway& g = slot.gateway();
  if (segment == Segment::kDerivative) c.contracts = &g.contracts.derivative;
  if (segment == Segment::kCurrency) c.contracts = &g.contracts.currency;
  c.table = &g.definitions.table;
  // Copied at this moment, so the context must be made while the request's channel is still the
  // current one.
  c.channel = g.currentChannel;
  c.utcOffsetSeconds = utcOffsetSeconds;
  // Pointers, not copies: an advance made during conversion is kept in the slot for the next
  // request.
  c.tradeLastSequence = &slot.downloadLastSeq;
  c.orderLastSequence = &slot.downloadNextSeq;
  Gateway* gateway = &g;
  c.log = [gateway](const std::string& line) { gateway->logs.Text(line + "\n"); };
  TraderSlot* s = &slot;
  c.sendErrorReply = [s](int32_t channel, int32_t error, char) { s->SendErrorReply(channel, error); };
  return c;
}

// Uses the segment already in the context. A mode other than 'O' or 'N' succeeds and leaves the
// field untouched.
bool convertqel(const FieldDescriptor& field, std::span<uint8_t> out, std::span<uint8_t> source,
                std::span<uint8_t> outBuffer, NarvPlusFieldContext& context, char mode) {
  if (mode == 'O') return ModeO(field, out, source, outBuffer, context);
  if (mode == 'N') return ModeN(field, out, source, context);
  return true;
}

bool convertqelDer(const FieldDescriptor& field, std::span<uint8_t> out, std::span<uint8_t> source,
                   std::span<uint8_t> outBuffer, NarvPlusFieldContext& context, char mode) {
  // The segment is set in the caller's context and stays set after the return.
  context.segment = Segment::kDerivative;
  return convertqel(field, out, source, outBuffer, context, mode);
}

bool convertqelCur(const FieldDescriptor& field, std::span<uint8_t> out, std::span<uint8_t> source,
                   std::span<uint8_t> outBuffer, NarvPlusFieldContext& context, char mode) {
  context.segment = Segment::kCurrency;
  return convertqel(field, out, source, outBuffer, context, mode);
}

ExchangeDateTime HostTimeToExchange(int64_t nanoseconds, int32_t utcOffsetSeconds) {
  using namespace std::chrono;
  int64_t ms = nanoseconds / 1000000;
  // Division rounds toward zero, so -1500000 ns gives -1 ms with a remainder, and this makes it
  // -2.
  if (nanoseconds % 1000000 < 0) --ms;  // floor, for times before 1970
  return ExchangeTimeFromUtc(system_clock::time_point(duration_cast<system_clock::duration>(milliseconds(ms))),
                             utcOffsetSeconds);
}

// Works on a copy, so the message to be sent keeps its password. A message under six bytes, or
// with a template that has no known layout, comes back as it was.
std::vector<uint8_t> MaskHostPasswords(std::span<const uint8_t> hostMessage) {
  std::vector<uint8_t> copy(hostMessage.begin(), hostMessage.end());
  if (copy.size() < 6) return copy;
  const HostMessageLayout* layout = FindHostLayout(protocol::LoadLe16(copy.data() + kHostTemplateOffset));
  if (!layout) return copy;
  for (const HostField& f : layout->fields) {
    if (f.name != "Password" && f.name != "NewPassword") continue;
    // A message cut short may lack the field altogether or hold only its start; the first is
    // skipped and the second masked up to the last byte present.
    if (static_cast<size_t>(f.offset) >= copy.size()) continue;
    const size_t end = std::min(copy.size(), static_cast<size_t>(f.offset + f.width));
    // The whole field is zeroed before up to eight mask bytes go in, so neither characters nor the
    // length of the password can be read from the copy.
    std::fill(copy.begin() + f.offset, copy.begin() + static_cast<long>(end), 0);
    const size_t n = std::min<size_t>(8, end - static_cast<size_t>(f.offset));
    std::memcpy(copy.data() + f.offset, kPasswordMask, n);
  }
  return copy;
}
