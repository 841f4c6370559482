/*
 * Converts messages between the workstation's layout and the hosts' layouts by walking lists of
 * field descriptors and appending one output field after another. DecodeMessage runs list one for
 * the workstation and EncodeMessage runs list two for a host; both hand each field to ConvertField
 * and handle one repeating group at the end of a list. The caller sets the direction mark in the
 * shared state, which also carries the running read position, running base and depth tables from
 * field to field, so descriptor order matters. The two NARVPlus runners walk their lists in the
 * same way but leave the field work to convertqel. A field that does not fit its source or output
 * refuses the whole message with a reason.
 */
#include "gaqd/hosts/converter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "gaqd/app/gateway.h"
#include "gaqd/hosts/computed_fields.h"
#include "gaqd/hosts/message_bounds.h"
#include "protocol/byte_reader.h"

namespace {

// The one place where a refusal is built: callers test `refused` and pass the result up unchanged,
// so the first reason met is the one that is logged.
Conversion Refuse(std::string reason) {
  Conversion c;
  c.refused = true;
  c.reason = std::move(reason);
  return c;
}

// Describes the descriptor alone, with no byte of the message, so the text can go into a log line.
// snprintf cuts a long name at the 96-byte buffer.
std::string FieldText(const FieldDescriptor& f) {
  char text[96];
  std::snprintf(text, sizeof text, "field %s (%c%d %c %d %d %c)", f.name, f.marker, f.width, f.kind, f.offset,
                f.extra, f.sourceType);
  return text;
}

// Numbers of a message that did not come from the workstation are in network
// order: they are turned to the machine's order where they lie, so a second
// read of the same field (and the caller, afterwards) sees the native value.
uint16_t Native16(std::span<uint8_t> s, int off, char mark) {
  // The caller checks the bounds first, as nothing here does. With a mark other than 'P' the
  // source itself is rewritten: the bytes 01 2C become 2C 01 and 300 is returned.
  uint8_t* p = s.data() + off;
  if (mark != 'P') protocol::StoreLe16(p, protocol::LoadBe16(p));
  return protocol::LoadLe16(p);
}
uint32_t Native32(std::span<uint8_t> s, int off, char mark) {
  uint8_t* p = s.data() + off;
  if (mark != 'P') protocol::StoreLe32(p, protocol::LoadBe32(p));
  return protocol::LoadLe32(p);
}
uint64_t Native64(std::span<uint8_t> s, int off, char mark) {
  uint8_t* p = s.data() + off;
  if (mark != 'P') protocol::StoreLe64(p, protocol::LoadBe64(p));
  return protocol::LoadLe64(p);
}

// Output numbers: big-endian when converting for a host (mark 'P'), the
// machine's order for the workstation.
void Out16(std::span<uint8_t> out, uint16_t v, bool big) {
  // A field narrower than the number is left untouched instead of receiving half of it. The same
  // holds for the 32-bit and 64-bit writers below.
  if (out.size() < 2) return;
  big ? protocol::StoreBe16(out.data(), v) : protocol::StoreLe16(out.data(), v);
}
void Out32(std::span<uint8_t> out, uint32_t v, bool big) {
  if (out.size() < 4) return;
  big ? protocol::StoreBe32(out.data(), v) : protocol::StoreLe32(out.data(), v);
}
void Out64(std::span<uint8_t> out, uint64_t v, bool big) {
  if (out.size() < 8) return;
  big ? protocol::StoreBe64(out.data(), v) : protocol::StoreLe64(out.data(), v);
}
void OutText(std::span<uint8_t> out, const std::string& text) {
  // The zero fill comes first so that a short text leaves no old bytes behind it. A text as long
  // as the field fills it completely and gets no closing zero.
  std::fill(out.begin(), out.end(), 0);
  std::memcpy(out.data(), text.data(), std::min(out.size(), text.size()));
}

// A text of the source cut at offset + extra, as a number.
bool TextNumber(std::span<uint8_t> src, int off, int extra, int64_t& value) {
  // Only a text outside the message gives false. A text without leading digits counts as 0, and
  // reading stops at the first character that is not part of a whole number, so "12.50" gives 12.
  if (!MessageHas(src, off, extra)) return false;
  std::string text(reinterpret_cast<const char*>(src.data() + off), static_cast<size_t>(extra));
  // The copy is cut at its first zero byte; the field in the message need not hold one, because
  // the length comes from `extra`.
  text = text.substr(0, std::min(text.find('\0'), text.size()));
  value = std::strtoll(text.c_str(), nullptr, 10);
  return true;
}

// The simple older-host session scramble: the four rules add the key byte,
// take it away, exclude it and add twice the key byte.
int ScrambleSessionText(uint8_t* text, size_t width, uint8_t key) {
  // At most ten characters are changed, fewer when the field is narrower or a zero byte comes
  // earlier.
  size_t n = strnlen(reinterpret_cast<const char*>(text), std::min<size_t>(width, 10));
  for (size_t i = 0; i < n; ++i) {
    int v = text[i];
    // The rule depends on the character's position modulo four. With key 3, "ABCD" (65, 66, 67,
    // 68) becomes 68, 63, 64, 74.
    switch (i % 4) {
      case 0: v += key; break;
      case 1: v -= key; break;
      case 2: v ^= key; break;
      default: v += 2 * key; break;
    }
    // Brings the result back to 0..255 even when the subtraction went below zero: 1 less a key of
    // 3 is -2 and is stored as 254.
    text[i] = static_cast<uint8_t>(((v % 256) + 256) % 256);
  }
  // Ends the text after the changed characters. In a field wider than ten bytes this also cuts a
  // longer text to its first ten characters.
  if (n < width) text[n] = 0;
  return static_cast<int>(n);
}

// A 16-bit delta of the compressed broadcast numbers at the running position.
bool ReadDelta(std::span<uint8_t> src, int32_t& pos, int64_t base, int64_t& value) {
  // Moves `pos` by 2 bytes for a plain delta and by 6 for a full value. After a failure `pos` may
  // already have moved, which is why the callers work on a copy and store it back only on success.
  if (!MessageHas(src, pos, 2)) return false;
  const int16_t delta = static_cast<int16_t>(protocol::LoadBe16(src.data() + pos));
  pos += 2;
  // 32767 is no delta but an announcement that the full 32-bit value follows, for changes too
  // large for 16 bits. Otherwise a base of 1000 and a delta of -2 give 998.
  if (delta == 32767) {
    if (!MessageHas(src, pos, 4)) return false;
    value = static_cast<int32_t>(protocol::LoadBe32(src.data() + pos));
    pos += 4;
    return true;
  }
  value = base + delta;
  return true;
}

// The index of a source letter's side in the depth tables. Letters other than these four give -1,
// which must not be used as an index; the callers come here only with the four.
int GroupOf(char source) {
  switch (source) {
    case 'Y': return 0;
    case 'Z': return 1;
    case 'B': return 2;
    case 'O': return 3;
  }
  return -1;
}

// Market depth: five levels for each of two sides. Sources 'b' and 'c' fill
// groups 'Y' (first side) and 'Z' (second side); 'd' and 'e' groups 'B' and
// 'O'. Tables: 0 price, 1 quantity (64-bit), 2 and 3 counts.
bool ReadDepth(const FieldDescriptor& f, std::span<uint8_t> src, ConverterState& st, int64_t& first) {
  const bool primary = f.sourceType == 'b' || f.sourceType == 'c';
  // Sources 'b' and 'd' carry price and quantity for each level, 'c' and 'e' the two counts as
  // well.
  const int numbers = (f.sourceType == 'b' || f.sourceType == 'd') ? 2 : 4;
  int32_t pos = st.readPosition;
  if (pos < 0) return false;
  if (!MessageHas(src, f.offset, 4) || !MessageHas(src, f.extra, 4)) return false;
  // The first level's price and quantity are deltas from the two full numbers at `offset` and
  // `extra`; the counts start from zero.
  int64_t start[4] = {static_cast<int32_t>(protocol::LoadBe32(src.data() + f.offset)),
                      static_cast<int32_t>(protocol::LoadBe32(src.data() + f.extra)), 0, 0};
  for (int side = 0; side < 2; ++side) {
    const int group = primary ? side : side + 2;
    // Each side starts again from the full numbers, while within a side each level is a delta from
    // the one before. A start price of 1000 with deltas -5 and -5 gives 995 and 990.
    int64_t previous[4] = {start[0], start[1], start[2], start[3]};
    // Cleared before reading, so that levels behind an early end mark read as zero and not as the
    // previous record's values.
    for (auto& table : st.depth[static_cast<size_t>(group)]) table.fill(0);
    bool ended = false;
    for (int level = 0; level < 5 && !ended; ++level) {
      for (int k = 0; k < numbers; ++k) {
        // Source 'c' alone sends the quantity in full instead of as a delta, in 4 bytes or in 4
        // plus 8.
        if (f.sourceType == 'c' && k == 1) {
          // The quantity is a full big-endian value; 2147483647 announces a 64-bit one.
          if (!MessageHas(src, pos, 4)) return false;
          int64_t q = static_cast<int32_t>(protocol::LoadBe32(src.data() + pos));
          pos += 4;
          if (q == 2147483647) {
            if (!MessageHas(src, pos, 8)) return false;
            q = static_cast<int64_t>(protocol::LoadBe64(src.data() + pos));
            pos += 8;
          }
          previous[1] = q;
          st.depth[static_cast<size_t>(group)][1][static_cast<size_t>(level)] = q;
          continue;
        }
        if (!MessageHas(src, pos, 2)) return false;
        const uint16_t raw = protocol::LoadBe16(src.data() + pos);
        // The end mark stands in place of a price and differs by side: 32766 on the first, 32770
        // on the second. On the other side the same number is an ordinary delta. The mark is
        // consumed here so that the next side starts right behind it.
        if (k == 0 && ((side == 0 && raw == 32766) || (side == 1 && raw == 32770))) {
          pos += 2;
          ended = true;
          break;
        }
        int64_t value = 0;
        if (!ReadDelta(src, pos, previous[k], value)) return false;
        previous[k] = value;
        st.depth[static_cast<size_t>(group)][static_cast<size_t>(k)][static_cast<size_t>(level)] = value;
      }
    }
  }
  // Stored only once both sides are read, so a refused field leaves the position where it was. The
  // next compressed field, or the next record in DecodeMessage, carries on from here.
  st.readPosition = pos;
  // The field that triggers the reading is itself the first side's first price, or 0 when that
  // side has no levels. The remaining levels are fetched later by fields with sources 'Y', 'Z',
  // 'B' and 'O'.
  first = st.depth[primary ? 0 : 2][0][0];
  return true;
}

}  // namespace

