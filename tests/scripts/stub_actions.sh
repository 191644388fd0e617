#!/usr/bin/env bash
# Every action script and the brightness tool against stand-in tools that log their argv, as a table of
# (script, arguments, desktop) -> expected tool calls, for one desktop group: gnome, kde or other.
#
#   stub_actions.sh RESOURCES GROUP
#
# A case:   [MISSING="tools"] [FAIL|QUIET|WARN|NOISE|LOSE="tools"] [SAYS="tools" SAID=text STATUS=n]
#           [HANG=PATTERN [DEAF=1] WITHIN=seconds] [SETUP=fn] [CHECK=fn] [REPEAT=n]
#           check DESKTOP SCRIPT [ARGS...] <<'EOF'
#           tool | arg | arg        one expected call per line, in order (a glob pattern)
#           stdout: PATTERN         what the script prints (default: nothing)
#           stderr: PATTERN         its one stderr line (default: no line)
#           EOF
# Every case runs in a fresh private home with only the stand-ins and a few basic tools on PATH, and
# must end with status 0, at most one stderr line, and no file named "pwned" anywhere (the tricky
# arguments carry "$(touch pwned)"). FAIL, QUIET, WARN and NOISE make those stand-ins fail, fail without
# a word, succeed with a GLib warning, succeed with a harmless notice, or (gsettings, kwriteconfig5)
# succeed and keep nothing (see stub_tool.sh). SAYS makes those stand-ins say SAID on stderr (with
# @CASE@ standing for the case's folder) and end with STATUS (default 0). A SETUP writing
# "$CASE_DIR/answers" sets what they print. HANG makes the stand-in whose call matches the glob PATTERN
# hang (DEAF: deaf to SIGTERM too), and WITHIN is how long the script may take then (it is ended at
# three times that and ten seconds). REPEAT runs the script that many times in the same home: the
# calls of every run are expected, and the stderr of the last. The clock stands still at one moment
# for every case.
# shellcheck disable=SC2016 # the tricky arguments hold "$(...)" as text, on purpose
set -u
resources=$(cd "$1" && pwd)
group=$2
here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d)
# What the script itself says on stderr (a shell's complaint, a fixture's error) is no case's finding
# and would pass unseen: it is kept aside, and shown and counted as a failure at the end (or when the
# script ends early).
exec 2>"$root/said"
trap 'said_aside; rm -rf "$root"' EXIT

stubs="gsettings gdbus gio wpctl pactl playerctl kwriteconfig5 kreadconfig5 kwriteconfig6 kreadconfig6 qdbus qdbus-qt5
       qdbus6 setsid xdg-screensaver loginctl ktrash5 trash-empty brightnessctl plasma-apply-wallpaperimage
       gnome-software plasma-discover orca gnome-tweaks systemsettings xdg-open shred pkill"
basics="sh dirname sed od tr awk find mkdir rm mv cat getfattr setfattr id flock timeout sleep"

failures=0
cases=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

said_aside() {
    [ -s "$root/said" ] || return 0
    fail "the test itself said on stderr:"
    sed 's/^/    /' "$root/said"
    : >"$root/said"
}

# The tricky names every group uses: blanks, quotes, $(...), a leading "-", non-ASCII, XML's & and <.
tricky_picture='-Ünï côde $(touch pwned) '\''q'\'' "d" #1.png'
tricky_folder='pics dir '\''$(touch pwned)'\'' é'

# One folder of tools for each set of missing ones (MISSING), made on first use as a copy of the one
# with every tool, less those; sets $bin to it.
tools_for() {
    bin="$root/bin-${MISSING-}"
    bin=${bin// /-}
    [ -d "$bin" ] && return
    local all=$root/bin- t
    if [ ! -d "$all" ]; then
        mkdir -p "$all"
        for t in $stubs; do ln -s "$here/stub_tool.sh" "$all/$t"; done
        for t in $basics; do ln -s "$(command -v "$t")" "$all/$t"; done
        printf '#!/bin/sh\nexec %s -d @1700000000 "$@"\n' "$(command -v date)" >"$all/date"
        chmod 755 "$all/date"
    fi
    [ "$bin" = "$all" ] && return
    local -a missing=()
    for t in ${MISSING-}; do missing+=("$bin/$t"); done
    cp -a "$all" "$bin" && rm -f -- "${missing[@]}"
}

check() {
    local desk=$1 script=$2
    shift 2
    cases=$((cases + 1))
    local name="$group: $script $* [$desk${MISSING:+, no $MISSING}${FAIL:+, $FAIL failing}${QUIET:+, $QUIET failing quietly}${WARN:+, $WARN warning}${NOISE:+, $NOISE noisy}${LOSE:+, $LOSE losing}${SAYS:+, $SAYS saying its words with status ${STATUS:-0}}${HANG:+, hanging${DEAF:+ deaf to SIGTERM} on $HANG}]"
    name=${name//$'\n'/\\n}
    # Cases run at once (see at_once) have folders of their own.
    local w=$root/${case_folder:-case$cases}
    mkdir -p "$w"/{home,config,data,cache,run,system/glib-2.0/schemas}
    chmod 700 "$w/run"
    touch "$w/system/glib-2.0/schemas/org.gnome.rhythmbox.gschema.xml" \
        "$w/system/glib-2.0/schemas/org.gnome.shell.extensions.dash-to-dock.gschema.xml"
    local bin
    tools_for
    : >"$w/log"

    local said=${SAID-}
    local -a envs=(HOME="$w/home" XDG_CONFIG_HOME="$w/config" XDG_DATA_HOME="$w/data" XDG_CACHE_HOME="$w/cache"
        XDG_RUNTIME_DIR="$w/run" XDG_DATA_DIRS="$w/system" PATH="$bin" STUB_LOG="$w/log" STUB_FAIL="${FAIL-}"
        STUB_QUIET="${QUIET-}" STUB_WARN="${WARN-}" STUB_NOISE="${NOISE-}" STUB_LOSE="${LOSE-}" STUB_ANSWERS="$w/answers" LANG=C.UTF-8
        STUB_SAYS="${SAYS-}" STUB_SAID="${said//@CASE@/$w}" STUB_STATUS="${STATUS:-0}" STUB_HANG="${HANG-}"
        STUB_DEAF="${DEAF-}")
    case $desk in
    -kde) envs+=(KDE_FULL_SESSION=true) ;;
    -gnome) envs+=(GNOME_DESKTOP_SESSION_ID=this-is-deprecated) ;;
    *) envs+=(XDG_CURRENT_DESKTOP="$desk") ;;
    esac
    CASE_DIR=$w
    [ -n "${SETUP-}" ] && "$SETUP"

    local program=$resources/Scripts/$script
    [ "$script" = MBR ] && program=$resources/MBR
    local status=0 run started=${EPOCHREALTIME/[.,]/}
    # A case with a time limit is ended well after it, so that a script that hangs fails rather than
    # holds the suite.
    local -a guard=()
    [ -n "${WITHIN-}" ] && guard=(timeout -k 1 $((WITHIN * 3 + 10)))
    for ((run = 0; run < ${REPEAT:-1}; run++)); do
        (cd "$w" && "${guard[@]}" env -i "${envs[@]}" "$program" "$@" >"$w/out" 2>"$w/err") || status=$?
    done
    local took=$((${EPOCHREALTIME/[.,]/} - started))

    local expected_out="" expected_err="" line
    local -a calls=()
    while IFS= read -r line; do
        case $line in
        'stdout: '*) expected_out=${line#stdout: } ;;
        'stderr: '*) expected_err=${line#stderr: } ;;
        '') ;;
        *) calls+=("$line") ;;
        esac
    done

    local -a logged=()
    mapfile -t logged <"$w/log"
    local ok=1
    [ "$status" -eq 0 ] || { fail "$name: status $status"; ok=0; }
    if [ -n "${WITHIN-}" ] && [ "$took" -gt $((WITHIN * 1000000)) ]; then
        fail "$name: took $((took / 1000)) ms, more than $WITHIN s"
        ok=0
    fi
    if [ "${#logged[@]}" -ne "${#calls[@]}" ]; then
        fail "$name: ${#logged[@]} tool calls, expected ${#calls[@]}"
        ok=0
    else
        local i
        for i in "${!calls[@]}"; do
            # shellcheck disable=SC2053 # the expectation is a pattern
            [[ ${logged[$i]} == ${calls[$i]} ]] || { fail "$name: call $((i + 1)) differs"; ok=0; }
        done
    fi
    local err_lines out
    err_lines=$(wc -l <"$w/err")
    out=$(cat "$w/out")
    # shellcheck disable=SC2053 # the expectation is a pattern
    if [ -z "$expected_err" ]; then
        [ -s "$w/err" ] && { fail "$name: unexpected stderr"; ok=0; }
    elif [ "$err_lines" -ne 1 ] || [[ $(cat "$w/err") != $expected_err ]]; then
        fail "$name: stderr is not the one expected line"
        ok=0
    fi
    # shellcheck disable=SC2053
    [[ $out == $expected_out ]] || { fail "$name: stdout differs"; ok=0; }
    if [ -n "$(find "$w" -name pwned)" ]; then
        fail "$name: an argument was run as a command"
        ok=0
    fi
    [ -n "${CHECK-}" ] && ! "$CHECK" && { fail "$name: its result on disk differs"; ok=0; }
    if [ -n "${HANG-}" ] && [ ! -s "$w/log.pids" ]; then
        fail "$name: no tool hung"
        ok=0
    elif [ -n "${HANG-}" ] && ! all_gone "$w"; then
        fail "$name: a process of the tool that hung still runs"
        ok=0
    fi
    # Whatever hung ends with the case, whether or not the script ended it; a pid that has ended may
    # already be another program's, which is left alone.
    if [ -s "$w/log.pids" ]; then
        local pid
        while IFS= read -r pid; do
            of_case "$pid" "$w" && kill -KILL "$pid" 2>/dev/null
        done <"$w/log.pids"
    fi
    if [ "$ok" -eq 0 ]; then
        echo "  expected calls:"
        printf '    %s\n' "${calls[@]}"
        echo "  logged calls:"
        sed 's/^/    /' "$w/log"
        echo "  stdout: $out"
        echo "  stderr:"
        sed 's/^/    /' "$w/err"
    fi
    rm -rf "$w"
}

