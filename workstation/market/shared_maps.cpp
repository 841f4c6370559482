/*
 * Wraps platform shared memory as SharedMapView objects: one path creates a named mapping, the
 * other opens an existing one, and both hand back a view only once the memory is mapped.
 */
#include "workstation/market/shared_maps.h"

#include "platform/kernel/shared_memory.h"

namespace {

class PlatformMapView : public SharedMapView {
 public:
  explicit PlatformMapView(platform::SharedMemory memory) : memory_(std::move(memory)) {}
  void* Data() override { return memory_.Data(); }
  size_t Size() const override { return memory_.Size(); }

 private:
  platform::SharedMemory memory_;
};

}  // namespace

SharedMapCreator PlatformSharedMapCreator() {
  return [](const std::string& name, size_t size, MapFailure& failure) -> std::unique_ptr<SharedMapView> {
    platform::SharedMemory memory = platform::SharedMemory::Create(name, size);
    if (!memory) {
      failure = MapFailure::Create;
      return nullptr;
    }
    if (!memory.Map()) {
      failure = MapFailure::Map;
      return nullptr;
    }
    // Written on success too, so a caller reusing the variable does not see an earlier failure.
    failure = MapFailure::None;
    return std::make_unique<PlatformMapView>(std::move(memory));
  };
}

std::unique_ptr<SharedMapView> OpenSharedMapForReading(const std::string& name, size_t size) {
  platform::SharedMemory memory = platform::SharedMemory::Open(name);
  // A mapping larger than asked passes; a shorter one is refused before it is mapped.
  if (!memory || memory.Size() < size || !memory.Map()) return nullptr;
  return std::make_unique<PlatformMapView>(std::move(memory));
}
