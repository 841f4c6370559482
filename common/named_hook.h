// A hook with a name: how one subsystem calls a piece another subsystem
// provides. It is used as the std::function it replaces — assigned from a
// lambda or function, tested with `if (hook)`, called, reset with `= {}` or
// `= nullptr`, copied with its struct — and it carries its name
// ("SessionHooks::enableLockCommand"):
//
//   struct SessionHooks {
//     NamedHook<void()> enableLockCommand{"SessionHooks::enableLockCommand"};
//   };
//
// Called while unset, a hook does nothing and answers its result type's
// default; the first time a name is called unset, the program's log says
// "not built in this version: <name>" (through the sink its main sets; no
// sink, no line). Where an unset hook leaves a step to a stand-in or a value
// of its own, the caller asks `Available()`, which names the hook the same way.
//
// Every live named hook is registered, so a program can list the hooks its
// states still leave unset (UnsetHookNames).
//
// The second kind, DefaultingHook, is for a member whose emptiness picks
// built-in behaviour on purpose (a test's or a stand-in's replacement for the
// real step): the caller tests it and does its own step when it is empty. It
// is not registered, never listed and says nothing when empty; a one-line
// comment beside each such member names the built-in behaviour ("empty: ...").
//
//   struct SockHooks {
//     DefaultingHook<int(std::span<const uint8_t>)> sendHook;  // empty: the socket's own send
//   };
//
// A plain std::function member is left only for a callback a caller passes
// as an argument.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// Receives the program's log lines about unset hooks. May be called from any thread.
using UnsetHookSink = std::function<void(std::string_view line)>;
// Installs the sink and returns the one it replaces ({} for none).
UnsetHookSink SetUnsetHookSink(UnsetHookSink sink);

// The names of the live hooks no instance of which is set, sorted, each once.
std::vector<std::string> UnsetHookNames();

// Name, registration and the one-time log line; the typed hook below adds the function.
class NamedHookBase {
 public:
  // The hook's name; empty for an unnamed one (a temporary in a braced
  // initialiser, whose function is then assigned to a named hook).
  std::string_view Name() const { return name_ ? name_ : ""; }

 protected:
  NamedHookBase() = default;
  // `name` is a string literal (it is kept, not copied).
  explicit NamedHookBase(const char* name);
  NamedHookBase(const NamedHookBase& other);
  NamedHookBase& operator=(const NamedHookBase&) = delete;
  ~NamedHookBase();

  void MarkSet(bool set) { set_.store(set, std::memory_order_release); }
  // Writes "not built in this version: <name>" once for the name.
  void ReportUnset() const;

 private:
  friend std::vector<std::string> UnsetHookNames();
  const char* name_ = nullptr;
  std::atomic<bool> set_{false};
  mutable std::atomic<bool> reported_{false};
};

template <class Signature>
class NamedHook;

template <class R, class... A>
class NamedHook<R(A...)> : public NamedHookBase {
 public:
  using Function = std::function<R(A...)>;

  // An unnamed hook: what `{}` or a callable in a braced initialiser makes.
  NamedHook() = default;
  explicit NamedHook(const char* name) : NamedHookBase(name) {}
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, NamedHook> && std::is_constructible_v<Function, F &&>)
  NamedHook(F&& function) : function_(std::forward<F>(function)) {
    MarkSet(static_cast<bool>(function_));
  }
  NamedHook(const NamedHook& other) : NamedHookBase(other), function_(other.function_) {
    MarkSet(static_cast<bool>(function_));
  }
  NamedHook(NamedHook&& other) noexcept : NamedHookBase(other), function_(std::move(other.function_)) {
    other.function_ = nullptr;
    other.MarkSet(false);
    MarkSet(static_cast<bool>(function_));
  }

  // Assignments take the function only: a hook keeps its own name.
  NamedHook& operator=(const NamedHook& other) {
    if (this != &other) Assign(other.function_);
    return *this;
  }
  NamedHook& operator=(NamedHook&& other) noexcept {
    if (this != &other) {
      Assign(std::move(other.function_));
      other.Assign(nullptr);
    }
    return *this;
  }
  NamedHook& operator=(std::nullptr_t) {
    Assign(nullptr);
    return *this;
  }
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, NamedHook> && std::is_assignable_v<Function&, F &&>)
  NamedHook& operator=(F&& function) {
    Assign(std::forward<F>(function));
    return *this;
  }

  explicit operator bool() const noexcept { return static_cast<bool>(function_); }
  friend bool operator==(const NamedHook& hook, std::nullptr_t) noexcept { return !hook; }

  // Runs the function; unset, names the hook once and answers R{}.
  R operator()(A... args) const {
    if (!function_) {
      ReportUnset();
      if constexpr (std::is_void_v<R>) return;
      else return R{};
    }
    return function_(std::forward<A>(args)...);
  }

  // True when set; unset, names the hook once and answers false. For a
  // caller that does a step of its own (or takes a value of its own) when
  // the piece is missing.
  bool Available() const {
    if (function_) return true;
    ReportUnset();
    return false;
  }

  const Function& function() const noexcept { return function_; }

 private:
  template <class F>
  void Assign(F&& function) {
    function_ = std::forward<F>(function);
    MarkSet(static_cast<bool>(function_));
  }

  Function function_;
};

// A hook whose emptiness picks built-in behaviour on purpose (see above): a
// std::function under a name that says so. Test it before calling it. It is an
// alias, not a class of its own, so that handing it on to a std::function
// parameter copies its emptiness too (a derived class would be wrapped as a
// callable that throws when called empty).
template <class Signature>
using DefaultingHook = std::function<Signature>;