# Whether process PID is still one that a stand-in of the case in folder W started: the pids of those
# that ended are soon other programs'. A zombie (ended, not yet reaped) shows no environment.
of_case() {
    local env
    env=$(tr '\0' '\n' 2>/dev/null <"/proc/$1/environ") && grep -qxF "STUB_LOG=$2/log" <<<"$env"
}

# Whether every process that hung in the case in folder W has ended. The script has already signalled
# them when it ends, so they end at once, but on a starved machine one can take seconds to get the
# processor it needs to: each has ten seconds, which one that was never signalled (it sleeps ten
# minutes) does not use up.
all_gone() {
    local pid _
    while IFS= read -r pid; do
        for _ in {1..100}; do
            of_case "$pid" "$1" || continue 2
            sleep 0.1
        done
        return 1
    done <"$1/log.pids"
}

# Cases that mostly wait run at once, beside the group's others: at_once takes a case as check does,
# runs it in the background, and at_once_end waits for them all and counts and shows what they found.
at_once_count=0
at_once() {
    local n=$at_once_count calls bin
    # Made here, so that no two cases make the same folder at once.
    tools_for
    IFS= read -r -d '' calls
    (case_folder=at-once$n check "$@" <<<"$calls") >"$root/at-once$n.out" &
    at_once_count=$((n + 1))
}
at_once_end() {
    local n found
    [ "$at_once_count" -eq 0 ] && return
    # Waited for as a whole, not by pid: bash forgets the pid of a background job that has ended once
    # one of its later children is given the same pid (the pid counter wraps often on a busy machine),
    # and then says that it is not its child.
    wait
    for ((n = 0; n < at_once_count; n++)); do
        cat "$root/at-once$n.out"
        found=$(grep -c '^FAIL:' "$root/at-once$n.out")
        cases=$((cases + 1))
        failures=$((failures + found))
    done
}

# --- fixtures ---------------------------------------------------------------------------------------
trash_one() {
    mkdir -p "$CASE_DIR/data/Trash/files" "$CASE_DIR/data/Trash/info"
    printf 'secret\n' >"$CASE_DIR/data/Trash/files/$tricky_picture"
}
# A trashed file with a second name outside the trash, beside one with no other name.
trash_linked() {
    trash_one
    printf 'keep\n' >"$CASE_DIR/outside.txt"
    ln "$CASE_DIR/outside.txt" "$CASE_DIR/data/Trash/files/linked.txt"
}
trash_is_empty() {
    [ -z "$(find "$CASE_DIR/data/Trash/files" "$CASE_DIR/data/Trash/info" -mindepth 1)" ] &&
        { [ ! -e "$CASE_DIR/outside.txt" ] || [ "$(cat "$CASE_DIR/outside.txt")" = keep ]; }
}
picture_file() {
    mkdir -p "$CASE_DIR/pics"
    printf 'png' >"$CASE_DIR/pics/$tricky_picture"
}
picture_folder() {
    mkdir -p "$CASE_DIR/$tricky_folder"
    printf 'jpg' >"$CASE_DIR/$tricky_folder/a & b.JPG"
    printf 'png' >"$CASE_DIR/$tricky_folder/c<d>.png"
    printf 'txt' >"$CASE_DIR/$tricky_folder/notes.txt"
}
empty_folder() { mkdir -p "$CASE_DIR/$tricky_folder"; }
# The one slideshow in the backgrounds folder, checked by an XML parser, and nothing half-written
# beside it.
slideshow() {
    local files=("$CASE_DIR"/data/backgrounds/trevindo-slideshow-*)
    [ "${#files[@]}" -eq 1 ] && [[ ${files[0]} == *.xml ]] && xmllint --noout "${files[0]}" && cat "${files[0]}"
}
slideshow_lists_pictures() {
    local xml
    xml=$(slideshow) || return 1
    [[ $xml == *"<file>$CASE_DIR/$tricky_folder/a &amp; b.JPG</file>"* ]] &&
        [[ $xml == *"<file>$CASE_DIR/$tricky_folder/c&lt;d&gt;.png</file>"* ]] &&
        [[ $xml == *"<to>$CASE_DIR/$tricky_folder/a &amp; b.JPG</to>"* ]] &&
        [[ $xml != *notes.txt* ]]
}
# Pictures whose names a slideshow can hold (kept), and those it cannot (left out): not UTF-8 (a stray
# byte, an overlong form, a surrogate, a code point past U+10FFFF), a control character, a line break,
# or U+FFFE.
odd_names=(ok.png é.jpg 😀.gif $'bad\xff.png' $'over\xc0\xaf.png' $'half\xed\xa0\x80.png' $'big\xf4\x90\x80\x80.png'
    $'bell\x07.png' $'two\nlines.png' $'\xef\xbf\xbe.png')
odd_pictures() {
    mkdir -p "$CASE_DIR/pics"
    local n
    for n in "${odd_names[@]}"; do printf 'x' >"$CASE_DIR/pics/$n"; done
}
slideshow_keeps_good_names() {
    local xml
    xml=$(slideshow) || return 1
    [ "$(grep -o '<file>[^<]*</file>' <<<"$xml" | sort)" = "$(printf '<file>%s</file>\n' "$CASE_DIR/pics/"{ok.png,é.jpg,😀.gif} | sort)" ]
}
# A half-written slideshow that a run ended by force left behind.
stale_slideshow() {
    picture_folder
    mkdir -p "$CASE_DIR/data/backgrounds"
    printf '<backgr' >"$CASE_DIR/data/backgrounds/trevindo-slideshow-20000101-000000.xml.new"
}
earlier_slideshow() {
    picture_folder
    mkdir -p "$CASE_DIR/data/backgrounds"
    echo '<background/>' >"$CASE_DIR/data/backgrounds/trevindo-slideshow-20000101-000000.xml"
}
only_earlier_slideshow() {
    [ "$(find "$CASE_DIR/data/backgrounds" -type f)" = "$CASE_DIR/data/backgrounds/trevindo-slideshow-20000101-000000.xml" ]
}
nothing_half_written() { [ -z "$(find "$CASE_DIR/data" -name '*.new')" ]; }
# Two slideshows set one after the other name two files, and only the last stays.
slideshow_renamed() {
    local uris kept=("$CASE_DIR"/data/backgrounds/*)
    mapfile -t uris < <(sed -n "s/^gsettings | set | $bg | picture-uri | //p" "$CASE_DIR/log")
    [ "${#uris[@]}" -eq 2 ] && [ "${uris[0]}" != "${uris[1]}" ] && [[ ${uris[1]} == *"/${kept[0]##*/}'" ]] &&
        slideshow_lists_pictures
}
folder_placed_nowhere() {
    picture_folder
    echo "gsettings | get | $bg | picture-options => 'none'" >"$CASE_DIR/answers"
}
file_placed_nowhere() {
    picture_file
    echo "gsettings | get | $bg | picture-options => 'none'" >"$CASE_DIR/answers"
}
line_break_picture() {
    mkdir -p "$CASE_DIR/pics"
    printf 'png' >"$CASE_DIR/pics/two"$'\n'lines.png
}
reader_was_off() { echo 'kaccessrc|ScreenReader|Enabled|false' >"$CASE_DIR/log.kconfig"; }
no_system_dock() { rm "$CASE_DIR/system/glib-2.0/schemas/org.gnome.shell.extensions.dash-to-dock.gschema.xml"; }
user_dock() {
    no_system_dock
    mkdir -p "$CASE_DIR/data/gnome-shell/extensions/dash-to-dock@micxgx.gmail.com/schemas"
    : >"$CASE_DIR/data/gnome-shell/extensions/dash-to-dock@micxgx.gmail.com/schemas/gschemas.compiled"
}
# GNOME Shell's settings, with Dash to Dock not enabled.
dock_not_enabled() {
    touch "$CASE_DIR/system/glib-2.0/schemas/org.gnome.shell.gschema.xml"
    printf '%s\n' "gsettings | get | org.gnome.shell | *-extensions => @as []" \
        "gsettings | get | org.gnome.shell | disable-user-extensions => false" >"$CASE_DIR/answers"
}
no_rhythmbox() { rm "$CASE_DIR/system/glib-2.0/schemas/org.gnome.rhythmbox.gschema.xml"; }
labelled() {
    printf 'x' >"$CASE_DIR/$tricky_picture"
    setfattr -n user.xdg.tags -v 'Work,Red,Project X' -- "$CASE_DIR/$tricky_picture"
}
label_is_blue() {
    [ "$(getfattr --absolute-names --only-values -n user.xdg.tags -- "$CASE_DIR/$tricky_picture")" = "Work,Project X,Blue" ]
}
# Entries whose programs are on PATH (sh, quoted or not) start; one hidden, one whose program is not
# there, and one whose command line does not end its quote do not.
autostart() {
    mkdir -p "$CASE_DIR/config/autostart"
    printf '[Desktop Entry]\nType=Application\nName=Mail Check\nExec="sh" -c \047mail\047 %%u\n' >"$CASE_DIR/config/autostart/a.desktop"
    printf '[Desktop Entry]\nType=Application\nExec=sh\n' >"$CASE_DIR/config/autostart/b-tool.desktop"
    printf '[Desktop Entry]\nName=Off\nHidden=true\n' >"$CASE_DIR/config/autostart/c.desktop"
    printf '[Desktop Entry]\nType=Application\nName=Gone\nExec=no-such-mail-tool\n' >"$CASE_DIR/config/autostart/d.desktop"
    printf '[Desktop Entry]\nType=Application\nName=Open quote\nExec=sh -c \047mail\n' >"$CASE_DIR/config/autostart/e.desktop"
}

