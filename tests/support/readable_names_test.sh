#!/bin/sh
# Fails when a parameterised test is named by its row's index or prints its row as raw bytes, in
# any of the GoogleTest binaries named: ctest shows both, and an index or an address says nothing.
status=0
for binary in "$@"; do
  list=$("$binary" --gtest_list_tests) || {
    echo "$binary: cannot list its tests"
    exit 1
  }
  unreadable=$(printf '%s\n' "$list" | grep -E -e '-byte object' -e '^  [^ #]*/[0-9]+( |$)')
  if [ -n "$unreadable" ]; then
    printf '%s:\n%s\n' "$binary" "$unreadable"
    status=1
  fi
done
exit $status
