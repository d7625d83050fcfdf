/*
 * Starts this test program again through /proc/self/exe with a gtest filter naming one test. The
 * child gets this process's environment plus `variables`, and each signal in `default_signals` is
 * reset to its default action.
 */
#include "tests/support/child_test.h"

#include <spawn.h>
#include <unistd.h>

#include <csignal>

namespace test_support {

pid_t start_child_test(const std::string& test, std::vector<std::string> variables,
                       std::initializer_list<int> default_signals) {
  std::vector<char*> env;
  // The environment pointers borrow from environ and from the by-value `variables`, which both
  // outlive the spawn.
  for (char** e = environ; *e; ++e) env.push_back(*e);
  for (std::string& v : variables) env.push_back(v.data());
  env.push_back(nullptr);
  std::string filter = "--gtest_filter=" + test;
  char exe[] = "/proc/self/exe";
  char* argv[] = {exe, filter.data(), nullptr};
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) return -1;
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int signal : default_signals) sigaddset(&defaults, signal);
  pid_t pid = -1;
  // A failure in any attribute step or in the spawn gives -1; the attributes are destroyed on
  // every path past init.
  if (posix_spawnattr_setsigdefault(&attributes, &defaults) != 0 ||
      posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF) != 0 ||
      posix_spawn(&pid, exe, nullptr, &attributes, argv, env.data()) != 0)
    pid = -1;
  posix_spawnattr_destroy(&attributes);
  return pid;
}

}  // namespace test_support