# Expected forms shared by the groups.
tricky_uri_tail='pics/-%C3%9Cn%C3%AF%20c%C3%B4de%20%24%28touch%20pwned%29%20%27q%27%20%22d%22%20%231.png'
none="stderr: Trevindo: *: not available on this desktop"
bg=org.gnome.desktop.background
dock=org.gnome.shell.extensions.dash-to-dock
plasma='qdbus | org.kde.plasmashell | /PlasmaShell | org.kde.PlasmaShell.evaluateScript'
kconf='kwriteconfig5 | --file'
kread='kreadconfig5 | --file'
gnome_power='gdbus | call | --session | --dest | org.gnome.SettingsDaemon.Power | --object-path | /org/gnome/SettingsDaemon/Power | --method | org.freedesktop.DBus.Properties.Set | org.gnome.SettingsDaemon.Power.Screen | Brightness'

# Cases every desktop shares: sound, trash, screen saver, labels, login items, music, brightness.
common_cases() {
    local d=$1
    check "$d" 169 50 <<<'wpctl | set-volume | @DEFAULT_AUDIO_SINK@ | 50%'
    MISSING=wpctl check "$d" 169 0 <<<'pactl | set-sink-volume | @DEFAULT_SINK@ | 0%'
    MISSING="wpctl pactl" check "$d" 169 30 <<<'stderr: Trevindo: output volume: neither wpctl nor pactl is installed'
    for bad in "" -5 101 050 '$(touch pwned)'; do
        check "$d" 169 "$bad" <<<'stderr: Trevindo: output volume: not a level from 0 to 100: *'
    done
    check "$d" 170 100 <<<'wpctl | set-volume | @DEFAULT_AUDIO_SOURCE@ | 100%'
    MISSING=wpctl check "$d" 170 7 <<<'pactl | set-source-volume | @DEFAULT_SOURCE@ | 7%'
    # A tool's failure in the user's words, with no GLib prefix and no bare status.
    QUIET=wpctl check "$d" 169 50 <<<'wpctl | set-volume | @DEFAULT_AUDIO_SINK@ | 50%
stderr: Trevindo: output volume: the sound system did not answer'
    FAIL=wpctl check "$d" 226 <<<'wpctl | set-mute | @DEFAULT_AUDIO_SINK@ | 1
stderr: Trevindo: mute on: the sound system did not answer (failed on purpose)'
    WARN=gsettings check "$d" 228 "MP3 Encoder" <<<'gsettings | set | org.gnome.rhythmbox.encoding-settings:/org/gnome/rhythmbox/library/encoding/ | media-type | '\''audio/mpeg'\''
stderr: Trevindo: import encoder: the setting could not be saved (failed to commit changes to dconf: Could not connect: No such file or directory)'
    # Without its store, gsettings can also end with nothing said: the value read back tells.
    LOSE=gsettings check "$d" 228 "MP3 Encoder" <<<'gsettings | set | org.gnome.rhythmbox.encoding-settings:/org/gnome/rhythmbox/library/encoding/ | media-type | '\''audio/mpeg'\''
gsettings | get | org.gnome.rhythmbox.encoding-settings:/org/gnome/rhythmbox/library/encoding/ | media-type
stderr: Trevindo: import encoder: the setting could not be saved (the settings store did not keep it)'
    # The screen saver (on Plasma once its service answers on the bus), else the session is locked:
    # missing, failing loudly or quietly, and both failing.
    local saver='xdg-screensaver | activate' lock='loginctl | lock-session' probe=''
    [ "$d" = KDE ] && probe='qdbus | org.freedesktop.ScreenSaver | /ScreenSaver
'
    check "$d" 189 <<<"$probe$saver"
    MISSING=xdg-screensaver check "$d" 189 <<<"$lock"
    FAIL=xdg-screensaver check "$d" 189 <<<"$probe$saver
$lock"
    QUIET=xdg-screensaver check "$d" 189 <<<"$probe$saver
$lock"
    FAIL="xdg-screensaver loginctl" check "$d" 189 <<<"$probe$saver
$lock
stderr: Trevindo: screen saver: no screen saver service answered, and the session could not be locked"
    MISSING="xdg-screensaver loginctl" check "$d" 189 <<<'stderr: Trevindo: screen saver: neither xdg-screensaver nor loginctl is installed'
    SETUP=labelled CHECK=label_is_blue check "$d" 219 "$tricky_picture" 4 <<<''
    check "$d" 219 "$tricky_picture" 4 <<<'stderr: Trevindo: label: no such item: *'
    SETUP=labelled check "$d" 219 "$tricky_picture" 8 <<<'stderr: Trevindo: label: not a label index from 0 to 7: 8'
    SETUP=labelled check "$d" 220 "$tricky_picture" <<<'stdout: 2'
    SETUP=picture_file check "$d" 220 "pics/$tricky_picture" <<<'stdout: 0'
    check "$d" 221 <<<'stdout: {}'
    SETUP=autostart check "$d" 221 <<<'stdout: {Mail Check, b-tool}'
    # The player the encoder is set for first, then any other.
    local player='playerctl | -p | rhythmbox,%any'
    check "$d" 224 <<<"$player | play"
    FAIL=playerctl check "$d" 224 <<<"$player | play
stderr: Trevindo: play music: no music player answered (failed on purpose)"
    check "$d" 225 7 <<<"$player | volume | 0.07"
    check "$d" 225 50 <<<"$player | volume | 0.5"
    check "$d" 225 100 <<<"$player | volume | 1"
    check "$d" 225 0 <<<"$player | volume | 0"
    check "$d" 226 <<<'wpctl | set-mute | @DEFAULT_AUDIO_SINK@ | 1'
    MISSING=wpctl check "$d" 226 <<<'pactl | set-sink-mute | @DEFAULT_SINK@ | 1'
    check "$d" 227 <<<'wpctl | set-mute | @DEFAULT_AUDIO_SINK@ | 0'
    MISSING=wpctl check "$d" 227 <<<'pactl | set-sink-mute | @DEFAULT_SINK@ | 0'
    check "$d" 228 "MP3 Encoder" <<<'gsettings | set | org.gnome.rhythmbox.encoding-settings:/org/gnome/rhythmbox/library/encoding/ | media-type | '\''audio/mpeg'\''
gsettings | get | org.gnome.rhythmbox.encoding-settings:/org/gnome/rhythmbox/library/encoding/ | media-type'
    check "$d" 228 "AAC Encoder" <<<'gsettings | set | org.gnome.rhythmbox.encoding-settings:/org/gnome/rhythmbox/library/encoding/ | media-type | '\''audio/x-aac'\''
gsettings | get | org.gnome.rhythmbox.encoding-settings:/org/gnome/rhythmbox/library/encoding/ | media-type'
    check "$d" 228 "Lossless Encoder" <<<'gsettings | set | org.gnome.rhythmbox.encoding-settings:/org/gnome/rhythmbox/library/encoding/ | media-type | '\''audio/x-alac'\''
gsettings | get | org.gnome.rhythmbox.encoding-settings:/org/gnome/rhythmbox/library/encoding/ | media-type'
    check "$d" 228 "WAV Encoder" <<<'stderr: Trevindo: import encoder: the music player has no WAV Encoder'
    check "$d" 228 "AIFF Encoder" <<<'stderr: Trevindo: import encoder: the music player has no AIFF Encoder'
    SETUP=no_rhythmbox check "$d" 228 "MP3 Encoder" <<<'stderr: Trevindo: import encoder: Rhythmbox is not installed'
    check "$d" MBR -v 0.7 <<<'brightnessctl | -q | -c | backlight | -n1 | set | 70%'
    check "$d" MBR -v 0 <<<'brightnessctl | -q | -c | backlight | -n1 | set | 0%'
    check "$d" MBR -v 1 <<<'brightnessctl | -q | -c | backlight | -n1 | set | 100%'
    for bad in 1.5 "" -1 '$(touch pwned)' 0.5.1; do
        check "$d" MBR -v "$bad" <<<'stderr: Trevindo: brightness: not a level from 0 to 1: *'
    done
    check "$d" MBR 0.5 <<<'stderr: Trevindo: brightness: usage: MBR -v LEVEL (0 to 1)'
}

