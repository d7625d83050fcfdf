// A test that runs part of itself in a child process: the same test program, started again to
// run one test of its own.
#pragma once

#include <sys/types.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace test_support {

// Starts this test program again running only `test`, with `variables` ("NAME=value") added to
// its environment and each signal of `default_signals` at its default action. The child's pid,
// or -1 when it could not be started.
pid_t start_child_test(const std::string& test, std::vector<std::string> variables,
                       std::initializer_list<int> default_signals = {});

}  // namespace test_support
