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
"bash scripts/deps.sh tests" installs), keeping the display's access cookie in a file:

    xvfb-run -n 99 -f ~/.xvfb.auth -s "-screen 0 1280x800x24" bash scripts/run.sh

and to see that display from a second shell of the same user, hand it that cookie: take a picture
(xwd is in the package x11-apps, convert in imagemagick)

    XAUTHORITY=~/.xvfb.auth xwd -root -display :99 | convert xwd:- screen.png

or watch it live through a VNC server (package x11vnc) and a VNC viewer

    XAUTHORITY=~/.xvfb.auth x11vnc -display :99
MESSAGE
  exit 1
fi

# Only what the program needs: the target Trevindo brings its relaunch helper, its modules and what
# the bundle carries (the action scripts and the brightness tool); the tests and benchmarks are left.
bash scripts/build.sh Trevindo
exec build/Trevindo.app/Contents/MacOS/Trevindo "$@"
