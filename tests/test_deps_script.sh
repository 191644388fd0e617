#!/usr/bin/env bash
# Checks what scripts/deps.sh installs on a machine that has none of its packages: without an argument
# what building and running the program need, opening included (the lists' opener and the launcher of
# desktop entries), and none of the tests' packages; with "tests" those too. dpkg-query, apt-get and
# sudo are stubs first on PATH, so nothing is installed: apt-get logs the packages it was given.
set -uo pipefail
DEPS_SH=${1:?usage: test_deps_script.sh path/to/scripts/deps.sh}

bin=$(mktemp -d)
trap 'rm -rf "$bin"' EXIT
printf '#!/bin/sh\nexit 1\n' >"$bin/dpkg-query" # no package is installed
printf '#!/bin/sh\nexec "$@"\n' >"$bin/sudo"
cat >"$bin/apt-get" <<STUB
#!/bin/sh
[ "\$1" = update ] && exit 0
printf '%s\n' "\$@" >>"$bin/installed"
STUB
chmod +x "$bin/dpkg-query" "$bin/sudo" "$bin/apt-get"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# argument (- for none) | packages installed | packages not installed
cases=(
  "-|g++ qt6-base-dev libsqlcipher-dev curl xdg-utils libglib2.0-bin|sqlcipher dbus-daemon xvfb shellcheck strace"
  "tests|curl xdg-utils libglib2.0-bin sqlcipher dbus-daemon xvfb shellcheck strace|"
)
for c in "${cases[@]}"; do
  IFS='|' read -r argument present absent <<<"$c"
  rm -f "$bin/installed"
  args=()
  [ "$argument" = "-" ] || args=("$argument")
  out=$(PATH="$bin:$PATH" bash "$DEPS_SH" "${args[@]}" 2>&1) || fail "$argument: deps.sh failed: $out"
  installed=$(cat "$bin/installed" 2>/dev/null)
  grep -qx -- '--no-install-recommends' <<<"$installed" || fail "$argument: recommended packages installed too"
  for p in $present; do
    grep -qxF -- "$p" <<<"$installed" || fail "$argument: $p not installed: ${installed//$'\n'/ }"
  done
  for p in $absent; do
    grep -qxF -- "$p" <<<"$installed" && fail "$argument: $p installed"
  done
done

[ "$failures" -eq 0 ] && echo "all deps.sh cases passed"
[ "$failures" -eq 0 ]
