#!/usr/bin/env bash
# How long the desktop-picture-folder action takes to build GNOME's slideshow of a large folder,
# beside how long listing that folder takes:
#
#   bench/slideshow.sh [PICTURES] [ROUNDS]        (defaults: 10000 pictures, 5 rounds)
#
# The two are run in turn, ROUNDS times each, so that the machine's load falls on both alike; the best
# time of each is printed, with their ratio. The action runs in a private home with GNOME's settings
# kept in a file of that home (the action reads back what it saves): nothing of the user's changes.
set -euo pipefail
pictures=${1:-10000}
rounds=${2:-5}
scripts=$(cd "$(dirname "$0")/../bundle/Resources/Scripts" && pwd)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root"/{home,config,data,cache,run,pictures}
chmod 700 "$root/run"
for ((i = 1; i <= pictures; i++)); do
    printf -v name 'holiday photo %05d.jpg' "$i"
    : >"$root/pictures/$name"
done

seconds_of() { # runs the command and prints how long it took, in seconds
    local start=$EPOCHREALTIME
    "$@" >/dev/null
    local end=$EPOCHREALTIME
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f\n", e - s }'
}
list() { ls -1 "$root/pictures"; }
slideshow() {
    env -i PATH=/usr/bin:/bin HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" \
        XDG_CACHE_HOME="$root/cache" XDG_RUNTIME_DIR="$root/run" XDG_CURRENT_DESKTOP=GNOME \
        GSETTINGS_BACKEND=keyfile LANG=C.UTF-8 "$scripts/208" "$root/pictures"
}

best_list=
best_slideshow=
for ((round = 0; round < rounds; round++)); do
    t=$(seconds_of list)
    best_list=$(awk -v a="$t" -v b="${best_list:-$t}" 'BEGIN { print (a < b ? a : b) }')
    t=$(seconds_of slideshow)
    best_slideshow=$(awk -v a="$t" -v b="${best_slideshow:-$t}" 'BEGIN { print (a < b ? a : b) }')
done
count=$(grep -c '<file>' "$root"/data/backgrounds/trevindo-slideshow-*.xml)
[ "$count" -eq "$pictures" ] || { echo "the slideshow lists $count pictures, not $pictures" >&2; exit 1; }
printf 'pictures: %d\nlisting the folder: %.4f s\nbuilding the slideshow: %.4f s\nratio: %.1f\n' \
    "$pictures" "$best_list" "$best_slideshow" "$(awk -v a="$best_slideshow" -v b="$best_list" 'BEGIN { print a / b }')"