# The slideshow of a folder whose own path a slideshow cannot hold (not UTF-8, a control character, a
# line break, U+FFFE): said as such, and nothing is written or set.
odd_folder_pictures() {
    mkdir -p "$CASE_DIR/$odd_folder"
    printf 'png' >"$CASE_DIR/$odd_folder/ok.png"
}
nothing_written() { [ ! -e "$CASE_DIR/data/backgrounds" ] || [ -z "$(ls -A "$CASE_DIR/data/backgrounds")" ]; }

# Two runs at once, many times over, on a folder large enough that one run is still writing while the
# other starts: each ends with nothing said, and what is left is the one slideshow that the setting
# names, whole, with nothing half-written beside it.
slideshows_at_once() {
    local bin="$root/bin-" round w n shown
    for ((round = 1; round <= 8; round++)); do
        cases=$((cases + 1))
        w=$root/together$round
        mkdir -p "$w"/{home,config,data,cache,run,pics}
        chmod 700 "$w/run"
        for ((n = 0; n < 400; n++)); do : >"$w/pics/picture $n.png"; done
        local -a envs=(HOME="$w/home" XDG_CONFIG_HOME="$w/config" XDG_DATA_HOME="$w/data" XDG_CACHE_HOME="$w/cache"
            XDG_RUNTIME_DIR="$w/run" XDG_DATA_DIRS="$w/system" PATH="$bin" STUB_LOG="$w/log" LANG=C.UTF-8
            XDG_CURRENT_DESKTOP=GNOME)
        (cd "$w" && env -i "${envs[@]}" "$resources/Scripts/208" pics 2>"$w/err1") &
        local first=$!
        (cd "$w" && env -i "${envs[@]}" "$resources/Scripts/208" pics 2>"$w/err2") &
        wait "$first" "$!"
        local name="$group: two runs of 208 at once, round $round"
        [ -s "$w/err1" ] || [ -s "$w/err2" ] && fail "$name: said $(cat "$w/err1" "$w/err2")"
        shown=$(sed -n "s/^$bg|picture-uri|'file:\/\/\(.*\)'$/\1/p" "$w/log.settings" | tail -n 1)
        local left=("$w"/data/backgrounds/*)
        if [ "${#left[@]}" -ne 1 ] || [ "${left[0]}" != "$shown" ]; then
            fail "$name: left ${left[*]##*/}, the setting names ${shown##*/}"
        elif [ "$(grep -c '<file>' "$shown")" -ne 400 ] || ! xmllint --noout "$shown"; then
            fail "$name: the slideshow shown is not whole"
        fi
        rm -rf "$w"
    done
}

gnome_slideshow_cases() {
    local d=GNOME odd_folder
    for odd_folder in $'not UTF-8 \xff' $'bell\x07' $'two\nlines' $'\xef\xbf\xbe'; do
        SETUP=odd_folder_pictures CHECK=nothing_written check "$d" 208 "$odd_folder" <<<"stderr: Trevindo: desktop picture folder: the folder's path cannot be written in a slideshow"
    done
    slideshows_at_once
}

# Files with several names, all of them in the trash: overwritten by each name (the pair beside a file
# with one name), and so are hundreds of them, more than one search takes; every trashed name goes to
# shred exactly once.
trash_pair() {
    trash_one
    mkdir -p "$CASE_DIR/data/Trash/files/sub"
    printf 'pair\n' >"$CASE_DIR/data/Trash/files/pair a"
    ln "$CASE_DIR/data/Trash/files/pair a" "$CASE_DIR/data/Trash/files/sub/pair b"
}
trash_many_pairs() {
    local i trashed=$CASE_DIR/data/Trash/files
    mkdir -p "$trashed/sub" "$CASE_DIR/data/Trash/info"
    for ((i = 0; i < 700; i++)); do
        : >"$trashed/n$i"
        ln "$trashed/n$i" "$trashed/sub/n$i"
    done
    find "$trashed" -type f | sort >"$CASE_DIR/trashed"
}
each_trashed_name_shredded_once() {
    trash_is_empty && [ "$(sed -n 's/^shred | -f | -z | -n1 | -- | //p' "$CASE_DIR/log" | sed 's/ | /\n/g' | sort)" = "$(cat "$CASE_DIR/trashed")" ]
}
gnome_trash_cases() {
    local d=GNOME shred='shred | -f | -z | -n1 | --'
    SETUP=trash_pair CHECK=trash_is_empty check "$d" 178 <<<"$shred | */data/Trash/files/$tricky_picture
$shred | */data/Trash/files/*pair ? | */data/Trash/files/*pair ?
gio | trash | --empty"
    # 700 of them take four searches of about 200 files each.
    SETUP=trash_many_pairs CHECK=each_trashed_name_shredded_once check "$d" 178 <<<"$shred | *
$shred | *
$shred | *
$shred | *
gio | trash | --empty"
}

gnome_cases() {
    local d=GNOME
    unanswered_cases "$d"
    common_cases "$d"
    tool_words_cases "$d"
    line_break_cases "$d"
    gnome_brightness_words_cases
    check "$d" 168 <<<'gsettings | set | org.gnome.desktop.a11y.applications | screen-reader-enabled | true
gsettings | get | org.gnome.desktop.a11y.applications | screen-reader-enabled'
    check "$d" 190 <<<'gsettings | set | org.gnome.desktop.a11y.applications | screen-reader-enabled | false
gsettings | get | org.gnome.desktop.a11y.applications | screen-reader-enabled'
    FAIL=gsettings check "$d" 168 <<<'gsettings | set | org.gnome.desktop.a11y.applications | screen-reader-enabled | true
stderr: Trevindo: screen reader on: the setting could not be saved (failed on purpose)'
    check "$d" 171 0 <<<'gsettings | set | org.gnome.desktop.sound | event-sounds | false
gsettings | get | org.gnome.desktop.sound | event-sounds'
    check "$d" 171 40 <<<'gsettings | set | org.gnome.desktop.sound | event-sounds | true
gsettings | get | org.gnome.desktop.sound | event-sounds'
    check "$d" 174 <<<'gsettings | set | org.gtk.gtk4.Settings.FileChooser | show-hidden | true
gsettings | get | org.gtk.gtk4.Settings.FileChooser | show-hidden
gsettings | set | org.gtk.Settings.FileChooser | show-hidden | true
gsettings | get | org.gtk.Settings.FileChooser | show-hidden'
    check "$d" 175 <<<'gsettings | set | org.gtk.gtk4.Settings.FileChooser | show-hidden | false
gsettings | get | org.gtk.gtk4.Settings.FileChooser | show-hidden
gsettings | set | org.gtk.Settings.FileChooser | show-hidden | false
gsettings | get | org.gtk.Settings.FileChooser | show-hidden'
    # Two failing calls still give one line.
    FAIL=gsettings check "$d" 175 <<<'gsettings | set | org.gtk.gtk4.Settings.FileChooser | show-hidden | false
gsettings | set | org.gtk.Settings.FileChooser | show-hidden | false
stderr: Trevindo: hide hidden files: the setting could not be saved (failed on purpose)'
    check "$d" 176 <<<"gsettings | set | org.gnome.desktop.wm.preferences | action-double-click-titlebar | 'minimize'
gsettings | get | org.gnome.desktop.wm.preferences | action-double-click-titlebar"
    check "$d" 177 <<<"gsettings | set | org.gnome.desktop.wm.preferences | action-double-click-titlebar | 'toggle-maximize'
gsettings | get | org.gnome.desktop.wm.preferences | action-double-click-titlebar"
    for desk in ubuntu:GNOME GNOME-Flashback:GNOME -gnome; do
        check "$desk" 176 <<<"gsettings | set | org.gnome.desktop.wm.preferences | action-double-click-titlebar | 'minimize'
gsettings | get | org.gnome.desktop.wm.preferences | action-double-click-titlebar"
    done
    SETUP=trash_linked CHECK=trash_is_empty check "$d" 178 <<<"shred | -f | -z | -n1 | -- | */data/Trash/files/$tricky_picture
gio | trash | --empty"
    FAIL=shred SETUP=trash_one CHECK=trash_is_empty check "$d" 178 <<<"shred | -f | -z | -n1 | -- | */data/Trash/files/$tricky_picture
gio | trash | --empty
stderr: Trevindo: empty trash securely: a file in the trash could not be overwritten"
    check "$d" 178 <<<'gio | trash | --empty'
    check "$d" 179 <<<'gio | trash | --empty'
    MISSING=gio check "$d" 179 <<<'trash-empty'
    # Without a tool the home trash is still emptied, by hand.
    SETUP=trash_one CHECK=trash_is_empty MISSING="gio trash-empty" check "$d" 179 <<<''
    check "$d" 180 <<<"$none"
    check "$d" 181 <<<"$none"
    check "$d" 182 <<<'setsid | -f | gnome-software | --mode=updates'
    MISSING=gnome-software check "$d" 182 <<<'stderr: Trevindo: software update: gnome-software is not installed'
    check "$d" 183 <<<"gsettings | set | $dock | dock-fixed | false
gsettings | get | $dock | dock-fixed
gsettings | set | $dock | autohide | true
gsettings | get | $dock | autohide
gsettings | set | $dock | intellihide | false
gsettings | get | $dock | intellihide"
    check "$d" 184 <<<"gsettings | set | $dock | dock-fixed | true
gsettings | get | $dock | dock-fixed"
    SETUP=user_dock check "$d" 184 <<<"gsettings | --schemadir | */data/gnome-shell/extensions/dash-to-dock@micxgx.gmail.com/schemas | set | $dock | dock-fixed | true
gsettings | --schemadir | */data/gnome-shell/extensions/dash-to-dock@micxgx.gmail.com/schemas | get | $dock | dock-fixed"
    SETUP=no_system_dock check "$d" 183 <<<'stderr: Trevindo: dock auto-hide on: the Dash to Dock extension is not installed'
    # The setting is written, and the extension that would show it is asked about.
    SETUP=dock_not_enabled check "$d" 211 <<<"gsettings | set | $dock | dock-position | 'BOTTOM'
gsettings | get | $dock | dock-position
gsettings | get | org.gnome.shell | enabled-extensions
gsettings | get | org.gnome.shell | disabled-extensions
gsettings | get | org.gnome.shell | disable-user-extensions
stderr: Trevindo: dock position bottom: the Dash to Dock extension is not enabled: the setting is saved and takes effect when it is"
    check "$d" 185 <<<"$none"
    check "$d" 186 <<<"$none"
    check "$d" 209 0.5 <<<"$none"
    check "$d" 187 <<<"$none"
    check "$d" 188 <<<"$none"
    check "$d" 191 <<<'gsettings | set | org.gnome.desktop.a11y.applications | screen-magnifier-enabled | true
gsettings | get | org.gnome.desktop.a11y.applications | screen-magnifier-enabled'
    check "$d" 192 <<<'gsettings | set | org.gnome.desktop.a11y.applications | screen-magnifier-enabled | false
gsettings | get | org.gnome.desktop.a11y.applications | screen-magnifier-enabled'
    for n in 197 198 201 202; do check "$d" $n <<<"$none"; done
    check "$d" 199 <<<"gsettings | set | org.gnome.desktop.interface | clock-format | '24h'
gsettings | get | org.gnome.desktop.interface | clock-format"
    check "$d" 200 <<<"gsettings | set | org.gnome.desktop.interface | clock-format | '12h'
gsettings | get | org.gnome.desktop.interface | clock-format"
    check "$d" 203 <<<'gsettings | set | org.gnome.desktop.interface | clock-show-weekday | true
gsettings | get | org.gnome.desktop.interface | clock-show-weekday'
    check "$d" 204 <<<'gsettings | set | org.gnome.desktop.interface | clock-show-weekday | false
gsettings | get | org.gnome.desktop.interface | clock-show-weekday'
    check "$d" 205 <<<'gsettings | set | org.gnome.desktop.interface | clock-show-seconds | true
gsettings | get | org.gnome.desktop.interface | clock-show-seconds'
    check "$d" 206 <<<'gsettings | set | org.gnome.desktop.interface | clock-show-seconds | false
gsettings | get | org.gnome.desktop.interface | clock-show-seconds'
    local picture="gsettings | set | $bg | picture-uri | 'file://*/$tricky_uri_tail'
gsettings | get | $bg | picture-uri
gsettings | set | $bg | picture-uri-dark | 'file://*/$tricky_uri_tail'
gsettings | get | $bg | picture-uri-dark
gsettings | get | $bg | picture-options"
    local slides="gsettings | set | $bg | picture-uri | 'file://*/data/backgrounds/trevindo-slideshow-*.xml'
gsettings | get | $bg | picture-uri
gsettings | set | $bg | picture-uri-dark | 'file://*/data/backgrounds/trevindo-slideshow-*.xml'
gsettings | get | $bg | picture-uri-dark
gsettings | get | $bg | picture-options"
    local zoom="gsettings | set | $bg | picture-options | 'zoom'
gsettings | get | $bg | picture-options"
    SETUP=picture_file check "$d" 207 "pics/$tricky_picture" <<<"$picture"
    # Placed nowhere, no picture would show.
    SETUP=file_placed_nowhere check "$d" 207 "pics/$tricky_picture" <<<"$picture
$zoom"
    check "$d" 207 /no/such.png <<<'stderr: Trevindo: desktop picture: no such picture: /no/such.png'
    SETUP=picture_folder CHECK=slideshow_lists_pictures check "$d" 208 "$tricky_folder" <<<"$slides"
    SETUP=folder_placed_nowhere CHECK=slideshow_lists_pictures check "$d" 208 "$tricky_folder" <<<"$slides
$zoom"
    # Twice at the same moment: a new name each time, which GNOME takes as a new picture.
    REPEAT=2 SETUP=picture_folder CHECK=slideshow_renamed check "$d" 208 "$tricky_folder" <<<"$slides
$slides"
    # One that a run ended by force left half-written goes.
    SETUP=stale_slideshow CHECK=slideshow_lists_pictures check "$d" 208 "$tricky_folder" <<<"$slides"
    SETUP=odd_pictures CHECK=slideshow_keeps_good_names check "$d" 208 pics <<<"$slides
stderr: Trevindo: desktop picture folder: some pictures were left out: their names cannot be written in a slideshow"
    SETUP=empty_folder CHECK=nothing_half_written check "$d" 208 "$tricky_folder" <<<'stderr: Trevindo: desktop picture folder: no pictures in *'
    # The setting not saved: the slideshow it would name goes, the one it still names stays.
    SETUP=earlier_slideshow CHECK=only_earlier_slideshow FAIL=gsettings check "$d" 208 "$tricky_folder" <<<"gsettings | set | $bg | picture-uri | 'file://*/data/backgrounds/trevindo-slideshow-*.xml'
stderr: Trevindo: desktop picture folder: the setting could not be saved (failed on purpose)"
    check "$d" 210 <<<"gsettings | set | $dock | dock-position | 'LEFT'
gsettings | get | $dock | dock-position"
    check "$d" 211 <<<"gsettings | set | $dock | dock-position | 'BOTTOM'
gsettings | get | $dock | dock-position"
    check "$d" 212 <<<"gsettings | set | $dock | dock-position | 'RIGHT'
gsettings | get | $dock | dock-position"
    check "$d" 222 <<<'setsid | -f | gnome-tweaks'
    MISSING=gnome-tweaks check "$d" 222 <<<'setsid | -f | xdg-open | */config/autostart'
    FAIL=brightnessctl check "$d" MBR -v 0.5 <<<"brightnessctl | -q | -c | backlight | -n1 | set | 50%
$gnome_power | <int32 50>"
    MISSING=brightnessctl check "$d" MBR -v 0.3 <<<"$gnome_power | <int32 30>"
    gnome_slideshow_cases
    gnome_trash_cases
}

# What a tool says on stderr, and its status, as the action's one line tells it: a GLib warning or
# critical message fails a tool that ended with 0, with or without a domain; the bracket holds the
# tool's own error, not a toolkit's notice before it, and D-Bus errors by their message, not their
# name. The tool's stand-in says the words (printf %b) and ends with the status; the bracket "-" means
# the tool succeeded and there is no line, an empty one a line without a bracket.
tool_words_cases() {
    local desk=$1 row_desk tool status words bracket calls said
    local -a args
    while IFS='|' read -r row_desk tool status words bracket; do
        [ "$row_desk" = "$desk" ] || continue
        args=()
        case $tool in
        gsettings)
            args=("MP3 Encoder")
            set -- 228 "import encoder: the setting could not be saved" \
                "gsettings | set | org.gnome.rhythmbox.encoding-settings:/org/gnome/rhythmbox/library/encoding/ | media-type | 'audio/mpeg'" \
                "gsettings | get | org.gnome.rhythmbox.encoding-settings:/org/gnome/rhythmbox/library/encoding/ | media-type"
            ;;
        kwriteconfig5)
            set -- 180 "trash warning off: the setting could not be saved" \
                "$kconf | kiorc | --group | Confirmations | --key | ConfirmEmptyTrash | -- | false" \
                "$kread | kiorc | --group | Confirmations | --key | ConfirmEmptyTrash"
            ;;
        qdbus) set -- 183 "dock auto-hide on: the desktop did not answer" "$plasma | *p.hiding = 'autohide';*" "" ;;
        gio) set -- 179 "empty trash: the trash could not be emptied" 'gio | trash | --empty' "" ;;
        esac
        calls=$3
        if [ "$bracket" = - ]; then
            [ -z "$4" ] || calls+=$'\n'$4
        else
            calls+=$'\n'"stderr: Trevindo: $2${bracket:+ ($bracket)}"
        fi
        said=$(printf '%b_' "$words")
        SAYS=$tool STATUS=$status SAID=${said%_} check "$desk" "$1" "${args[@]}" <<<"$calls"
    done <<'EOF'
