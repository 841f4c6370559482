// Hands a failure's text to a caller that asked for it (`error` may be null).
#pragma once

#include <string>
#include <utility>

inline void SetErrorText(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}
