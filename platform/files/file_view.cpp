#include "platform/files/file_view.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>

#include "platform/files/regular_file.h"

namespace platform {
namespace {

// Touching a mapped page past the end of a file that was shortened raises
// SIGBUS. The handler below maps zeros over the rest of such a view, so the
// read that faulted goes on and reads zeros, and marks the view shrunk. Views
// are few at a time (one per file being scanned), so a small table serves.
struct GuardedView {
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};
  std::atomic<bool> shrank{false};
};
constexpr int kGuardedViews = 16;
GuardedView guardedViews[kGuardedViews];

struct sigaction previousBusHandler;
std::uintptr_t pageSize = 4096;
std::atomic<bool> busHandlerInstalled{false};
std::mutex installing;

void OnBusError(int /*signal*/, siginfo_t* info, void* /*context*/) {
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (GuardedView& view : guardedViews) {
    const std::uintptr_t begin = view.begin.load(std::memory_order_acquire);
    const std::uintptr_t end = view.end.load(std::memory_order_acquire);
    if (begin == 0 || address < begin || address >= end) {
      continue;
    }
    const std::uintptr_t page = address & ~(pageSize - 1);
    // mmap is a plain system call here, safe in a signal handler in practice.
    void* zeros = mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (zeros != MAP_FAILED) {
      view.shrank.store(true, std::memory_order_relaxed);
      return;
    }
    break;
  }
  // Not a view's fault: the handling that was there before takes over when
  // the faulting instruction runs again (the system forces the default action
  // on a fault signal that is ignored).
  sigaction(SIGBUS, &previousBusHandler, nullptr);
  busHandlerInstalled.store(false, std::memory_order_relaxed);
}

bool InstallBusHandler() {
  if (busHandlerInstalled.load(std::memory_order_acquire)) {
    return true;
  }
  const std::lock_guard<std::mutex> lock(installing);
  if (busHandlerInstalled.load(std::memory_order_relaxed)) {
    return true;
  }
  pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  struct sigaction handler {};
  handler.sa_sigaction = OnBusError;
  handler.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&handler.sa_mask);
  if (sigaction(SIGBUS, &handler, &previousBusHandler) != 0) {
    return false;
  }
  busHandlerInstalled.store(true, std::memory_order_release);
  return true;
}

// Claims a free place in the table for [begin, end); -1 when all are taken.
int Guard(const void* bytes, std::size_t size) {
  const auto begin = reinterpret_cast<std::uintptr_t>(bytes);
  for (int slot = 0; slot < kGuardedViews; ++slot) {
    GuardedView& view = guardedViews[slot];
    std::uintptr_t free = 0;
    if (view.begin.compare_exchange_strong(free, begin, std::memory_order_acq_rel)) {
      view.shrank.store(false, std::memory_order_relaxed);
      view.end.store(begin + size, std::memory_order_release);
      return slot;
    }
  }
  return -1;
}

void Unguard(int slot) {
  GuardedView& view = guardedViews[slot];
  view.end.store(0, std::memory_order_release);
  view.begin.store(0, std::memory_order_release);
}

}  // namespace

FileView::FileView(const RegularFile& file) {
  if (!file.IsOpen() || file.Size() <= 0 ||
      static_cast<std::uint64_t>(file.Size()) > std::numeric_limits<std::size_t>::max() / 2 ||
      !InstallBusHandler()) {
    return;
  }
  const auto size = static_cast<std::size_t>(file.Size());
  void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.descriptor_, 0);
  if (mapped == MAP_FAILED) {
    return;
  }
  slot_ = Guard(mapped, size);
  if (slot_ < 0) {
    munmap(mapped, size);
    return;
  }
  bytes_ = static_cast<const unsigned char*>(mapped);
  size_ = size;
}

FileView::~FileView() {
  if (bytes_ == nullptr) {
    return;
  }
  Unguard(slot_);
  munmap(const_cast<unsigned char*>(bytes_), size_);
}

bool FileView::Shrank() const {
  return slot_ >= 0 && guardedViews[slot_].shrank.load(std::memory_order_relaxed);
}

}  // namespace platform
