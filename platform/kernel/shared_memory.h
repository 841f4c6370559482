// Named shared memory: the file mappings the workstation creates and its
// companions open by name.
//
// An object lives in /dev/shm as "kdp.<namespace>.shm.<name>", mode 0600.
// Creating and mapping are two steps, as the programs report them apart
// ("Unable To Allocate ..." against "Get Pointer to ... Failed").
//
// Lifetime, as the suite runs it: the workstation is the only creator and the
// single-instance lock keeps a second workstation away, so a creator always
// replaces what a name holds. The replacement is a new object renamed over the
// old name, never the old one truncated: a holder still attached to the old
// object (a companion of a crashed run) keeps its own memory and cannot
// scribble on the new run's, and an opener never sees a half-made object. The
// creator removes the name when it closes, and RemoveCreatedNames removes all
// it still holds at its clean end; what a crashed creator leaves is replaced at
// the next creation.
//
// One object is used by one thread at a time for Map/Unmap/Close; the memory
// itself is shared as the callers' own guards say.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/kernel/kernel_error.h"

namespace platform {

class SharedMemory {
 public:
  SharedMemory() = default;
  ~SharedMemory();
  SharedMemory(SharedMemory&& other) noexcept;
  SharedMemory& operator=(SharedMemory&& other) noexcept;
  SharedMemory(const SharedMemory&) = delete;
  SharedMemory& operator=(const SharedMemory&) = delete;

  // Creates `name` with exactly `size` bytes, all zero, replacing whatever the
  // name held. Not mapped yet. On failure the result is not open and Error() says why.
  static SharedMemory Create(std::string_view name, size_t size);
  // Opens an existing `name`; its size is the size its creator asked for.
  // A missing name gives kNotFound (errno ENOENT).
  static SharedMemory Open(std::string_view name);
  static bool Exists(std::string_view name);

  // The same for other kinds of named object kept in shared memory (a
  // semaphore is kind "sem"). `initialise`, when given, fills the mapped
  // memory before the name appears, so no opener sees it unfilled; the object
  // is then returned mapped.
  static SharedMemory CreateOfKind(std::string_view kind, std::string_view name, size_t size,
                                   const std::function<void(uint8_t*)>& initialise = {});
  static SharedMemory OpenOfKind(std::string_view kind, std::string_view name);
  static bool ExistsOfKind(std::string_view kind, std::string_view name);

  bool IsOpen() const { return fd_ >= 0; }
  explicit operator bool() const { return IsOpen(); }
  // Maps the whole object for reading and writing; mapping again returns the
  // same view. Null on failure, with Error() set.
  uint8_t* Map();
  void Unmap();
  // Unmaps and closes; the creator also removes the name, unless another
  // creator has replaced the object since.
  void Close();

  uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }
  const std::string& Name() const { return fullName_; }  // "kdp.<namespace>.<kind>.<name>"
  bool IsCreator() const { return creator_; }
  const KernelError& Error() const { return error_; }

 private:
  static SharedMemory Failed(std::string fullName, KernelErrorKind kind, int errnoValue);

  int fd_ = -1;
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  bool creator_ = false;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  std::string fullName_;
  KernelError error_;
};

// Removes every name this process created and still holds, when it still
// names the object created then (a later creator's object keeps its name).
// The objects stay mapped: a thread still at work keeps its memory, and the
// memory goes when the process ends. A clean end of the creator calls it, so
// nothing of the run stays in /dev/shm. The number of names removed.
size_t RemoveCreatedNames();

}  // namespace platform