uint16_t Swap16(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }
uint32_t Swap32(uint32_t v) { return __builtin_bswap32(v); }
uint64_t Swap64(uint64_t v) { return __builtin_bswap64(v); }

// Converts one field into the front of `out`. Many descriptor combinations have no rule and write
// nothing, yet still count as converted; such a field keeps what the caller's buffer held, which
// is why the runners clear the output first.
Conversion ConvertField(const FieldDescriptor& f, std::span<uint8_t> out, std::span<uint8_t> src,
                        ConverterContext& ctx, char directionLetter) {
  ConverterState& st = *ctx.state;
  const char mark = st.directionMark;
  const bool big = mark == 'P';  // a message for a host gets network order
  const int off = f.offset;
  TraderSlot* slot = ctx.slot;
  auto bad = [&]() { return Refuse(FieldText(f) + " reads past the message"); };
  Conversion done;
  // A negative width counts as zero. Cutting `out` to the width afterwards keeps every writer
  // below inside this field, since the runners pass the whole rest of the buffer.
  if (static_cast<size_t>(std::max<int16_t>(f.width, 0)) > out.size()) {
    return Refuse(FieldText(f) + " passes the output buffer");
  }
  out = out.first(static_cast<size_t>(std::max<int16_t>(f.width, 0)));

  switch (f.kind) {
    // For this kind `offset` is not a position but selects a constant, a slot value or a
    // configured value; the source is not read. Numbers go out in network order whatever the
    // direction mark says.
    case 'C':
      switch (off) {
        case -1: Out32(out, 0xFFFFFFFFu, true); break;
        case 0: Out32(out, 0, true); break;
        case 1: Out32(out, static_cast<uint32_t>(slot ? slot->memberId : 0), true); break;
        case 2: Out32(out, static_cast<uint32_t>(slot ? slot->traderId : 0), true); break;
        case 3: Out32(out, static_cast<uint32_t>(ctx.configuredTraderId), true); break;
        case 5:
          if (slot) std::memcpy(out.data(), slot->zubSessionToken, std::min<size_t>(6, out.size()));
          break;
        case 6:
          // The key is sent with 64 added, as one byte here and as a 16-bit number under selector
          // 8; a key of 1 goes out as 65.
          if (!out.empty()) out[0] = static_cast<uint8_t>((slot ? slot->zubKey : 0) + 64);
          break;
        case 7: Out32(out, static_cast<uint32_t>(ctx.configuredMemberId), true); break;
        case 8: Out16(out, static_cast<uint16_t>((slot ? slot->zubKey : 0) + 64), true); break;
        case 9: OutText(out.first(std::min<size_t>(16, out.size())), ctx.hostIpText); break;
        case 10: OutText(out.first(std::min<size_t>(13, out.size())), ctx.hostMacText); break;
        case 11: OutText(out.first(std::min<size_t>(16, out.size())), ctx.primaryHost); break;
        case 12: OutText(out.first(std::min<size_t>(16, out.size())), ctx.secondaryHost); break;
        case 13: Out16(out, static_cast<uint16_t>(ctx.portNo1), true); break;
        case 14: Out16(out, static_cast<uint16_t>(ctx.portNo2), true); break;
        case 15: Out16(out, 0, true); break;
        case 16: Out16(out, 1, true); break;
        case 17:
          if (out.size() >= 3) {
            out[0] = 'Z';
            out[1] = ' ';
            out[2] = 0;
          }
          break;
        case 18: Out16(out, static_cast<uint16_t>(ctx.udpHost), true); break;
        default: break;
      }
      return done;
    case 'D': {
      if (f.marker != 'L') return done;
      const int32_t trader = slot ? slot->traderId : 0;
      // A slot with trader id 0 or 200 passes on the id found in the message, with its bytes
      // reversed. Other slots put their own id there and ignore the one in the message.
      if (trader == 0 || trader == 200) {
        if (!MessageHas(src, off, 4)) return bad();
        Out32(out, Swap32(protocol::LoadLe32(src.data() + off)), false);
      } else {
        Out32(out, static_cast<uint32_t>(trader), true);
      }
      return done;
    }
    case 'E': {
      // These fields are filled only while the slot's log-on state is 7. DecodeMessage and
      // EncodeMessage make the same test, but differ in whether the unfilled field takes room in
      // the output.
      if (!slot || slot->logonState != 7) return done;
      if (f.marker == 'S') {
        if (!MessageHas(src, off, 2)) return bad();
        // Loading, swapping and storing reverses the bytes, which is right in both directions
        // because one side is big-endian and the other little-endian. Unlike Native16 it leaves
        // the source as it was.
        Out16(out, Swap16(protocol::LoadLe16(src.data() + off)), false);
      } else if (f.marker == 'L') {
        if (!MessageHas(src, off, 4)) return bad();
        Out32(out, Swap32(protocol::LoadLe32(src.data() + off)), false);
      } else if (f.marker == 'C') {
        if (!MessageHas(src, off, static_cast<int>(out.size()))) return bad();
        std::memcpy(out.data(), src.data() + off, out.size());
        auto zero = std::find(out.begin(), out.end(), 0);
        std::fill(zero, out.end(), 0);
      }
      return done;
    }
    case 'B': break;
    default: return done;
  }

  // Kind 'B', by marker (the target) and then the source type.
  const char source = f.sourceType;
  switch (f.marker) {
    case 'C':
      switch (source) {
        case 'C': {
          if (!MessageHas(src, off, static_cast<int>(out.size()))) return bad();
          std::memcpy(out.data(), src.data() + off, out.size());
          // Bytes behind the first zero are cleared, so leftovers in the sender's buffer do not
          // travel on. Source 'F' below copies all bytes as they are, for data in which a zero
          // byte ends nothing.
          std::fill(std::find(out.begin(), out.end(), 0), out.end(), 0);
          return done;
        }
        case 'F':
          if (!MessageHas(src, off, static_cast<int>(out.size()))) return bad();
          std::memcpy(out.data(), src.data() + off, out.size());
          return done;
        case 'S': {
          char text[32];
          // With `extra` 1 the source is one signed byte, right-aligned over the field: 7 in a
          // field of width 4 becomes three blanks and "7". The limit of 20 keeps the padded number
          // within `text`.
          if (f.extra == 1) {
            if (!MessageHas(src, off, 1)) return bad();
            const int w = static_cast<int>(std::min<size_t>(out.size(), 20));
            std::snprintf(text, sizeof text, "%*d", w, static_cast<int>(static_cast<int8_t>(src[off])));
          } else {
            if (!MessageHas(src, off, 2)) return bad();
            std::snprintf(text, sizeof text, "%d", static_cast<int16_t>(Native16(src, off, mark)));
          }
          OutText(out, text);
          return done;
        }
        case 'L': {
          if (!MessageHas(src, off, 4)) return bad();
          OutText(out, std::to_string(static_cast<int32_t>(Native32(src, off, mark))));
          return done;
        }
        case 'I': {
          if (!MessageHas(src, off, 8)) return bad();
          OutText(out, std::to_string(static_cast<int64_t>(Native64(src, off, mark))));
          return done;
        }
        case 'd': {
          if (!MessageHas(src, off, 6)) return bad();
          const uint8_t* b = src.data() + off;
          int day = b[2], month = b[1], year = b[0] + 1900;
          // The date comes as year, month, day or as day, month, year, with the year counted from
          // 1900. A third byte above 60 cannot be a day, so it is taken as the year: 124, 3, 5 and
          // 5, 3, 124 both give 05-03-2024.
          if (b[2] > 60) {
            day = b[0];
            year = b[2] + 1900;
          }
          char text[40] = {};
          // The width of the output field chooses the form; a width without a form here leaves the
          // text empty and the field all zeros.
          switch (out.size()) {
            case 8: std::snprintf(text, sizeof text, "%02d:%02d:%02d", b[1], b[2], b[3]); break;
            case 10: std::snprintf(text, sizeof text, "%02d-%02d-%04d", day, month, year); break;
            case 11: std::snprintf(text, sizeof text, "%2d-%2d:%2d:%2d", b[1], b[2], b[3], b[4]); break;
            case 19:
              std::snprintf(text, sizeof text, "%02d-%02d-%04d:%02d:%02d:%02d", day, month, year, b[3], b[4], b[5]);
              break;
            default: break;
          }
          OutText(out, text);
          return done;
        }
        default: return done;
      }
    case 'E':
      if (!MessageHas(src, off, static_cast<int>(out.size()))) return bad();
      std::memcpy(out.data(), src.data() + off, out.size());
      // Works on the copy in the output, so the source keeps the plain text. Without a slot the
      // key is 0, and the four rules then change no character.
      ScrambleSessionText(out.data(), out.size(), slot ? slot->zubKey : 0);
      return done;
    case 'I':
      switch (source) {
        case 'C': {
          int64_t v = 0;
          if (!TextNumber(src, off, f.extra, v)) return bad();
          Out64(out, static_cast<uint64_t>(v), big);
          return done;
        }
        case 'I':
          if (!MessageHas(src, off, 8)) return bad();
          Out64(out, Swap64(protocol::LoadLe64(src.data() + off)), false);
          return done;
        case 'Y':
        case 'Z':
          // Table 1 holds the quantities, the one depth value written here at its full 64 bits;
          // `extra` is the level, 0 to 4.
          if (off == 1 && f.extra >= 0 && f.extra < 5) {
            Out64(out, static_cast<uint64_t>(st.depth[static_cast<size_t>(GroupOf(source))][1][static_cast<size_t>(f.extra)]),
                  big);
          }
          return done;
        default: return done;
      }
    case 'J': {
      if (!MessageHas(src, off, 8)) return bad();
      // The low word of the instrument id is the relayed broadcast's scrip
      // code; the relay writes its code 2020 itself (it knows the output's start).
      Out32(out, static_cast<uint32_t>(protocol::LoadBe64(src.data() + off)), false);
      return done;
    }
    case 'L':
    case 'R':
      switch (source) {
        case 'C': {
          int64_t v = 0;
          if (!TextNumber(src, off, f.extra, v)) return bad();
          Out32(out, static_cast<uint32_t>(v), big);
          return done;
        }
        case 'F':
        case 'M': Out32(out, 0, false); return done;
        case 'L':
        case 'R': {
          if (!MessageHas(src, off, 4)) return bad();
          const uint32_t raw = protocol::LoadLe32(src.data() + off);
          // Remembered as the workstation sent it, before the bytes are reversed for the host.
          // Only EncodeMessage passes 'P', so a decoded message does not change the slot's tag.
          if (directionLetter == 'P' && std::string_view(f.name) == "msgtag" && slot) {
            slot->messageTag = static_cast<int32_t>(raw);
          }
          Out32(out, Swap32(raw), false);
          return done;
        }
        case 'S':
        case 'r': {
          if (!MessageHas(src, off, 2)) return bad();
          // The sign is extended before widening: FF FE from a host is -2 and stays -2 in 32 bits,
          // not 65534.
          Out32(out, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(Native16(src, off, mark)))), big);
          return done;
        }
        case 'a':
        case 'A':
        case 'g':
        case 'G': {
          // Sources 'a' and 'g' start reading compressed data at the position in `extra`; 'A' and
          // 'G' continue where the previous compressed field stopped, so they must follow it in
          // the list. A position of -1 means there is no compressed data, and the field becomes
          // zero.
          int32_t pos = (source == 'a' || source == 'g') ? f.extra : st.readPosition;
          if (pos == -1) {
            Out32(out, 0, big);
            return done;
          }
          int64_t base = 0;
          if (source == 'G') {
            base = st.runningBase;
          } else {
            if (!MessageHas(src, off, 4)) return bad();
            base = static_cast<int32_t>(protocol::LoadBe32(src.data() + off));
          }
          int64_t value = 0;
          if (!ReadDelta(src, pos, base, value)) return bad();
          st.readPosition = pos;
          // Only 'g' sets the base that 'G' fields use, so several 'G' fields all count from the
          // same number. A 'g' value of 1005 followed by 'G' deltas of -3 and 4 gives 1002 and
          // 1009.
          if (source == 'g') st.runningBase = static_cast<int32_t>(value);
          Out32(out, static_cast<uint32_t>(value), big);
          return done;
        }
        case 'b':
        case 'c':
        case 'd':
        case 'e': {
          int64_t first = 0;
          if (st.readPosition < 0) {
            Out32(out, 0, big);
            return done;
          }
          // One such field reads the whole ten-level block and fills the tables, so it must come
          // before the fields that pick single levels from them.
          if (!ReadDepth(f, src, st, first)) return bad();
          Out32(out, static_cast<uint32_t>(first), big);
          return done;
        }
        case 'Y':
        case 'Z':
        case 'B':
        case 'O': {
          const int group = GroupOf(source);
          if ((source == 'B' || source == 'O') && st.readPosition == -1) {
            Out32(out, 0, big);
            return done;
          }
          // For these sources `offset` is the table (0 to 3) and `extra` the level (0 to 4), not
          // positions in the message. They index fixed arrays, so values outside the ranges are
          // turned away.
          if (off < 0 || off > 3 || f.extra < 0 || f.extra > 4) return done;
          const int64_t v = st.depth[static_cast<size_t>(group)][static_cast<size_t>(off)][static_cast<size_t>(f.extra)];
          // Quantities are written as 64 bits even under a 32-bit marker, so the descriptor needs
          // a width of 8 to receive one.
          if (off == 1) Out64(out, static_cast<uint64_t>(v), big);
          else Out32(out, static_cast<uint32_t>(v), big);
          return done;
        }
        default: return done;
      }
    case 'S':
    case 'r':
      switch (source) {
        case 'C': {
          int64_t v = 0;
          if (out.size() == 1) {
            // A one-byte field reads at least one character, even when its descriptor gives no
            // length.
            if (!TextNumber(src, off, std::max<int16_t>(f.extra, 1), v)) return bad();
            out[0] = static_cast<uint8_t>(v);
            return done;
          }
          if (!TextNumber(src, off, f.extra, v)) return bad();
          Out16(out, static_cast<uint16_t>(v), big);
          return done;
        }
        case 'F': Out16(out, 0, false); return done;
        case 'L':
        case 'R':
          if (!MessageHas(src, off, 4)) return bad();
          // Only the low 16 bits are kept: 70000 arrives as 4464.
          Out16(out, static_cast<uint16_t>(Native32(src, off, mark)), big);
          return done;
        case 'S':
        case 'r':
          if (!MessageHas(src, off, 2)) return bad();
          Out16(out, Swap16(protocol::LoadLe16(src.data() + off)), false);
          return done;
        default: return done;
      }
    case 'd': {
      if (source != 'C') return done;
      if (!MessageHas(src, off, std::max<int16_t>(f.extra, 0))) return bad();
      std::string text(reinterpret_cast<const char*>(src.data() + off), static_cast<size_t>(f.extra));
      text = text.substr(0, std::min(text.find('\0'), text.size()));
      int a = 0, b = 0, c = 0, d = 0, e = 0, g = 0;
      std::array<uint8_t, 6> bytes{};
      // The length of the text chooses its form. Text that does not match completely leaves all
      // six bytes zero, so no half-read date goes out. "05-03-2024" becomes 124, 3, 5, the year
      // counted from 1900.
      switch (f.extra) {
        case 8:
          if (std::sscanf(text.c_str(), "%02d:%02d:%02d", &a, &b, &c) == 3) bytes = {uint8_t(a), uint8_t(b), uint8_t(c)};
          break;
        case 10:
          if (std::sscanf(text.c_str(), "%2d-%2d-%4d", &a, &b, &c) == 3)
            bytes = {uint8_t(c - 1900), uint8_t(b), uint8_t(a)};
          break;
        case 11:
          if (std::sscanf(text.c_str(), "%2d-%2d:%2d:%2d", &a, &b, &c, &d) == 4)
            bytes = {0, uint8_t(a), uint8_t(b), uint8_t(c), uint8_t(d)};
          break;
        case 19:
          if (std::sscanf(text.c_str(), "%2d-%2d-%4d:%2d:%2d:%2d", &a, &b, &c, &d, &e, &g) == 6)
            bytes = {uint8_t(c - 1900), uint8_t(b), uint8_t(a), uint8_t(d), uint8_t(e), uint8_t(g)};
          break;
        default: break;
      }
      std::memcpy(out.data(), bytes.data(), std::min(out.size(), bytes.size()));
      return done;
    }
    default: return done;
  }
}

