#!/usr/bin/env bash
# Which failed runs of the sanitized suite are run once more: the decision of the awk program that
# scripts/test-sanitized.sh asks, fed logs made of tests' sections as CTest writes them. Only a failure
# whose one fault is the leak checker's tracer crashing at the end of the test program is run again.
#
#   sanitized_rerun.sh AWK_PROGRAM
set -u
program=$1
log=$(mktemp)
trap 'rm -f "$log"' EXIT
failures=0
cases=0

# One test's section of LastTest.log: its name, its verdict (Passed or Failed) and its output, a line an
# argument.
section() {
    local name=$1 verdict=$2
    shift 2
    printf '%s\n' "1/2 Testing: $name" "1/2 Test: $name" "Command: \"/build/tests/$name\"" \
        "Directory: /build/tests" "\"$name\" start time: Dec 13 11:52 UTC" "Output:" \
        "----------------------------------------------------------" "$@" "<end of output>" \
        "Test time =   0.52 sec" "----------------------------------------------------------" \
        "Test $verdict." "\"$name\" end time: Dec 13 11:52 UTC" "\"$name\" time elapsed: 00:00:00" \
        "----------------------------------------------------------" ""
}

# check WHAT EXPECTED: runs the program on the log that the sections given on stdin make; EXPECTED is
# "again" (status 0) or "as it stands" (any other).
check() {
    local what=$1 expected=$2 status got
    cases=$((cases + 1))
    cat >"$log"
    awk -f "$program" "$log"
    status=$?
    got="as it stands"
    [ "$status" -eq 0 ] && got=again
    if [ "$got" != "$expected" ]; then
        echo "FAIL: $what: run $got, expected $expected"
        failures=$((failures + 1))
    fi
}

passed=('********* Start testing of TestCore *********' 'PASS   : TestCore::initTestCase()'
    'PASS   : TestCore::cleanupTestCase()' 'Totals: 2 passed, 0 failed, 0 skipped, 0 blacklisted, 12ms'
    '********* Finished testing of TestCore *********')
# What the leak checker says when its tracer crashes, after every case passed.
crash=("${passed[@]}" 'Tracer caught signal 11: addr=0x7f3a00000000 pc=0x55d0c0ffee00 sp=0x7f3a00001000'
    '==4242==LeakSanitizer has encountered a fatal error.'
    '==4242==HINT: For debugging, try setting environment variable LSAN_OPTIONS=verbosity=1:log_threads=1'
    '==4242==HINT: LeakSanitizer does not work under ptrace (strace, gdb, etc)')
failed_case='FAIL!  : TestCore::writes() Compared values are not the same'
runtime_error="/work/src/core/Module1.cpp:42:17: runtime error: signed integer overflow: 2147483647 + 1 cannot be represented in type 'int'"
use_after_free=('==4242==ERROR: AddressSanitizer: heap-use-after-free on address 0x602000000010 at pc 0x55d0c0ffee00'
    'READ of size 4 at 0x602000000010 thread T0'
    'SUMMARY: AddressSanitizer: heap-use-after-free /work/src/core/App.cpp:10 in App::Quit()')
leak=('==4242==ERROR: LeakSanitizer: detected memory leaks' 'Direct leak of 24 byte(s) in 1 object(s) allocated from:'
    'SUMMARY: AddressSanitizer: 24 byte(s) leaked in 1 allocation(s).')

check "a tracer crash alone" again < <(section test_main Passed "${passed[@]}"; section test_core Failed "${crash[@]}")
# Only the output counts: a test's name is no fault of it.
check "a tracer crash in a test named like a fault" again < <(section "FAIL!_runtime_error" Failed "${crash[@]}")
check "a tracer crash in each of two tests" again < <(section test_core Failed "${crash[@]}"; section test_lists Failed "${crash[@]}")
check "a tracer crash and a failed case" "as it stands" < <(section test_core Failed "${crash[@]:0:2}" "$failed_case" "${crash[@]:2}")
check "a tracer crash and a runtime error" "as it stands" < <(section test_core Failed "$runtime_error" "${crash[@]}")
check "a tracer crash and UBSan's summary" "as it stands" < <(section test_core Failed "${crash[@]}" 'SUMMARY: UndefinedBehaviorSanitizer: undefined-behavior /work/src/core/Module1.cpp:42:17 in')
check "a tracer crash and an AddressSanitizer report" "as it stands" < <(section test_core Failed "${use_after_free[@]}" "${crash[@]}")
check "a tracer crash and a leak" "as it stands" < <(section test_core Failed "${leak[@]}" "${crash[@]}")
check "a tracer crash and a shell test's failure" "as it stands" < <(section scripts_stub_kde Failed 'FAIL: kde: 168 [KDE]: status 1' "${crash[@]}")
check "a failure without a tracer crash" "as it stands" < <(section test_core Failed "${passed[@]:0:2}" "$failed_case")
check "a crash of another kind" "as it stands" < <(section test_core Failed "${passed[@]:0:2}")
check "a tracer crash beside another test's failure" "as it stands" < <(section test_core Failed "${crash[@]}"; section test_lists Failed "$failed_case")
check "a tracer crash in a test that passed, beside a failure" "as it stands" < <(section test_core Passed "${crash[@]}"; section test_lists Failed "$failed_case")
check "no test failed" "as it stands" < <(section test_core Passed "${passed[@]}")

echo "$cases cases, $failures failed"
[ "$failures" -eq 0 ]