GNOME|gsettings|0|\n** (gsettings:4242): WARNING **: 20:52:30.944: failed to commit changes to dconf: Could not connect: No such file or directory\n|failed to commit changes to dconf: Could not connect: No such file or directory
GNOME|gsettings|0|** (gsettings:4242): CRITICAL **: 20:52:30.944: g_settings_set_value: key out of range\n|g_settings_set_value: key out of range
GNOME|gsettings|0|(gsettings:4242): GLib-GIO-CRITICAL **: 20:52:30.944: g_dbus_proxy_new_sync: assertion 'G_IS_DBUS_CONNECTION (connection)' failed\n|g_dbus_proxy_new_sync: assertion 'G_IS_DBUS_CONNECTION (connection)' failed
GNOME|gsettings|0|\n(process:4242): dconf-WARNING **: 20:52:30.944: failed to commit changes to dconf: GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown: The name ca.desrt.dconf was not provided by any .service files\n|failed to commit changes to dconf: The name ca.desrt.dconf was not provided by any .service files
GNOME|gsettings|0|** Message: 20:52:30.944: using the memory backend\n|-
GNOME|gsettings|1|No such key “media-type”\n|No such key “media-type”
GNOME|gio|1|gio: Error: GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown: The name org.gtk.vfs.Daemon was not provided by any .service files\n|The name org.gtk.vfs.Daemon was not provided by any .service files
GNOME|gio|0|(gio:4242): GLib-GIO-WARNING **: 20:52:30.944: Trash not supported\n|Trash not supported
KDE|kwriteconfig5|0|qt.qpa.xcb: could not connect to display\nQStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-me'\n|-
KDE|kwriteconfig5|1|QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-me'\nqt.qpa.plugin: Could not load the Qt platform plugin "xcb" in "" even though it was found.\nThis application failed to start because no Qt platform plugin could be initialized.\n|This application failed to start because no Qt platform plugin could be initialized.
KDE|kwriteconfig5|1|QStandardPaths: wrong permissions on runtime directory /run/user/1000, 0755 instead of 0700\n|
KDE|qdbus|1|Could not connect to D-Bus server: org.freedesktop.DBus.Error.NoServer: Failed to connect to socket /run/user/1000/bus: No such file or directory\n|Could not connect to D-Bus server: Failed to connect to socket /run/user/1000/bus: No such file or directory
KDE|qdbus|2|Service 'org.kde.plasmashell' does not exist.\n|Service 'org.kde.plasmashell' does not exist.
EOF
}

