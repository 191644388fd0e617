#!/usr/bin/env bash
# Checks how scripts/run.sh starts the program: without a desktop session it explains what is needed
# and how to use a virtual display (and look at it from a second shell), exits non-zero and starts nothing; with one it starts the program
# with the given arguments, having built only the program's own target (not the tests and benchmarks
# that a newcomer would otherwise wait for). The script is run in a copy of the tree whose build step
# and program are stubs that log, so nothing is built or shown.
set -uo pipefail
RUN_SH=${1:?usage: test_run_script.sh path/to/scripts/run.sh}

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/scripts" "$tree/build/Trevindo.app/Contents/MacOS"
cp "$RUN_SH" "$tree/scripts/run.sh"
printf '#!/usr/bin/env bash\necho "build $*" >>"%s/log"\n' "$tree" >"$tree/scripts/build.sh"
printf '#!/usr/bin/env bash\necho "started $*" >>"%s/log"\n' "$tree" \
  >"$tree/build/Trevindo.app/Contents/MacOS/Trevindo"
chmod +x "$tree/build/Trevindo.app/Contents/MacOS/Trevindo"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# name | environment (NAME=value ..., or - for none) | expected: started or refused
cases=(
  "no display|-|refused"
  "empty DISPLAY|DISPLAY=|refused"
  "X display|DISPLAY=:7|started"
  "Wayland display|WAYLAND_DISPLAY=wayland-1|started"
  "platform chosen|QT_QPA_PLATFORM=offscreen|started"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name vars expected <<<"$c"
  rm -f "$tree/log"
  envs=()
  [ "$vars" = "-" ] || envs=($vars)
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${envs[@]}" \
        bash "$tree/scripts/run.sh" --an-argument 2>&1)
  status=$?
  log=$(cat "$tree/log" 2>/dev/null)
  if [ "$expected" = refused ]; then
    [ "$status" -ne 0 ] || fail "$name: exit status 0"
    grep -q 'started' <<<"$log" && fail "$name: the program was started"
    grep -qi 'desktop session' <<<"$out" || fail "$name: no word of a desktop session: $out"
    grep -q 'xvfb-run' <<<"$out" || fail "$name: no word of xvfb-run: $out"
    # xvfb-run turns on X authorization: the second shell that looks at the virtual display can only
    # open it with the cookie, so the advice keeps it in a named file and hands that file to both.
    auth=$(sed -nE 's/.*xvfb-run .*(-f |--auth-file=)([^ ]+).*/\2/p' <<<"$out" | head -n 1)
    if [ -z "$auth" ]; then
      fail "$name: xvfb-run is not told where to keep its cookie: $out"
    else
      for tool in xwd x11vnc; do
        grep -F "$tool" <<<"$out" | grep -qF "XAUTHORITY=$auth" ||
          fail "$name: $tool is not handed the cookie in $auth: $out"
      done
    fi
  else
    [ "$status" -eq 0 ] || fail "$name: exit status $status: $out"
    grep -qx 'build Trevindo' <<<"$log" || fail "$name: not only the program's target was built: $log"
    grep -qx 'started --an-argument' <<<"$log" || fail "$name: program not started with its arguments: $log"
  fi
done

[ "$failures" -eq 0 ] && echo "all run.sh cases passed"
[ "$failures" -eq 0 ]
