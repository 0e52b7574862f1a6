#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace testing_support {

// A row of a parameterised test's table that carries its name first: `struct Ending : NamedCase
// {...}`, written `{"CtrlC", ...}`. The row then prints as its name in failure messages and test
// lists, where gtest would otherwise show the struct's bytes.
struct NamedCase {
  const char* name;
};

inline std::ostream& operator<<(std::ostream& out, const NamedCase& row) {
  return out << row.name;
}

// Names each test after its row: INSTANTIATE_TEST_SUITE_P(..., testing_support::CaseName()).
struct CaseName {
  template <class Row>
  std::string operator()(const testing::TestParamInfo<Row>& info) const {
    return info.param.name;
  }
};

}  // namespace testing_support