# A settings tool that does not answer (a store that holds it, a bus that never replies) is ended at the
# limit that lib.sh gives each of its calls, with whatever it started, and the action's one line says
# so. A tool that did not answer is not asked again, so that the action as a whole ends within about
# that one limit (plus the second that a tool deaf to SIGTERM gets before SIGKILL). These cases run at
# once, beside the group's others.
unanswered_cases() {
    local limit
    limit=$(sed -n 's/^settings_limit=\([0-9][0-9]*\)$/\1/p' "$resources/Scripts/lib.sh")
    [ -n "$limit" ] || fail "lib.sh gives no settings_limit"
    # The one call that hangs takes the limit (a second more when the tool ignores SIGTERM), and the call
    # log shows that the tool is not asked again. What the time has to catch is a limit missing, or one
    # that does not end the tool: the script then waits as long as the hung tool (ten minutes) and is
    # ended by the guard. The program ends a whole action at 30 seconds: a script done by then has
    # kept its word, however long a starved machine held it up on the way.
    local WITHIN=30
    local unsaved="the setting could not be saved (the settings store did not answer within $limit seconds)"
    local silent="the desktop did not answer (not within $limit seconds)"
    local rhythmbox="gsettings | set | org.gnome.rhythmbox.encoding-settings:/org/gnome/rhythmbox/library/encoding/ | media-type | 'audio/mpeg'"
    case $1 in
    GNOME)
        local reader='gsettings | set | org.gnome.desktop.a11y.applications | screen-reader-enabled | true'
        HANG='gsettings | set | *' at_once GNOME 168 <<<"$reader
stderr: Trevindo: screen reader on: $unsaved"
        # The value read back.
        HANG='gsettings | get | *' at_once GNOME 168 <<<"$reader
gsettings | get | org.gnome.desktop.a11y.applications | screen-reader-enabled
stderr: Trevindo: screen reader on: $unsaved"
        # Two more settings would follow the first; deaf to SIGTERM, the tool gets SIGKILL.
        DEAF=1 HANG='gsettings | set | *' at_once GNOME 183 <<<"gsettings | set | $dock | dock-fixed | false
stderr: Trevindo: dock auto-hide on: $unsaved"
        # GNOME Shell's settings, read once the dock's is saved.
        SETUP=dock_not_enabled HANG='gsettings | get | org.gnome.shell | enabled-extensions' at_once GNOME 211 <<<"gsettings | set | $dock | dock-position | 'BOTTOM'
gsettings | get | $dock | dock-position
gsettings | get | org.gnome.shell | enabled-extensions
stderr: Trevindo: dock position bottom: the setting is saved, but whether the Dash to Dock extension is enabled could not be read (the settings store did not answer within $limit seconds)"
        # The picture's placement, read once the picture is set: the slideshow it names stays.
        SETUP=picture_folder CHECK=slideshow_lists_pictures HANG="gsettings | get | $bg | picture-options" \
            at_once GNOME 208 "$tricky_folder" <<<"gsettings | set | $bg | picture-uri | 'file://*/data/backgrounds/trevindo-slideshow-*.xml'
gsettings | get | $bg | picture-uri
gsettings | set | $bg | picture-uri-dark | 'file://*/data/backgrounds/trevindo-slideshow-*.xml'
gsettings | get | $bg | picture-uri-dark
gsettings | get | $bg | picture-options
stderr: Trevindo: desktop picture folder: $unsaved"
        # The desktop's brightness service, asked where brightnessctl cannot help.
        FAIL=brightnessctl HANG='gdbus | *' at_once GNOME MBR -v 0.5 <<<"brightnessctl | -q | -c | backlight | -n1 | set | 50%
$gnome_power | <int32 50>
stderr: Trevindo: brightness: $silent"
        ;;
    KDE)
        local reader="$kconf | kaccessrc | --group | ScreenReader | --key | Enabled | -- | true"
        # The screen reader is not started.
        HANG='kwriteconfig5 | *' at_once KDE 168 <<<"$reader
stderr: Trevindo: screen reader on: $unsaved"
        HANG='kreadconfig5 | *' at_once KDE 168 <<<"$reader
$kread | kaccessrc | --group | ScreenReader | --key | Enabled
stderr: Trevindo: screen reader on: $unsaved"
        # Of two settings, the second is not tried once the tool did not answer the first.
        HANG='kwriteconfig5 | *' at_once KDE 174 <<<"$kconf | kdeglobals | --group | KFileDialog Settings | --key | Show hidden files | -- | true
stderr: Trevindo: show hidden files: $unsaved"
        MISSING="kwriteconfig5 kreadconfig5" HANG='kwriteconfig6 | *' at_once KDE 180 <<<"kwriteconfig6 | --file | kiorc | --group | Confirmations | --key | ConfirmEmptyTrash | -- | false
stderr: Trevindo: trash warning off: $unsaved"
        MISSING="kwriteconfig5 kreadconfig5" HANG='kreadconfig6 | *' at_once KDE 181 <<<"kwriteconfig6 | --file | kiorc | --group | Confirmations | --key | ConfirmEmptyTrash | -- | true