namespace {

// Logs the refusal when the context has a log and hands the same result back, so that a caller can
// log and return in one statement. A missing slot shows as trader -1.
Conversion Fail(ConverterContext& ctx, const char* what, int32_t id, Conversion c) {
  if (ctx.log) {
    ctx.log(std::string(what) + " refused message " + std::to_string(id) + ", TraderID: " +
            std::to_string(ctx.slot ? ctx.slot->traderId : -1) + ": " + c.reason);
  }
  return c;
}

// A marker 'R' or 'r' in the main walk of a list is a repeat count. Among the fields behind a
// count the runners do not ask this, and the same marker is converted there as a plain number.
bool IsCount(const FieldDescriptor& f) { return f.marker == 'R' || f.marker == 'r'; }

}  // namespace

Conversion DecodeMessage(const UmsFormat& format, std::span<uint8_t> output, std::span<uint8_t> source,
                         ConverterContext& ctx, char modeLetter) {
  std::fill(output.begin(), output.begin() + static_cast<long>(std::min(output.size(), kDecodeClearBytes)), 0);
  // The base belongs to one message. The read position is not reset here; the caller sets it along
  // with the direction mark.
  ctx.state->runningBase = 0;
  std::vector<FieldDescriptor> list = format.listOne;  // offsets advance per record; the definition stays as loaded
  size_t pos = 0;
  auto skip = [&](const FieldDescriptor& f) {
    // Skipped fields take no room in the workstation message, so the fields after them move up.
    // This applies to marker 'F' and to kind 'E' before log-on.
    return f.marker == 'F' || (f.kind == 'E' && (!ctx.slot || ctx.slot->logonState != 7));
  };
  auto convert = [&](const FieldDescriptor& f) -> Conversion {
    // Checked here as well as in ConvertField because `subspan` must not be given a start beyond
    // the end of the output.
    if (f.width < 0 || pos + static_cast<size_t>(f.width) > output.size()) {
      return Refuse(FieldText(f) + " passes the output buffer");
    }
    Conversion c = ConvertField(f, output.subspan(pos), source, ctx, 'O');
    if (c.refused) return c;
    pos += static_cast<size_t>(f.width);
    return c;
  };
  for (size_t i = 0; i < list.size(); ++i) {
    const FieldDescriptor& f = list[i];
    if (skip(f)) continue;
    if (!IsCount(f)) {
      Conversion c = convert(f);
      if (c.refused) return Fail(ctx, "DecodeMessage", format.id, c);
      continue;
    }
    // The count, as the host sent it, in the machine's order.
    const int bytes = f.marker == 'R' ? 4 : 2;
    if (!MessageHas(source, f.offset, bytes)) return Fail(ctx, "DecodeMessage", format.id, Refuse(FieldText(f) + " reads past the message"));
    // Read with its sign, so that a negative count can be seen and refused below.
    const int64_t count = bytes == 4 ? static_cast<int32_t>(Native32(source, f.offset, ctx.state->directionMark))
                                     : static_cast<int16_t>(Native16(source, f.offset, ctx.state->directionMark));
    if (pos + static_cast<size_t>(bytes) > output.size()) return Fail(ctx, "DecodeMessage", format.id, Refuse("count passes the output"));
    bytes == 4 ? protocol::StoreLe32(output.data() + pos, static_cast<uint32_t>(count))
               : protocol::StoreLe16(output.data() + pos, static_cast<uint16_t>(count));
    // Moves by the size of the count, not by the descriptor's width: on a count, the width says
    // how many of the following fields are converted once, ahead of the repeating group.
    pos += static_cast<size_t>(bytes);
    // A count at index 3 with width 2 has fields 4 and 5 converted once, and the group starts at
    // field 6. The minimum keeps a width larger than the list from running past its end.
    const size_t once = std::min(list.size(), i + 1 + static_cast<size_t>(std::max<int16_t>(f.width, 0)));
    for (size_t k = i + 1; k < once; ++k) {
      if (skip(list[k])) continue;
      Conversion c = convert(list[k]);
      if (c.refused) return Fail(ctx, "DecodeMessage", format.id, c);
    }
    int stride = 0;
    // In the group `extra` is each field's share of the record's length in the source, so the sum
    // is the distance to the next record.
    for (size_t k = once; k < list.size(); ++k) stride += list[k].extra;
    // Mode 'B' is let off the stride test because its compressed records vary in length and are
    // measured one by one in the loop below. A negative count is refused in every mode.
    if (count < 0 || (count > 0 && stride <= 0 && modeLetter != 'B')) {
      if (count != 0) return Fail(ctx, "DecodeMessage", format.id, Refuse("repeat count " + std::to_string(count) + " does not fit"));
    }
    // The records must lie inside the message: a count from the host is
    // bounded by the bytes that came with it.
    if (count > 0 && once < list.size() && modeLetter != 'B') {
      const int64_t firstOffset = list[once].offset;
      // Worked in 64 bits, so a huge count cannot wrap round and pass. With a first offset of 20,
      // a stride of 30 and 4 records, the message must hold at least 140 bytes.
      if (firstOffset + count * stride > static_cast<int64_t>(source.size())) {
        return Fail(ctx, "DecodeMessage", format.id,
                    Refuse("repeat count " + std::to_string(count) + " passes the message"));
      }
    }
    for (int64_t r = 0; r < count; ++r) {
      for (size_t k = once; k < list.size(); ++k) {
        if (skip(list[k])) continue;
        Conversion c = convert(list[k]);
        if (c.refused) return Fail(ctx, "DecodeMessage", format.id, c);
      }
      int step = stride;
      if (modeLetter == 'B' && ctx.state->readPosition > 0 && once < list.size()) {
        // The running position now stands behind this record's compressed data, where the next
        // record begins. A first offset of 40 and a position of 92 give a step of 52.
        step = ctx.state->readPosition - list[once].offset;
      }
      // A step of zero or less would convert the same bytes again for every remaining count.
      if (step <= 0) return Fail(ctx, "DecodeMessage", format.id, Refuse("repeat group does not advance"));
      for (size_t k = once; k < list.size(); ++k) {
        FieldDescriptor& g = list[k];
        // In these sources `offset` and `extra` are table and level numbers, which stay the same
        // in each record.
        if (g.sourceType == 'B' || g.sourceType == 'O' || g.sourceType == 'Y' || g.sourceType == 'Z') continue;
        g.offset = static_cast<int16_t>(g.offset + step);
        // For these compressed sources `extra` is a position in the message too, so it has to move
        // along with the offset.
        if ((g.sourceType >= 'a' && g.sourceType <= 'e') || g.sourceType == 'g') g.extra = static_cast<int16_t>(g.extra + step);
      }
    }
    break;  // the group ends the list
  }
  Conversion done;
  // The length is the number of output bytes written or left blank by the walk, not the size of
  // the buffer.
  done.length = static_cast<int32_t>(pos);
  return done;
}

