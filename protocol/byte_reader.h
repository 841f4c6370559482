// Bounded reads and writes over fixed layouts.
//
// Every host message, shared slot and broadcast record that comes from
// another party is decoded through a ByteReader: a cursor over a byte span
// that knows its length and refuses a read that would go past it, rather
// than reading whatever lies behind. Once a read or seek has been refused the
// reader stays failed, so a sequence of reads can be checked once at its end.
//
// Messages between the workstation, Zelm and the gateway keep the machines'
// little-endian order; the exchange's broadcast fields are big-endian. Both
// orders are spelled out here byte by byte, so nothing depends on the host.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace protocol {

// The packed structs of protocol/ and ipc/ overlay the little-endian bytes
// of their layouts directly; only the explicit loads below are order-free.
static_assert(std::endian::native == std::endian::little,
              "packed layouts are read in place as little-endian");

// ---- Explicit byte-order loads and stores --------------------------------

inline uint16_t LoadLe16(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}
inline uint32_t LoadLe32(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}
inline uint64_t LoadLe64(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return static_cast<uint64_t>(LoadLe32(b)) | (static_cast<uint64_t>(LoadLe32(b + 4)) << 32);
}
inline uint16_t LoadBe16(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return static_cast<uint16_t>((b[0] << 8) | b[1]);
}
inline uint32_t LoadBe32(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
         (static_cast<uint32_t>(b[2]) << 8) | static_cast<uint32_t>(b[3]);
}
inline uint64_t LoadBe64(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return (static_cast<uint64_t>(LoadBe32(b)) << 32) | static_cast<uint64_t>(LoadBe32(b + 4));
}