kreadconfig6 | --file | kiorc | --group | Confirmations | --key | ConfirmEmptyTrash
stderr: Trevindo: trash warning on: $unsaved"
        DEAF=1 HANG='qdbus | *' at_once KDE 183 <<<"$plasma | *p.hiding = 'autohide';*
stderr: Trevindo: dock auto-hide on: $silent"
        MISSING=qdbus HANG='qdbus-qt5 | *' at_once KDE 176 <<<"$kconf | kwinrc | --group | Windows | --key | TitlebarDoubleClickCommand | -- | Minimize
$kread | kwinrc | --group | Windows | --key | TitlebarDoubleClickCommand
qdbus-qt5 | org.kde.KWin | /KWin | reconfigure
stderr: Trevindo: double-click minimises on: $silent"
        MISSING="qdbus qdbus-qt5" HANG='qdbus6 | *' at_once KDE 191 <<<"$kconf | kwinrc | --group | Plugins | --key | zoomEnabled | -- | true
$kread | kwinrc | --group | Plugins | --key | zoomEnabled
qdbus6 | org.kde.KWin | /Effects | org.kde.kwin.Effects.loadEffect | zoom
stderr: Trevindo: zoom on: $silent"
        # A screen saver service that does not answer is none: the session is locked instead.
        HANG='qdbus | org.freedesktop.ScreenSaver | *' at_once KDE 189 <<<'qdbus | org.freedesktop.ScreenSaver | /ScreenSaver
loginctl | lock-session'
        FAIL=brightnessctl HANG='qdbus | *.brightnessMax' at_once KDE MBR -v 0.5 <<<"brightnessctl | -q | -c | backlight | -n1 | set | 50%
qdbus | org.kde.Solid.PowerManagement | /org/kde/Solid/PowerManagement/Actions/BrightnessControl | org.kde.Solid.PowerManagement.Actions.BrightnessControl.brightnessMax
stderr: Trevindo: brightness: $silent"
        FAIL=brightnessctl HANG='qdbus | *.setBrightness | *' at_once KDE MBR -v 0.5 <<<"brightnessctl | -q | -c | backlight | -n1 | set | 50%
qdbus | org.kde.Solid.PowerManagement | /org/kde/Solid/PowerManagement/Actions/BrightnessControl | org.kde.Solid.PowerManagement.Actions.BrightnessControl.brightnessMax
qdbus | org.kde.Solid.PowerManagement | /org/kde/Solid/PowerManagement/Actions/BrightnessControl | org.kde.Solid.PowerManagement.Actions.BrightnessControl.setBrightness | 500
stderr: Trevindo: brightness: $silent"
        ;;
    *)
        HANG='gsettings | set | *' at_once "$1" 228 "MP3 Encoder" <<<"$rhythmbox
stderr: Trevindo: import encoder: $unsaved"
        ;;
    esac
}

# A name holding a line break stays on the action's one line, written as "\n": in the action's own
# words and in a tool's.
line_break_cases() {
    local desk=$1
    check "$desk" 207 $'pics/no\nsuch.png' <<<'stderr: Trevindo: desktop picture: no such picture: pics/no\\nsuch.png'
    check "$desk" 219 $'no\nsuch item' 2 <<<'stderr: Trevindo: label: no such item: no\\nsuch item'
    case $desk in
    GNOME) check "$desk" 208 $'no\nsuch folder' <<<'stderr: Trevindo: desktop picture folder: no such folder: no\\nsuch folder' ;;
    KDE)
        SETUP=line_break_picture SAYS=plasma-apply-wallpaperimage STATUS=1 SAID=$'plasma-apply-wallpaperimage: @CASE@/pics/two\nlines.png is not a picture\n' \
            check "$desk" 207 $'pics/two\nlines.png' <<<'plasma-apply-wallpaperimage | -- | */pics/two
lines.png
stderr: Trevindo: desktop picture: the desktop picture could not be set (*/pics/two\\nlines.png is not a picture)'
        ;;
    esac
}

# On GNOME, a display that brightnessctl cannot reach and the desktop's service does not answer for is
# told in brightnessctl's words, which say what is missing, rather than the bus's.
gnome_brightness_words_cases() {
    local d=GNOME
    FAIL=brightnessctl SAYS=gdbus STATUS=1 SAID='Error: GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown: The name org.gnome.SettingsDaemon.Power was not provided by any .service files
' check "$d" MBR -v 0.5 <<<"brightnessctl | -q | -c | backlight | -n1 | set | 50%
$gnome_power | <int32 50>
stderr: Trevindo: brightness: brightnessctl: failed on purpose"
    MISSING="brightnessctl gdbus" check "$d" MBR -v 0.5 <<<'stderr: Trevindo: brightness: brightnessctl is not installed'
}

# A KDE setting that the tool ends well on but its file does not keep (a folder where the file should
# be) is said, once, and what would follow the setting does not happen.
kde_lost_setting_cases() {
    local d=KDE lost='the setting could not be saved (the settings store did not keep it)'
    local reader="$kconf | kaccessrc | --group | ScreenReader | --key | Enabled | -- | true
$kread | kaccessrc | --group | ScreenReader | --key | Enabled"
    LOSE=kwriteconfig5 check "$d" 168 <<<"$reader
stderr: Trevindo: screen reader on: $lost"
    # The file still holds the value of before.
    LOSE=kwriteconfig5 SETUP=reader_was_off check "$d" 168 <<<"$reader
stderr: Trevindo: screen reader on: $lost"
    LOSE=kwriteconfig5 check "$d" 190 <<<"$kconf | kaccessrc | --group | ScreenReader | --key | Enabled | -- | false
$kread | kaccessrc | --group | ScreenReader | --key | Enabled
stderr: Trevindo: screen reader off: $lost"
    LOSE=kwriteconfig5 check "$d" 174 <<<"$kconf | kdeglobals | --group | KFileDialog Settings | --key | Show hidden files | -- | true
$kread | kdeglobals | --group | KFileDialog Settings | --key | Show hidden files
$kconf | */data/dolphin/view_properties/global/.directory | --group | Settings | --key | HiddenFilesShown | -- | true
$kread | */data/dolphin/view_properties/global/.directory | --group | Settings | --key | HiddenFilesShown
stderr: Trevindo: show hidden files: $lost"
    LOSE=kwriteconfig5 check "$d" 176 <<<"$kconf | kwinrc | --group | Windows | --key | TitlebarDoubleClickCommand | -- | Minimize
$kread | kwinrc | --group | Windows | --key | TitlebarDoubleClickCommand
stderr: Trevindo: double-click minimises on: $lost"
    LOSE=kwriteconfig5 check "$d" 191 <<<"$kconf | kwinrc | --group | Plugins | --key | zoomEnabled | -- | true
$kread | kwinrc | --group | Plugins | --key | zoomEnabled
stderr: Trevindo: zoom on: $lost"
    LOSE=kwriteconfig5 check "$d" 181 <<<"$kconf | kiorc | --group | Confirmations | --key | ConfirmEmptyTrash | -- | true
$kread | kiorc | --group | Confirmations | --key | ConfirmEmptyTrash
stderr: Trevindo: trash warning on: $lost"
}

