// The named shared mappings the scrip master fills for the broadcast receiver:
// "scripdetmap_msgmapfile" (ScripDetMap), "qelscripdata_msgmapfile"
// (QELScripDetMap) and "qeldervscripdata_msgmapfile" (QELDervScripMap).
// Loaders create them through a creator the state carries, so a test can make
// creation or mapping fail.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/shared_objects.h"

inline constexpr std::string_view kScripDetMapName = ipc::kScripDetMapMappingName;
inline constexpr std::string_view kQelScripDataName = ipc::kQelScripMappingName;
inline constexpr std::string_view kQelDervScripDataName = ipc::kQelDervScripMappingName;

enum class MapFailure { None, Create, Map };

// A created, writable view of a named mapping; the mapping lives as long as the view.
class SharedMapView {
 public:
  virtual ~SharedMapView() = default;
  virtual void* Data() = 0;
  virtual size_t Size() const = 0;
};

// A view over this process's own memory, zero-filled: for a single-process
// run (tests, benchmarks, fuzzing) where nobody else opens the mapping.
class MemorySharedMapView final : public SharedMapView {
 public:
  explicit MemorySharedMapView(size_t size) : bytes_(size) {}
  void* Data() override { return bytes_.data(); }
  size_t Size() const override { return bytes_.size(); }

 private:
  std::vector<unsigned char> bytes_;
};

// Creates mapping `name` of `size` bytes, zero-filled, and maps it for writing.
// On failure returns null and says which step failed. A size of 0 fails to create.
using SharedMapCreator =
    std::function<std::unique_ptr<SharedMapView>(const std::string& name, size_t size, MapFailure& failure)>;

// The creator backed by the platform's named shared memory.
SharedMapCreator PlatformSharedMapCreator();

// Opens an existing mapping for reading, as the broadcast receiver does; null
// when it does not exist or is smaller than `size`.
std::unique_ptr<SharedMapView> OpenSharedMapForReading(const std::string& name, size_t size);
