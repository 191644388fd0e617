#!/usr/bin/env bash
# Installs the Debian packages that building and running need, and with "tests" also those that the
# tests need; only those that are missing.
#   bash scripts/deps.sh [tests]
set -euo pipefail
PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-multimedia-dev libsqlcipher-dev nettle-dev
          # the URL probe
          curl
          # the opener of the Open and URLs lists and the Help menu's pages, and gio, which starts the
          # Launch list's desktop entries
          xdg-utils libglib2.0-bin)
TEST_PACKAGES=(sqlcipher dbus-daemon xvfb xauth openbox xdotool
          # the action scripts' tests: shellcheck, labels, settings on a private bus, the trash service,
          # the settings schemas the scripts write to and read, KDE's configuration tools, an XML parser
          # for the slideshow, and GLib's own reading of autostart entries to compare the login items with
          shellcheck attr dbus dconf-gsettings-backend dconf-service gsettings-desktop-schemas
          gvfs libgtk-3-common libgtk-4-common rhythmbox-data gnome-shell-common brightnessctl libkf5config-bin
          libxml2-utils python3-gi gir1.2-glib-2.0
          # another user at the one-instance socket
          python3
          # the calls of a start where the system shows no /proc
          strace)
case ${1-} in
"") ;;
tests) PACKAGES+=("${TEST_PACKAGES[@]}") ;;
*) echo "usage: deps.sh [tests]" >&2; exit 2 ;;
esac
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
