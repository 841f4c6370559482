/*
 * Builds object names from a namespace, a kind and an escaped name, reading the environment afresh
 * on each call. A KDP_NAMESPACE that is empty, longer than 64 characters or holds a character
 * outside the plain set is passed over for the user's id.
 */
#include "platform/kernel/kernel_namespace.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

bool IsPlain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.';
}

}  // namespace

std::string KernelNamespace() {
  const char* chosen = std::getenv("KDP_NAMESPACE");
  if (chosen && *chosen) {
    std::string_view text(chosen);
    bool plain = text.size() <= 64;
    for (char c : text) plain = plain && IsPlain(c);
    if (plain) return std::string(text);
  }
  return "u" + std::to_string(getuid());
}

std::string NamespacedName(std::string_view kind, std::string_view name) {
  std::string out = "kdp." + KernelNamespace() + "." + std::string(kind) + ".";
  for (char c : name) {
    if (IsPlain(c)) {
      out += c;
    } else {
      // Room for '%', two hex digits and the terminator: a space becomes "%20". '%' itself is
      // escaped to "%25", so different names cannot meet.
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
      out += escaped;
    }
  }
  return out;
}

}  // namespace platform