// Builds a host message from a workstation message. The caller must have set the direction mark to
// 'P', since the byte order of converted numbers depends on the mark and not on this function.
Conversion EncodeMessage(const MessageDefinition& definition, std::span<uint8_t> output, std::span<uint8_t> source,
                         ConverterContext& ctx) {
  std::fill(output.begin(), output.begin() + static_cast<long>(std::min(output.size(), kEncodeClearBytes)), 0);
  ctx.state->runningBase = 0;
  std::vector<FieldDescriptor> list = definition.listTwo;
  size_t pos = 0;
  auto convert = [&](const FieldDescriptor& f) -> Conversion {
    if (f.width < 0 || pos + static_cast<size_t>(f.width) > output.size()) {
      return Refuse(FieldText(f) + " passes the output buffer");
    }
    Conversion c;
    // Before log-on a kind 'E' field is not converted but still takes its width, so the host finds
    // the later fields at their fixed places. DecodeMessage drops such a field altogether.
    if (!(f.kind == 'E' && (!ctx.slot || ctx.slot->logonState != 7))) {
      c = ConvertField(f, output.subspan(pos), source, ctx, 'P');
      if (c.refused) return c;
    }
    pos += static_cast<size_t>(f.width);
    return c;
  };
  for (size_t i = 0; i < list.size(); ++i) {
    const FieldDescriptor& f = list[i];
    if (!IsCount(f)) {
      Conversion c = convert(f);
      if (c.refused) return Fail(ctx, "EncodeMessage", definition.id, c);
      continue;
    }
    if (!MessageHas(source, f.offset, 1)) return Fail(ctx, "EncodeMessage", definition.id, Refuse(FieldText(f) + " reads past the message"));
    // The workstation sends its count as a single byte, so it lies between 0 and 255 and needs no
    // test for a negative value. The host gets it as 4 or 2 bytes in network order.
    const int count = source[static_cast<size_t>(f.offset)];
    const size_t bytes = f.marker == 'R' ? 4 : 2;
    if (pos + bytes > output.size()) return Fail(ctx, "EncodeMessage", definition.id, Refuse("count passes the output"));
    bytes == 4 ? protocol::StoreBe32(output.data() + pos, static_cast<uint32_t>(count))
               : protocol::StoreBe16(output.data() + pos, static_cast<uint16_t>(count));
    pos += bytes;
    const size_t once = std::min(list.size(), i + 1 + static_cast<size_t>(std::max<int16_t>(f.width, 0)));
    for (size_t k = i + 1; k < once; ++k) {
      Conversion c = convert(list[k]);
      if (c.refused) return Fail(ctx, "EncodeMessage", definition.id, c);
    }
    int stride = 0;
    for (size_t k = once; k < list.size(); ++k) stride += list[k].extra;
    for (int r = 0; r < count; ++r) {
      for (size_t k = once; k < list.size(); ++k) {
        Conversion c = convert(list[k]);
        if (c.refused) return Fail(ctx, "EncodeMessage", definition.id, c);
      }
      // All offsets of the group move by the same stride, as workstation records have a fixed
      // length. Each read is checked against the message in ConvertField, so a count larger than
      // the records sent ends in a refusal.
      for (size_t k = once; k < list.size(); ++k) list[k].offset = static_cast<int16_t>(list[k].offset + stride);
    }
    break;
  }
  Conversion done;
  done.length = static_cast<int32_t>(pos);
  return done;
}

