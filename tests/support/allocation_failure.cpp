/*
 * Replaces every global form of operator new and delete so that allocations come from malloc or
 * aligned_alloc and all releases go to free, and lets an AllocationFailure on the current thread
 * cap how many allocations succeed. The constructor sets a thread-local budget, clears the refused
 * flag and arms the counter. While armed, each allocation uses one unit of the budget; at zero it
 * records the refusal and yields null. The throwing forms turn that null into std::bad_alloc, and
 * the nothrow forms return it as is. The destructor only disarms.
 */
#include "tests/support/allocation_failure.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

// Nothing is refused while no AllocationFailure lives.
thread_local bool armed = false;
// The refused flag stays set until the next AllocationFailure is constructed, so it can be read at
// any point while the object lives.
thread_local std::size_t allowedLeft = 0;
thread_local bool refused = false;

void* Allocate(std::size_t size) {
  if (armed) {
    if (allowedLeft == 0) {
      refused = true;
      return nullptr;
    }
    --allowedLeft;
  }
  // A zero-byte request is raised to 1, so malloc returns a real pointer rather than a null that
  // the throwing forms would report as a refusal.
  return std::malloc(size == 0 ? 1 : size);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  if (armed) {
    if (allowedLeft == 0) {
      refused = true;
      return nullptr;
    }
    --allowedLeft;
  }
  const auto align = static_cast<std::size_t>(alignment);
  // aligned_alloc wants a size that is a multiple of the alignment, and may
  // answer a size of 0 with null, which is no refusal.
  const std::size_t asked = std::max<std::size_t>(size, 1);
  // Rounds up to a multiple of the alignment: a size of 10 with alignment 16 asks for 16, and 40
  // with 16 asks for 48.
  return std::aligned_alloc(align, (asked + align - 1) / align * align);
}

void* AllocateOrThrow(std::size_t size) {
  if (void* bytes = Allocate(size))
    return bytes;
  throw std::bad_alloc();
}

void* AllocateAlignedOrThrow(std::size_t size, std::align_val_t alignment) {
  if (void* bytes = AllocateAligned(size, alignment))
    return bytes;
  throw std::bad_alloc();
}

}  // namespace

namespace testing_support {

AllocationFailure::AllocationFailure(std::size_t allowed) {
  allowedLeft = allowed;
  refused = false;
  // The constructor makes no allocation itself, so none of the budget is used before the caller's
  // code runs.
  armed = true;
}

AllocationFailure::~AllocationFailure() {
  // Disarming leaves the counter and the flag as they were; only the next constructor resets them.
  armed = false;
}

bool AllocationFailure::Refused() const {
  return refused;
}

}  // namespace testing_support

// Every form of the global operator new and delete, so that memory from any
// of them goes back the way it came (malloc and free) and the sanitizers see
// matching pairs.
void* operator new(std::size_t size) {
  return AllocateOrThrow(size);
}
void* operator new[](std::size_t size) {
  return AllocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return AllocateAlignedOrThrow(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return AllocateAlignedOrThrow(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, alignment);
}
// Plain, sized and aligned memory all come from malloc or aligned_alloc, so every delete form
// releases with free.
void operator delete(void* bytes) noexcept {
  std::free(bytes);
}
void operator delete[](void* bytes) noexcept {
  std::free(bytes);
}
void operator delete(void* bytes, std::size_t) noexcept {
  std::free(bytes);
}
void operator delete[](void* bytes, std::size_t) noexcept {
  std::free(bytes);
}
void operator delete(void* bytes, const std::nothrow_t&) noexcept {
  std::free(bytes);
}
void operator delete[](void* bytes, const std::nothrow_t&) noexcept {
  std::free(bytes);
}
void operator delete(void* bytes, std::align_val_t) noexcept {
  std::free(bytes);
}
void operator delete[](void* bytes, std::align_val_t) noexcept {
  std::free(bytes);
}
void operator delete(void* bytes, std::size_t, std::align_val_t) noexcept {
  std::free(bytes);
}
void operator delete[](void* bytes, std::size_t, std::align_val_t) noexcept {
  std::free(bytes);
}
void operator delete(void* bytes, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(bytes);
}
void operator delete[](void* bytes, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(bytes);
}
