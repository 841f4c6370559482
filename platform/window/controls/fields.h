// The IP-address control (four fields of 0..255) and the date-time picker.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/window/controls/common.h"
#include "platform/window/types.h"

namespace platform {

struct SystemTime {
  uint16_t wYear = 0;
  uint16_t wMonth = 0;
  uint16_t wDayOfWeek = 0;
  uint16_t wDay = 0;
  uint16_t wHour = 0;
  uint16_t wMinute = 0;
  uint16_t wSecond = 0;
  uint16_t wMilliseconds = 0;
};
bool IsValidDate(int year, int month, int day);

struct NmIpAddress {
  NmHdr hdr;
  int iField = 0;
  int iValue = 0;
};

struct NmDateTimeChange {
  NmHdr hdr;
  uint32_t dwFlags = 0;  // GDT_VALID or GDT_NONE
  SystemTime st;
};

class IpAddressControl {
 public:
  explicit IpAddressControl(Hwnd hwnd = 0) : hwnd_(hwnd) {}
  Hwnd Handle() const { return hwnd_; }
  void Set(uint32_t address) const;
  // The address and the number of fields that are not blank.
  int Get(uint32_t* address) const;
  bool IsBlank() const;
  void Clear() const;

 private:
  Hwnd hwnd_;
};

class DatePicker {
 public:
  explicit DatePicker(Hwnd hwnd = 0) : hwnd_(hwnd) {}
  Hwnd Handle() const { return hwnd_; }
  bool Set(const SystemTime& time) const;
  bool SetNone() const;
  // GDT_VALID or GDT_NONE.
  LResult Get(SystemTime* time) const;
  bool SetFormat(std::string_view format) const;

 private:
  Hwnd hwnd_;
};

}  // namespace platform
