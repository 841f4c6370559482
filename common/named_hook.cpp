#include "common/named_hook.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <unordered_set>

namespace {

// Never destroyed: hooks of states that live until the program's static
// objects go still unregister after the registry would otherwise be gone.
struct HookRegistry {
  std::mutex mutex;
  std::unordered_set<const NamedHookBase*> hooks;
  std::set<std::string, std::less<>> reported;
  UnsetHookSink sink;
  std::atomic<bool> hasSink{false};
};

HookRegistry& Registry() {
  static HookRegistry* registry = new HookRegistry;
  return *registry;
}

}  // namespace

UnsetHookSink SetUnsetHookSink(UnsetHookSink sink) {
  HookRegistry& r = Registry();
  std::lock_guard lock(r.mutex);
  std::swap(r.sink, sink);
  r.hasSink.store(static_cast<bool>(r.sink));
  return sink;
}

NamedHookBase::NamedHookBase(const char* name) : name_(name && *name ? name : nullptr) {
  if (!name_) return;
  HookRegistry& r = Registry();
  std::lock_guard lock(r.mutex);
  r.hooks.insert(this);
}

NamedHookBase::NamedHookBase(const NamedHookBase& other) : NamedHookBase(other.name_) {}

NamedHookBase::~NamedHookBase() {
  if (!name_) return;
  HookRegistry& r = Registry();
  std::lock_guard lock(r.mutex);
  r.hooks.erase(this);
}

void NamedHookBase::ReportUnset() const {
  // The usual case after the first call: no lock.
  if (reported_.load(std::memory_order_relaxed)) return;
  HookRegistry& r = Registry();
  if (!r.hasSink.load()) return;  // said once there is somewhere to say it
  UnsetHookSink sink;
  {
    std::lock_guard lock(r.mutex);
    if (!r.sink) return;
    reported_.store(true, std::memory_order_relaxed);
    if (!r.reported.emplace(Name().empty() ? "(unnamed hook)" : Name()).second) return;
    sink = r.sink;
  }
  sink(std::string("not built in this version: ") + std::string(Name().empty() ? "(unnamed hook)" : Name()));
}

std::vector<std::string> UnsetHookNames() {
  HookRegistry& r = Registry();
  // A name is listed when none of its live instances is set: a state's own
  // hook and the passing copies made of it agree.
  std::map<std::string_view, bool> byName;
  std::lock_guard lock(r.mutex);
  for (const NamedHookBase* hook : r.hooks) {
    bool& set = byName[hook->Name()];
    set = set || hook->set_.load(std::memory_order_acquire);
  }
  std::vector<std::string> unset;
  for (const auto& [name, set] : byName)
    if (!set) unset.emplace_back(name);
  return unset;
}
