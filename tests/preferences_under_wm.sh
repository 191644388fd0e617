#!/usr/bin/env bash
# The Preferences window's way out under a real window manager (openbox on a virtual display): a
# stored top under 99 is ordinary there, and the window manager's close request (Alt+F4) must bring the
# main window back; a second launch brings the main window back from the task bar; closing the main
# window then quits and writes the preferences.
#   bash tests/preferences_under_wm.sh <path of the program>
# Skips (status 77) when xvfb-run, openbox or xdotool is missing; "bash scripts/deps.sh tests" installs
# them.
set -uo pipefail
program=$1

if [[ "${2:-}" != --inside ]]; then
    for tool in xvfb-run openbox xdotool; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIP: $tool is not installed (bash scripts/deps.sh tests installs it); the window-manager check did not run"
            exit 77
        fi
    done
    exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$program" --inside
fi

home=$(mktemp -d)
trap 'kill $app $wm 2>/dev/null; rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/run QT_QPA_PLATFORM=xcb
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$XDG_CONFIG_HOME/Trevindo"
prefs=$XDG_CONFIG_HOME/Trevindo/Preferences.txt
printf '40\n30\n' >"$prefs" # the top edge under 99: the position check fails

fail() {
    echo "FAIL: $*"
    exit 1
}
# The id of the one shown window with this exact title, waiting for it as long as a busy machine may
# take to show it.
shown() { timeout 60 xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
# Whether COMMAND succeeds within a minute, tried ten times a second; returns as soon as it does.
within_a_minute() {
    local _
    for _ in $(seq 600); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
gone() { ! xdotool search --onlyvisible --name "^$1\$" >/dev/null; }
active() { [[ "$(xdotool getactivewindow 2>/dev/null)" == "$1" ]]; }
ended() { ! kill -0 "$1" 2>/dev/null; }

openbox >/dev/null 2>&1 &
wm=$!
# The window manager is there once it tells the desktop it shows.
within_a_minute xdotool get_desktop >/dev/null 2>&1 || fail "the window manager did not start"
"$program" >"$home/out.txt" 2>&1 &
app=$!

main=$(shown Trevindo)
[[ -n "$main" ]] || fail "the main window did not show"
# Help > Preferences... A key that reaches the window before the program has taken the focus is
# dropped on a busy machine, so it is pressed again until the window shows.
prefsWindow=
for _ in $(seq 20); do
    xdotool windowactivate --sync "$main"
    xdotool key --clearmodifiers ctrl+comma
    prefsWindow=$(timeout 3 xdotool search --sync --onlyvisible --name '^Preferences$' 2>/dev/null | head -1)
    [[ -n "$prefsWindow" ]] && break
done
[[ -n "$prefsWindow" ]] || fail "Preferences... did not show the Preferences window"
sleep 1 # the position check and the Close button's enabling tick every 250 ms
xdotool windowactivate --sync "$prefsWindow"
xdotool key --clearmodifiers alt+F4
within_a_minute gone Preferences || fail "Alt+F4 left the Preferences window on the screen"
main=$(shown Trevindo)
[[ -n "$main" ]] || fail "the main window did not come back"
mapfile -t lines <"$prefs"
[[ ${#lines[@]} -eq 13 ]] || fail "Preferences.txt has ${#lines[@]} lines instead of 13"
((lines[1] >= 99)) || fail "the position written at Close fails the check: ${lines[0]}, ${lines[1]}"
echo "Close by the window manager wrote the position ${lines[0]}, ${lines[1]}"

# A second launch hands over and brings the minimised main window back, in front.
xdotool windowminimize --sync "$main"
xdotool search --onlyvisible --name '^Trevindo$' >/dev/null && fail "the main window did not minimise"
"$program" >>"$home/out.txt" 2>&1 || fail "the second launch ended with status $?"
main=$(shown Trevindo)
[[ -n "$main" ]] || fail "the second launch did not bring the minimised main window back"
within_a_minute active "$main" || fail "the main window came back but is not active"
echo "A second launch brought the minimised main window back to the front"

xdotool windowactivate --sync "$main"
xdotool key --clearmodifiers alt+F4
within_a_minute ended "$app" || fail "closing the main window did not quit the program"
wait "$app" || fail "the program ended with status $?"
mapfile -t lines <"$prefs"
[[ ${#lines[@]} -eq 13 ]] || fail "Preferences.txt has ${#lines[@]} lines after the quit"
echo "PASS: the quit wrote the main window's position ${lines[0]}, ${lines[1]}"
