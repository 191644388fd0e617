# Reads CTest's LastTest.log and ends with status 0 when tests failed and the leak checker's tracer
# crashing at a test program's end ("Tracer caught signal") is the only fault of every one of them:
# their output holds that line and no failure of QtTest ("FAIL!") or of a shell test ("FAIL: "), no
# report of a sanitizer and no runtime error. Any other failure, or none, ends it with status 1.
#
#   awk -f scripts/tracer-crash-only.awk build-asan/Testing/Temporary/LastTest.log

# Each test's section of the log begins with its "Testing:" line, holds its output between "Output:" and
# "<end of output>", and ends with its verdict.
/^[0-9]+\/[0-9]+ Testing: / { crash = 0; fault = 0; output = 0; next }
/^Output:$/ { output = 1; next }
/^<end of output>$/ { output = 0; next }
output && /^Tracer caught signal/ { crash = 1 }
output && /FAIL!|^FAIL: |ERROR: [A-Za-z]+Sanitizer|SUMMARY: [A-Za-z]+Sanitizer|runtime error/ { fault = 1 }
/^Test Failed\./ {
    failed++
    if (!crash || fault) others++
}
END { exit !(failed > 0 && others == 0) }
