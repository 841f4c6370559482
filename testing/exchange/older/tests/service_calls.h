// What the service tests share: a request put to a service as a session of
// member 1001, trader 101 (logged on, key 9) would put it, and what it sent.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "testing/exchange/older/older_host_service.h"

namespace testexchange::servicetest {

struct Sent {
  int32_t key;  // -1 for a refusal
  int32_t code;
  std::vector<uint8_t> message;
};

inline std::vector<Sent> Ask(OlderHostService& service, std::vector<uint8_t> message) {
  std::vector<Sent> sent;
  int32_t code = 0;
  std::memcpy(&code, message.data(), 4);
  const OlderHostAnswer answer{[&](int32_t key, std::vector<uint8_t> m, int32_t c) { sent.push_back({key, c, m}); },
                               [&](int32_t c, const std::string&) { sent.push_back({-1, c, {}}); }};
  service.Answer(OlderHostRequest{code, 9, 1001, 101, true, message}, answer);
  return sent;
}

// The 32-bit word of an answer's message at `at`, as the host wrote it.
inline int32_t I32(const std::vector<uint8_t>& message, size_t at) {
  int32_t value = 0;
  std::memcpy(&value, message.data() + at, 4);
  return value;
}

template <class T>
T As(const Sent& s) {
  T value{};
  std::memcpy(&value, s.message.data(), std::min(sizeof value, s.message.size()));
  return value;
}

}  // namespace testexchange::servicetest