kde_cases() {
    local d=KDE
    unanswered_cases "$d"
    common_cases "$d"
    kde_lost_setting_cases
    tool_words_cases "$d"
    line_break_cases "$d"
    # The screen reader starts once its setting is saved, and off ends the one that runs.
    check "$d" 168 <<<"$kconf | kaccessrc | --group | ScreenReader | --key | Enabled | -- | true
$kread | kaccessrc | --group | ScreenReader | --key | Enabled
setsid | -f | orca | --replace"
    FAIL=kwriteconfig5 check "$d" 168 <<<"$kconf | kaccessrc | --group | ScreenReader | --key | Enabled | -- | true
stderr: Trevindo: screen reader on: the setting could not be saved (failed on purpose)"
    # A toolkit's notice from a tool that succeeded is no failure.
    NOISE=kwriteconfig5 check "$d" 168 <<<"$kconf | kaccessrc | --group | ScreenReader | --key | Enabled | -- | true
$kread | kaccessrc | --group | ScreenReader | --key | Enabled
setsid | -f | orca | --replace"
    local stop='pkill | -TERM | -u | [0-9]* | -x | orca'
    check "$d" 190 <<<"$kconf | kaccessrc | --group | ScreenReader | --key | Enabled | -- | false
$kread | kaccessrc | --group | ScreenReader | --key | Enabled
$stop"
    # pkill fails with 1 when none was running: nothing to say then.
    FAIL=pkill check "$d" 190 <<<"$kconf | kaccessrc | --group | ScreenReader | --key | Enabled | -- | false
$kread | kaccessrc | --group | ScreenReader | --key | Enabled
$stop"
    QUIET=pkill check "$d" 190 <<<"$kconf | kaccessrc | --group | ScreenReader | --key | Enabled | -- | false
$kread | kaccessrc | --group | ScreenReader | --key | Enabled
$stop
stderr: Trevindo: screen reader off: the running screen reader could not be stopped"
    FAIL=kwriteconfig5 check "$d" 190 <<<"$kconf | kaccessrc | --group | ScreenReader | --key | Enabled | -- | false
stderr: Trevindo: screen reader off: the setting could not be saved (failed on purpose)"
    check "$d" 171 50 <<<"$none"
    check "$d" 174 <<<"$kconf | kdeglobals | --group | KFileDialog Settings | --key | Show hidden files | -- | true
$kread | kdeglobals | --group | KFileDialog Settings | --key | Show hidden files
$kconf | */data/dolphin/view_properties/global/.directory | --group | Settings | --key | HiddenFilesShown | -- | true
$kread | */data/dolphin/view_properties/global/.directory | --group | Settings | --key | HiddenFilesShown"
    check "$d" 175 <<<"$kconf | kdeglobals | --group | KFileDialog Settings | --key | Show hidden files | -- | false
$kread | kdeglobals | --group | KFileDialog Settings | --key | Show hidden files
$kconf | */data/dolphin/view_properties/global/.directory | --group | Settings | --key | HiddenFilesShown | -- | false
$kread | */data/dolphin/view_properties/global/.directory | --group | Settings | --key | HiddenFilesShown"
    check "$d" 176 <<<"$kconf | kwinrc | --group | Windows | --key | TitlebarDoubleClickCommand | -- | Minimize
$kread | kwinrc | --group | Windows | --key | TitlebarDoubleClickCommand
qdbus | org.kde.KWin | /KWin | reconfigure"
    check "$d" 177 <<<"$kconf | kwinrc | --group | Windows | --key | TitlebarDoubleClickCommand | -- | Maximize
$kread | kwinrc | --group | Windows | --key | TitlebarDoubleClickCommand
qdbus | org.kde.KWin | /KWin | reconfigure"
    check -kde 177 <<<"$kconf | kwinrc | --group | Windows | --key | TitlebarDoubleClickCommand | -- | Maximize
$kread | kwinrc | --group | Windows | --key | TitlebarDoubleClickCommand
qdbus | org.kde.KWin | /KWin | reconfigure"
    SETUP=trash_linked CHECK=trash_is_empty check "$d" 178 <<<"shred | -f | -z | -n1 | -- | */data/Trash/files/$tricky_picture
ktrash5 | --empty"
    check "$d" 179 <<<'ktrash5 | --empty'
    MISSING=ktrash5 check "$d" 179 <<<'trash-empty'
    MISSING="ktrash5 trash-empty" check "$d" 179 <<<'gio | trash | --empty'
    check "$d" 180 <<<"$kconf | kiorc | --group | Confirmations | --key | ConfirmEmptyTrash | -- | false
$kread | kiorc | --group | Confirmations | --key | ConfirmEmptyTrash"
    check "$d" 181 <<<"$kconf | kiorc | --group | Confirmations | --key | ConfirmEmptyTrash | -- | true
$kread | kiorc | --group | Confirmations | --key | ConfirmEmptyTrash"
    check "$d" 182 <<<'setsid | -f | plasma-discover | --mode | Update'
    check "$d" 183 <<<"$plasma | panels()*taskmanager|icontasks*p.hiding = 'autohide';*"
    check "$d" 184 <<<"$plasma | panels()*taskmanager|icontasks*p.hiding = 'none';*"
    check "$d" 185 <<<"$none"
    check "$d" 186 <<<"$none"
    check "$d" 209 1 <<<"$none"
    check "$d" 187 <<<"$kconf | klaunchrc | --group | FeedbackStyle | --key | TaskbarButton | -- | true
$kread | klaunchrc | --group | FeedbackStyle | --key | TaskbarButton"
    check "$d" 188 <<<"$kconf | klaunchrc | --group | FeedbackStyle | --key | TaskbarButton | -- | false
$kread | klaunchrc | --group | FeedbackStyle | --key | TaskbarButton"
    check "$d" 191 <<<"$kconf | kwinrc | --group | Plugins | --key | zoomEnabled | -- | true
$kread | kwinrc | --group | Plugins | --key | zoomEnabled
qdbus | org.kde.KWin | /Effects | org.kde.kwin.Effects.loadEffect | zoom"
    check "$d" 192 <<<"$kconf | kwinrc | --group | Plugins | --key | zoomEnabled | -- | false
$kread | kwinrc | --group | Plugins | --key | zoomEnabled
qdbus | org.kde.KWin | /Effects | org.kde.kwin.Effects.unloadEffect | zoom"
    for n in 197 198 201 202; do check "$d" $n <<<"$none"; done
    check "$d" 199 <<<"$plasma | *org.kde.plasma.digitalclock*writeConfig('use24hFormat', 2)*"
    check "$d" 200 <<<"$plasma | *org.kde.plasma.digitalclock*writeConfig('use24hFormat', 0)*"
    check "$d" 203 <<<"$plasma | *org.kde.plasma.digitalclock*writeConfig('dateFormat', 'longDate')*"
    check "$d" 204 <<<"$plasma | *org.kde.plasma.digitalclock*writeConfig('dateFormat', 'shortDate')*"
    check "$d" 205 <<<"$plasma | *org.kde.plasma.digitalclock*writeConfig('showSeconds', true)*"
    check "$d" 206 <<<"$plasma | *org.kde.plasma.digitalclock*writeConfig('showSeconds', false)*"
    SETUP=picture_file check "$d" 207 "pics/$tricky_picture" <<<"plasma-apply-wallpaperimage | -- | */pics/$tricky_picture"
    # The folder reaches Plasma's script encoded: no quote of the name can end the script's literal.
    SETUP=picture_folder check "$d" 208 "$tricky_folder" <<<"$plasma | var folder = decodeURIComponent('/*/pics%20dir%20%27%24%28touch%20pwned%29%27%20%C3%A9'); desktops()*org.kde.slideshow*"
    check "$d" 210 <<<"$plasma | panels()*taskmanager|icontasks*p.location = 'left';*"
    check "$d" 211 <<<"$plasma | panels()*taskmanager|icontasks*p.location = 'bottom';*"
    check "$d" 212 <<<"$plasma | panels()*taskmanager|icontasks*p.location = 'right';*"
    check "$d" 222 <<<'setsid | -f | systemsettings | kcm_autostart'
    MISSING=systemsettings check "$d" 222 <<<'setsid | -f | xdg-open | */config/autostart'
    FAIL=brightnessctl check "$d" MBR -v 0.5 <<<"brightnessctl | -q | -c | backlight | -n1 | set | 50%
qdbus | org.kde.Solid.PowerManagement | /org/kde/Solid/PowerManagement/Actions/BrightnessControl | org.kde.Solid.PowerManagement.Actions.BrightnessControl.brightnessMax
qdbus | org.kde.Solid.PowerManagement | /org/kde/Solid/PowerManagement/Actions/BrightnessControl | org.kde.Solid.PowerManagement.Actions.BrightnessControl.setBrightness | 500"
}

other_cases() {
    local d=XFCE
    unanswered_cases "$d"
    common_cases "$d"
    local n
    for n in 168 171 174 175 176 177 180 181 182 183 184 185 186 187 188 190 191 192 197 198 199 200 \
        201 202 203 204 205 206 209 210 211 212; do
        check "$d" $n <<<"$none"
    done
    check "" 176 <<<"$none"
    SETUP=picture_file check "$d" 207 "pics/$tricky_picture" <<<"$none"
    SETUP=picture_folder check "$d" 208 "$tricky_folder" <<<"$none"
    SETUP=trash_linked CHECK=trash_is_empty check "$d" 178 <<<"shred | -f | -z | -n1 | -- | */data/Trash/files/$tricky_picture
gio | trash | --empty"
    check "$d" 179 <<<'gio | trash | --empty'
    check "$d" 222 <<<'setsid | -f | xdg-open | */config/autostart'
    FAIL=brightnessctl check "$d" MBR -v 0.5 <<<'brightnessctl | -q | -c | backlight | -n1 | set | 50%
stderr: Trevindo: brightness: brightnessctl: failed on purpose'
    MISSING=brightnessctl check "$d" MBR -v 0.5 <<<'stderr: Trevindo: brightness: brightnessctl is not installed'
}

# The bundle carries an executable script for every action but 223 (the program raises its own
# window there), and no other.
expected=" $(seq -s ' ' 168 171) $(seq -s ' ' 174 192) $(seq -s ' ' 197 212) 219 220 221 222 $(seq -s ' ' 224 228) "
for n in $expected; do
    [ -x "$resources/Scripts/$n" ] || fail "script $n is missing or not executable"
done
[ -x "$resources/MBR" ] || fail "MBR is missing or not executable"
for script in "$resources"/Scripts/[0-9]*; do
    [[ $expected == *" ${script##*/} "* ]] || fail "unknown script ${script##*/}"
done

"${group}_cases"
at_once_end
said_aside
echo "$group: $cases cases, $failures failed"
[ "$failures" -eq 0 ]
