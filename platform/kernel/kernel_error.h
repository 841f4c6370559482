// What a kernel object call reports when it fails, and how a wait ends.
//
// A companion that cannot open what the workstation created shows a box and
// logs a line: the error carries the kind of failure the caller branches on,
// the system's errno for the log, and the object's full name.
#pragma once

#include <cstring>
#include <functional>
#include <string>

namespace platform {

enum class KernelErrorKind {
  kNone,
  kNotFound,         // no object of that name (an open, a query)
  kAlreadyExists,    // a single-instance lock another holder has
  kInvalidArgument,  // a size, count or name the object cannot have
  kAccessDenied,     // the object belongs to another user
  kWrongObject,      // the name holds something that is not an object of this kind
  kNotOpen,          // the call was made on a closed or failed object
  kSystem,           // any other refusal of the system; see the errno
};

struct KernelError {
  KernelErrorKind kind = KernelErrorKind::kNone;
  int errnoValue = 0;  // 0 when the failure is ours, not the system's
  std::string object;  // the full name ("kdp.<namespace>.<kind>.<name>"), when there is one

  explicit operator bool() const { return kind != KernelErrorKind::kNone; }

  // One line for a log: "<object>: <what> (<errno text>)".
  std::string Text() const {
    const char* what = "no error";
    switch (kind) {
      case KernelErrorKind::kNone: break;
      case KernelErrorKind::kNotFound: what = "does not exist"; break;
      case KernelErrorKind::kAlreadyExists: what = "is held by another instance"; break;
      case KernelErrorKind::kInvalidArgument: what = "invalid argument"; break;
      case KernelErrorKind::kAccessDenied: what = "access denied"; break;
      case KernelErrorKind::kWrongObject: what = "is not an object of the expected kind"; break;
      case KernelErrorKind::kNotOpen: what = "is not open"; break;
      case KernelErrorKind::kSystem: what = "system call failed"; break;
    }
    std::string text = object.empty() ? std::string("kernel object") : object;
    text += ": ";
    text += what;
    if (errnoValue != 0) {
      text += " (";
      text += std::strerror(errnoValue);
      text += ")";
    }
    return text;
  }
};

// How a wait on a semaphore or mutex ended.
enum class WaitResult {
  kSignaled,   // the caller has the count or the ownership
  kTimeout,    // the time-out passed on the one clock
  kAbandoned,  // a mutex whose owner thread ended holding it: the caller owns it now
  kFailed,     // the object is not open, or the system refused the wait
};

// True when the caller now holds what it waited for.
inline bool Acquired(WaitResult r) { return r == WaitResult::kSignaled || r == WaitResult::kAbandoned; }

// What a scoped guard says when it cannot take or give back its lock: the
// programs show it in a box (caption, text), so the guard only hands it over.
struct GuardFailure {
  std::string caption;
  std::string text;
};
using GuardReport = std::function<void(const GuardFailure&)>;

// The texts a guard reports, as the program names its lock.
struct GuardTexts {
  std::string caption;
  std::string waitText;
  std::string releaseText;
};

}  // namespace platform
