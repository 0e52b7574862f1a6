#pragma once

#include <cstddef>

namespace testing_support {

// Makes operator new run out of memory on purpose, to show what code does
// when an allocation fails at any point: while one of these lives, the
// current thread's next `allowed` allocations succeed and every later one
// throws std::bad_alloc. Other threads and the time outside its life are not
// touched. Test binaries that use it link allocation_failure.cpp, which
// replaces the global operator new and delete.
class AllocationFailure {
 public:
  explicit AllocationFailure(std::size_t allowed);
  ~AllocationFailure();
  AllocationFailure(const AllocationFailure&) = delete;
  AllocationFailure& operator=(const AllocationFailure&) = delete;

  // Whether an allocation was refused.
  bool Refused() const;
};

}  // namespace testing_support