// ---- NARVPlus ----

namespace {

// The counterpart of Fail for a false return from convertqel, which gives no reason of its own;
// the reason is therefore always a read past the message.
Conversion NarvFail(NarvPlusFieldContext& ctx, const char* what, int32_t id, const FieldDescriptor& f) {
  Conversion c = Refuse(FieldText(f) + " reads past the message");
  if (ctx.log) {
    ctx.log(std::string(what) + " refused message " + std::to_string(id) + ", TraderID: " +
            std::to_string(ctx.slot.traderId) + ": " + c.reason);
  }
  return c;
}

}  // namespace

Conversion RunNarvPlusListTwo(const MessageDefinition& definition, std::span<uint8_t> output,
                              std::span<uint8_t> workstationMessage, NarvPlusFieldContext& ctx) {
  std::fill(output.begin(), output.begin() + static_cast<long>(std::min(output.size(), kListTwoClearBytes)), 0);
  // Forgets the status word position of the previous message, so that no field writes to an offset
  // that belonged to another output.
  ctx.statusOffset = -1;
  size_t pos = 0;
  for (const FieldDescriptor& f : definition.listTwo) {
    // A kind 'M' field has an effect but no place in the host request, so it gets an empty output
    // span and the next field follows directly.
    const size_t width = f.kind == 'M' ? 0 : static_cast<size_t>(std::max<int16_t>(f.width, 0));
    if (pos + width > output.size()) {
      Conversion c = Refuse(FieldText(f) + " passes the output buffer");
      if (ctx.log) ctx.log("RunNarvPlusListTwo refused message " + std::to_string(definition.id) + ": " + c.reason);
      return c;
    }
    // Must be set before the call, so that the field's conversion sees how many bytes stand in
    // front of it.
    ctx.outputLength = static_cast<int>(pos);
    if (!convertqel(f, output.subspan(pos, width), workstationMessage, output, ctx, 'N')) {
      return NarvFail(ctx, "RunNarvPlusListTwo", definition.id, f);
    }
    pos += width;
  }
  Conversion done;
  done.length = static_cast<int32_t>(pos);
  return done;
}

