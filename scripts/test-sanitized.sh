#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer (and its leak checker) and
# UndefinedBehaviorSanitizer into build-asan/, and runs every test there. Any report of a sanitizer
# ends the program that made it, so its test fails; leaks that the system's and Qt's own libraries
# keep until the end are listed in tests/sanitizer/lsan.supp.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh tests
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTREVINDO_SANITIZE=ON >/dev/null
cmake --build build-asan --parallel "$(nproc)"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:disable_coredump=1
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1:disable_coredump=1
export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0
ctest --test-dir build-asan --output-on-failure --parallel "$(nproc)" && exit 0

# Now and then the leak checker's own tracer crashes at the end of a test program whose cases all
# passed ("Tracer caught signal 11"): a fault of the sanitizer's runtime, not a finding. When that
# crash is all that failed, the failed tests are run once more; anything else fails as it stands.
awk -f scripts/tracer-crash-only.awk build-asan/Testing/Temporary/LastTest.log || exit 1
echo "The leak checker's tracer crashed; running the failed tests once more."
ctest --test-dir build-asan --output-on-failure --rerun-failed
