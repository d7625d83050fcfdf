#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
#   scripts/test.sh                 a normal build in build/
#   SANITIZE=address,undefined scripts/test.sh   the same under sanitizers, in build-address,undefined/
#   SANITIZE=thread TEST_LABEL=threads BUILD_TARGETS="a b" scripts/test.sh
#                                   only those suites, and of them the thread tests
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

sanitize="${SANITIZE:-}"
build="build${sanitize:+-${sanitize//,/-}}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
  -DWERROR=ON -DSANITIZE="$sanitize" >/dev/null
target_args=()
# shellcheck disable=SC2206
[ -n "${BUILD_TARGETS:-}" ] && target_args=(--target ${BUILD_TARGETS})
cmake --build "$build" -j "$(nproc)" "${target_args[@]}"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp"
label_args=()
[ -n "${TEST_LABEL:-}" ] && label_args=(-L "$TEST_LABEL")
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "${label_args[@]}"