inline void StoreLe16(void* p, uint16_t v) {
  auto* b = static_cast<uint8_t*>(p);
  b[0] = static_cast<uint8_t>(v);
  b[1] = static_cast<uint8_t>(v >> 8);
}
inline void StoreLe32(void* p, uint32_t v) {
  auto* b = static_cast<uint8_t*>(p);
  for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void StoreLe64(void* p, uint64_t v) {
  auto* b = static_cast<uint8_t*>(p);
  for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void StoreBe16(void* p, uint16_t v) {
  auto* b = static_cast<uint8_t*>(p);
  b[0] = static_cast<uint8_t>(v >> 8);
  b[1] = static_cast<uint8_t>(v);
}
inline void StoreBe32(void* p, uint32_t v) {
  auto* b = static_cast<uint8_t*>(p);
  for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(v >> (8 * (3 - i)));
}
inline void StoreBe64(void* p, uint64_t v) {
  auto* b = static_cast<uint8_t*>(p);
  for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(v >> (8 * (7 - i)));
}

// Converts a big-endian field to the machine's little-endian order where it
// lies, as the broadcast decoders do for the fields they convert in place.
// Refuses (and changes nothing) when the field does not fit the buffer.
inline bool SwapBe16InPlace(std::span<std::byte> buffer, std::size_t offset) {
  if (offset > buffer.size() || buffer.size() - offset < 2) return false;
  StoreLe16(buffer.data() + offset, LoadBe16(buffer.data() + offset));
  return true;
}
inline bool SwapBe32InPlace(std::span<std::byte> buffer, std::size_t offset) {
  if (offset > buffer.size() || buffer.size() - offset < 4) return false;
  StoreLe32(buffer.data() + offset, LoadBe32(buffer.data() + offset));
  return true;
}
inline bool SwapBe64InPlace(std::span<std::byte> buffer, std::size_t offset) {
  if (offset > buffer.size() || buffer.size() - offset < 8) return false;
  StoreLe64(buffer.data() + offset, LoadBe64(buffer.data() + offset));
  return true;
}

// The text of a fixed character field: up to its first NUL, or the whole
// field when the peer filled it without one.
inline std::string_view FixedText(const char* field, std::size_t width) {
  std::size_t n = 0;
  while (n < width && field[n] != '\0') ++n;
  return std::string_view(field, n);
}
template <std::size_t N>
std::string_view FixedText(const char (&field)[N]) {
  return FixedText(field, N);
}

// Copies text into a fixed character field with its terminator, zero-filling
// the rest. Text that leaves no room for the terminator is refused and the
// field is left as it was: nothing is cut silently.
inline bool SetFixedText(char* field, std::size_t width, std::string_view text) {
  if (text.size() >= width) return false;
  std::memset(field, 0, width);
  std::memcpy(field, text.data(), text.size());
  return true;
}
template <std::size_t N>
bool SetFixedText(char (&field)[N], std::string_view text) {
  return SetFixedText(field, N, text);
}

// The number of entries a message really holds. A count taken from a message
// is used only when it is not negative, not above the layout's capacity, and
// its entries end inside the received length; otherwise there is no count.
inline std::optional<std::size_t> BoundedCount(int64_t count, std::size_t firstEntryOffset,
                                               std::size_t entrySize, std::size_t length,
                                               std::size_t capacity) {
  if (count < 0 || static_cast<uint64_t>(count) > capacity) return std::nullopt;
  if (firstEntryOffset > length) return std::nullopt;
  const auto n = static_cast<std::size_t>(count);
  if (entrySize != 0 && n > (length - firstEntryOffset) / entrySize) return std::nullopt;
  return n;
}

// ---- Reader ------------------------------------------------------------------

class ByteReader {
 public:
  ByteReader() = default;
  ByteReader(const void* data, std::size_t length)
      : data_(static_cast<const uint8_t*>(data)), length_(data ? length : 0) {}
  explicit ByteReader(std::span<const std::byte> bytes) : ByteReader(bytes.data(), bytes.size()) {}
  explicit ByteReader(std::span<const uint8_t> bytes) : ByteReader(bytes.data(), bytes.size()) {}

  std::size_t Length() const { return length_; }
  std::size_t Position() const { return position_; }
  std::size_t Remaining() const { return length_ - position_; }
  // False once any read or seek has been refused.
  bool Ok() const { return !failed_; }

  bool Seek(std::size_t offset) {
    if (failed_ || offset > length_) return Fail();
    position_ = offset;
    return true;
  }
  bool Skip(std::size_t count) { return Take(count) != nullptr; }

  bool ReadU8(uint8_t& out) { return ReadInto(out, 1, [](const uint8_t* p) { return *p; }); }
  bool ReadChar(char& out) {
    const uint8_t* p = Take(1);
    if (!p) return false;
    out = static_cast<char>(*p);
    return true;
  }
  bool ReadU16(uint16_t& out) { return ReadInto(out, 2, [](const uint8_t* p) { return LoadLe16(p); }); }
  bool ReadI16(int16_t& out) { return ReadInto(out, 2, [](const uint8_t* p) { return static_cast<int16_t>(LoadLe16(p)); }); }
  bool ReadU32(uint32_t& out) { return ReadInto(out, 4, [](const uint8_t* p) { return LoadLe32(p); }); }
  bool ReadI32(int32_t& out) { return ReadInto(out, 4, [](const uint8_t* p) { return static_cast<int32_t>(LoadLe32(p)); }); }
  bool ReadU64(uint64_t& out) { return ReadInto(out, 8, [](const uint8_t* p) { return LoadLe64(p); }); }
  bool ReadI64(int64_t& out) { return ReadInto(out, 8, [](const uint8_t* p) { return static_cast<int64_t>(LoadLe64(p)); }); }

  bool ReadU16Be(uint16_t& out) { return ReadInto(out, 2, [](const uint8_t* p) { return LoadBe16(p); }); }
  bool ReadI16Be(int16_t& out) { return ReadInto(out, 2, [](const uint8_t* p) { return static_cast<int16_t>(LoadBe16(p)); }); }
  bool ReadU32Be(uint32_t& out) { return ReadInto(out, 4, [](const uint8_t* p) { return LoadBe32(p); }); }
  bool ReadI32Be(int32_t& out) { return ReadInto(out, 4, [](const uint8_t* p) { return static_cast<int32_t>(LoadBe32(p)); }); }
  bool ReadU64Be(uint64_t& out) { return ReadInto(out, 8, [](const uint8_t* p) { return LoadBe64(p); }); }
  bool ReadI64Be(int64_t& out) { return ReadInto(out, 8, [](const uint8_t* p) { return static_cast<int64_t>(LoadBe64(p)); }); }

  bool ReadBytes(void* out, std::size_t count) {
    const uint8_t* p = Take(count);
    if (!p) return false;
    if (count) std::memcpy(out, p, count);
    return true;
  }
  // A fixed character array, copied whole (no terminator is required).
  template <std::size_t N>
  bool ReadChars(char (&out)[N]) {
    return ReadBytes(out, N);
  }
  // A fixed character field of `width` bytes as text: up to its first NUL.
  bool ReadText(std::size_t width, std::string& out) {
    const uint8_t* p = Take(width);
    if (!p) return false;
    out.assign(FixedText(reinterpret_cast<const char*>(p), width));
    return true;
  }
  // A whole fixed layout, copied by its own size (never by a length the
  // peer announced).
  template <class T>
  bool ReadRecord(T& out) {
    static_assert(std::is_trivially_copyable_v<T>);
    return ReadBytes(&out, sizeof(T));
  }
  // A reader over the next `count` bytes (an entry), advancing past them.
  bool ReadSlice(std::size_t count, ByteReader& out) {
    const uint8_t* p = Take(count);
    if (!p) return false;
    out = ByteReader(p, count);
    return true;
  }

  // Reads at a fixed offset without moving the cursor or failing the reader.
  template <class T>
  std::optional<T> At(std::size_t offset) const {
    static_assert(std::is_integral_v<T> && (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8));
    if (offset > length_ || length_ - offset < sizeof(T)) return std::nullopt;
    const uint8_t* p = data_ + offset;
    if constexpr (sizeof(T) == 1) return static_cast<T>(*p);
    if constexpr (sizeof(T) == 2) return static_cast<T>(LoadLe16(p));
    if constexpr (sizeof(T) == 4) return static_cast<T>(LoadLe32(p));
    if constexpr (sizeof(T) == 8) return static_cast<T>(LoadLe64(p));
  }
  template <class T>
  std::optional<T> AtBe(std::size_t offset) const {
    static_assert(std::is_integral_v<T> && (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8));
    if (offset > length_ || length_ - offset < sizeof(T)) return std::nullopt;
    const uint8_t* p = data_ + offset;
    if constexpr (sizeof(T) == 1) return static_cast<T>(*p);
    if constexpr (sizeof(T) == 2) return static_cast<T>(LoadBe16(p));
    if constexpr (sizeof(T) == 4) return static_cast<T>(LoadBe32(p));
    if constexpr (sizeof(T) == 8) return static_cast<T>(LoadBe64(p));
  }
  std::optional<std::string> TextAt(std::size_t offset, std::size_t width) const {
    if (offset > length_ || length_ - offset < width) return std::nullopt;
    return std::string(FixedText(reinterpret_cast<const char*>(data_ + offset), width));
  }

 private:
  bool Fail() {
    failed_ = true;
    return false;
  }
  const uint8_t* Take(std::size_t count) {
    if (failed_ || count > length_ - position_) {
      failed_ = true;
      return nullptr;
    }
    const uint8_t* p = data_ + position_;
    position_ += count;
    return p;
  }
  template <class T, class Load>
  bool ReadInto(T& out, std::size_t count, Load load) {
    const uint8_t* p = Take(count);
    if (!p) return false;
    out = static_cast<T>(load(p));
    return true;
  }

  const uint8_t* data_ = nullptr;
  std::size_t length_ = 0;
  std::size_t position_ = 0;
  bool failed_ = false;
};

// ---- Writer ------------------------------------------------------------------

// The building side: a cursor over a buffer of known length that refuses a
// write past it and leaves the buffer untouched by the refused write.
class ByteWriter {
 public:
  ByteWriter(void* data, std::size_t length)
      : data_(static_cast<uint8_t*>(data)), length_(data ? length : 0) {}
  explicit ByteWriter(std::span<std::byte> bytes) : ByteWriter(bytes.data(), bytes.size()) {}
  explicit ByteWriter(std::span<uint8_t> bytes) : ByteWriter(bytes.data(), bytes.size()) {}

  std::size_t Length() const { return length_; }
  std::size_t Position() const { return position_; }
  std::size_t Remaining() const { return length_ - position_; }
  bool Ok() const { return !failed_; }

  bool Seek(std::size_t offset) {
    if (failed_ || offset > length_) {
      failed_ = true;
      return false;
    }
    position_ = offset;
    return true;
  }
  bool Skip(std::size_t count) { return Take(count) != nullptr; }

  bool WriteU8(uint8_t v) { return Put(1, [&](uint8_t* p) { *p = v; }); }
  bool WriteChar(char v) { return WriteU8(static_cast<uint8_t>(v)); }
  bool WriteU16(uint16_t v) { return Put(2, [&](uint8_t* p) { StoreLe16(p, v); }); }
  bool WriteI16(int16_t v) { return WriteU16(static_cast<uint16_t>(v)); }
  bool WriteU32(uint32_t v) { return Put(4, [&](uint8_t* p) { StoreLe32(p, v); }); }
  bool WriteI32(int32_t v) { return WriteU32(static_cast<uint32_t>(v)); }
  bool WriteU64(uint64_t v) { return Put(8, [&](uint8_t* p) { StoreLe64(p, v); }); }
  bool WriteI64(int64_t v) { return WriteU64(static_cast<uint64_t>(v)); }

  bool WriteU16Be(uint16_t v) { return Put(2, [&](uint8_t* p) { StoreBe16(p, v); }); }
  bool WriteI16Be(int16_t v) { return WriteU16Be(static_cast<uint16_t>(v)); }
  bool WriteU32Be(uint32_t v) { return Put(4, [&](uint8_t* p) { StoreBe32(p, v); }); }
  bool WriteI32Be(int32_t v) { return WriteU32Be(static_cast<uint32_t>(v)); }
  bool WriteU64Be(uint64_t v) { return Put(8, [&](uint8_t* p) { StoreBe64(p, v); }); }
  bool WriteI64Be(int64_t v) { return WriteU64Be(static_cast<uint64_t>(v)); }

  bool WriteBytes(const void* bytes, std::size_t count) {
    return Put(count, [&](uint8_t* p) {
      if (count) std::memcpy(p, bytes, count);
    });
  }
  bool WriteZeros(std::size_t count) {
    return Put(count, [&](uint8_t* p) {
      if (count) std::memset(p, 0, count);
    });
  }
  // A NUL-terminated text in a field of `width` bytes, zero-padded; text that
  // leaves no room for its terminator is refused.
  bool WriteText(std::string_view text, std::size_t width) {
    if (text.size() >= width) {
      failed_ = true;
      return false;
    }
    return Put(width, [&](uint8_t* p) {
      std::memset(p, 0, width);
      std::memcpy(p, text.data(), text.size());
    });
  }
  // Characters in a field of `width` bytes without a required terminator
  // (zero-padded when shorter); longer text is refused.
  bool WriteChars(std::string_view text, std::size_t width) {
    if (text.size() > width) {
      failed_ = true;
      return false;
    }
    return Put(width, [&](uint8_t* p) {
      std::memset(p, 0, width);
      std::memcpy(p, text.data(), text.size());
    });
  }
  template <class T>
  bool WriteRecord(const T& record) {
    static_assert(std::is_trivially_copyable_v<T>);
    return WriteBytes(&record, sizeof(T));
  }

 private:
  uint8_t* Take(std::size_t count) {
    if (failed_ || count > length_ - position_) {
      failed_ = true;
      return nullptr;
    }
    uint8_t* p = data_ + position_;
    position_ += count;
    return p;
  }
  template <class Fill>
  bool Put(std::size_t count, Fill fill) {
    uint8_t* p = Take(count);
    if (!p) return false;
    fill(p);
    return true;
  }

  uint8_t* data_ = nullptr;
  std::size_t length_ = 0;
  std::size_t position_ = 0;
  bool failed_ = false;
};

// A span of bytes over any trivially copyable record, for handing a built
// layout to a sender or a reader.
template <class T>
std::span<const std::byte> BytesOf(const T& record) {
  static_assert(std::is_trivially_copyable_v<T>);
  return std::span<const std::byte>(reinterpret_cast<const std::byte*>(&record), sizeof(T));
}
template <class T>
std::span<std::byte> MutableBytesOf(T& record) {
  static_assert(std::is_trivially_copyable_v<T>);
  return std::span<std::byte>(reinterpret_cast<std::byte*>(&record), sizeof(T));
}

}  // namespace protocol
