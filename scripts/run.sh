#!/usr/bin/env bash
# Installs what is missing, builds, and starts Trevindo.
set -euo pipefail
cd "$(dirname "$0")/.."

# Without a display the program ends at once, saying so in one line: say it here before building
# anything, with how to see the virtual display too.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<'MESSAGE'
Trevindo is a desktop program and needs a desktop session (an X11 or Wayland display), but this
shell has none: neither DISPLAY nor WAYLAND_DISPLAY is set. Start it from a terminal of your
desktop (or over "ssh -X").

To run it on a virtual display instead (xvfb-run is in the Debian package xvfb, which
"bash scripts/deps.sh tests" installs):

    xvfb-run -n 99 -s "-screen 0 1280x800x24" bash scripts/run.sh

and to see that display, take a picture of it from a second shell, for instance

    xwd -root -display :99 | convert xwd:- screen.png    (packages x11-apps and imagemagick)

or watch it live through a VNC server ("x11vnc -display :99") and a VNC viewer.
MESSAGE
  exit 1
fi

# Only what the program needs: the target Trevindo brings its relaunch helper, its modules and what
# the bundle carries (the action scripts and the brightness tool); the tests and benchmarks are left.
bash scripts/build.sh Trevindo
exec build/Trevindo.app/Contents/MacOS/Trevindo "$@"