Conversion RunNarvPlusListOne(const UmsFormat& format, std::span<uint8_t> output, std::span<uint8_t> hostMessage,
                              NarvPlusFieldContext& ctx) {
  std::fill(output.begin(), output.begin() + static_cast<long>(std::min(output.size(), kListOneClearBytes)), 0);
  ctx.statusOffset = -1;
  // The host's own length must agree with the bytes in hand: nothing behind
  // the message is read as if it belonged to it.
  if (hostMessage.size() >= 4) {
    // The length in the first four bytes is little-endian and may be smaller than the bytes
    // received. With 100 bytes in hand and a length of 80, the last 20 are cut off; a length of
    // 101 or one below 6 is refused.
    const int32_t total = static_cast<int32_t>(protocol::LoadLe32(hostMessage.data()));
    if (total < 6 || static_cast<size_t>(total) > hostMessage.size()) {
      Conversion c = Refuse("total length " + std::to_string(total) + " does not fit the " +
                            std::to_string(hostMessage.size()) + " bytes received");
      if (ctx.log) ctx.log("RunNarvPlusListOne refused message " + std::to_string(format.id) + ": " + c.reason);
      return c;
    }
    hostMessage = hostMessage.first(static_cast<size_t>(total));
  }
  size_t pos = 0;
  for (const FieldDescriptor& f : format.listOne) {
    // Kind 'S' fields and those with source 'U' take no room in the workstation message, whatever
    // width their descriptor gives.
    const bool noRoom = f.kind == 'S' || f.sourceType == 'U';
    const size_t width = noRoom ? 0 : static_cast<size_t>(std::max<int16_t>(f.width, 0));
    if (pos + width > output.size()) {
      Conversion c = Refuse(FieldText(f) + " passes the output buffer");
      if (ctx.log) ctx.log("RunNarvPlusListOne refused message " + std::to_string(format.id) + ": " + c.reason);
      return c;
    }
    ctx.outputLength = static_cast<int>(pos);
    // The whole output goes along with the field's own part because a later field may have to
    // change the status word written earlier.
    if (!convertqel(f, output.subspan(pos, width), hostMessage, output, ctx, 'O')) {
      return NarvFail(ctx, "RunNarvPlusListOne", format.id, f);
    }
    pos += width;
  }
  Conversion done;
  done.length = static_cast<int32_t>(pos);
  return done;
}
