#!/usr/bin/env bash
# The action scripts against the real tools, in a private home and on a private session bus:
#
#   real_actions.sh RESOURCES GROUP     GROUP: settings, kde-settings, labels, trash, login-items,
#                                                  windows, brightness
#
# settings     gsettings keys written through the dconf backend and read back with `gsettings get`
# kde-settings KDE's configuration files written with kwriteconfig5 and read back with kreadconfig5,
#              and a read-only configuration folder, on which kwriteconfig5 hangs
# labels       user.xdg.tags written and read back with getfattr, and through script 220
# trash        the trash under a private XDG_DATA_HOME emptied, plainly and with overwriting
#              (its part across a mount runs again as trash-mount, in a mount namespace of its own)
# login-items  the autostart entries of a private XDG_CONFIG_HOME
# windows      a window started by a script is detached: the script returns while the window stays
# brightness   MBR on a machine without a backlight: one line on stderr and status 0
# Exit status 77 means skipped (the reason is printed).
# shellcheck disable=SC2016 # the tricky names hold "$(...)" as text, on purpose
set -u
if [ "${TREVINDO_REAL_INSIDE-}" != 1 ]; then
    root=$(mktemp -d)
    trap 'rm -rf "$root"' EXIT
    mkdir -p "$root"/{home,config,data,cache,run,work}
    chmod 700 "$root/run"
    # A session bus of our own, so that the settings store and the trash service are private too.
    env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 TREVINDO_REAL_INSIDE=1 \
        HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" \
        XDG_CACHE_HOME="$root/cache" XDG_RUNTIME_DIR="$root/run" GSETTINGS_BACKEND=dconf \
        XDG_CURRENT_DESKTOP=GNOME WORK="$root/work" \
        dbus-run-session -- bash "$0" "$@" 2>"$root/stderr"
    status=$?
    # Less the bus daemon's own chatter.
    grep -v -e '^dbus-daemon\[' -e "connection to the bus can't be made" "$root/stderr" >&2
    exit "$status"
fi

resources=$(cd "$1" && pwd)
group=$2
scripts=$resources/Scripts
failures=0
# This script, for a part that runs again in a namespace of its own.
self=$(cd "$(dirname "$0")" && pwd)/${0##*/}
cd "$WORK" || exit 1

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Runs a script and checks it ended with 0, at most one stderr line, and printed EXPECTED_OUT; when
# EXPECTED_ERR is set, its stderr is that (a glob pattern; empty: nothing).
act() {
    local out status
    out=$("$@" 2>"$WORK/err")
    status=$?
    [ "$status" -eq 0 ] || fail "$*: status $status"
    [ "$(wc -l <"$WORK/err")" -le 1 ] || fail "$*: more than one stderr line: $(cat "$WORK/err")"
    # shellcheck disable=SC2053 # the expectation is a pattern
    [ -z "${EXPECTED_ERR+set}" ] || [[ $(cat "$WORK/err") == $EXPECTED_ERR ]] ||
        fail "$*: said '$(cat "$WORK/err")', expected '$EXPECTED_ERR'"
    [ "$out" = "${EXPECTED_OUT-}" ] || fail "$*: printed '$out', expected '${EXPECTED_OUT-}'"
}

# holds WHAT COMMAND...: reports whether the command succeeds.
holds() {
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else fail "$what"; fi
}

expect_equal() { # what actual expected
    if [ "$2" = "$3" ]; then echo "ok: $1 = $3"; else fail "$1 is '$2', expected '$3'"; fi
}

tricky='-Ünï côde $(touch pwned) '\''q'\'' "d" #1'

settings() {
    local s=org.gnome.desktop.interface a=org.gnome.desktop.a11y.applications
    # script, then schema key value read back; a key that the GNOME session shares with the user's
    # other programs is never touched outside this private store.
    while read -r script schema key value; do
        act "$scripts/$script"
        expect_equal "$script: $schema $key" "$(gsettings get "$schema" "$key")" "$value"
    done <<EOF
168 $a screen-reader-enabled true
190 $a screen-reader-enabled false
191 $a screen-magnifier-enabled true
192 $a screen-magnifier-enabled false
174 org.gtk.gtk4.Settings.FileChooser show-hidden true
174 org.gtk.Settings.FileChooser show-hidden true
175 org.gtk.gtk4.Settings.FileChooser show-hidden false
175 org.gtk.Settings.FileChooser show-hidden false
176 org.gnome.desktop.wm.preferences action-double-click-titlebar 'minimize'
177 org.gnome.desktop.wm.preferences action-double-click-titlebar 'toggle-maximize'
199 $s clock-format '24h'
200 $s clock-format '12h'
203 $s clock-show-weekday true
204 $s clock-show-weekday false
205 $s clock-show-seconds true
206 $s clock-show-seconds false
EOF
    act "$scripts/171" 0
    expect_equal "171 0: event-sounds" "$(gsettings get org.gnome.desktop.sound event-sounds)" false
    act "$scripts/171" 60
    expect_equal "171 60: event-sounds" "$(gsettings get org.gnome.desktop.sound event-sounds)" true

    local rhythmbox=org.gnome.rhythmbox.encoding-settings:/org/gnome/rhythmbox/library/encoding/
    for pair in "MP3 Encoder=audio/mpeg" "Lossless Encoder=audio/x-alac" "AAC Encoder=audio/x-aac"; do
        act "$scripts/228" "${pair%%=*}"
        expect_equal "228 ${pair%%=*}: media-type" "$(gsettings get "$rhythmbox" media-type)" "'${pair#*=}'"
    done

    # The desktop picture: the URI must name the very file, whatever its name holds; a picture placed
    # nowhere ('none') would not show, so it is zoomed then, and any other placement stays.
    local bg=org.gnome.desktop.background
    mkdir -p pics
    printf 'png' >"pics/$tricky.png"
    gsettings set $bg picture-options "'none'"
    act "$scripts/207" "pics/$tricky.png"
    expect_equal "207: picture-options after 'none'" "$(gsettings get $bg picture-options)" "'zoom'"
    local uri
    uri=$(gsettings get $bg picture-uri)
    uri=${uri#\'}
    uri=${uri%\'}
    expect_equal "207: picture-uri-dark" "$(gsettings get $bg picture-uri-dark)" "'$uri'"
    expect_equal "207: the size of the file the picture URI names" \
        "$(gio info -a standard::size "$uri" 2>&1 | sed -n 's/^  standard::size: //p')" 3
    gsettings set $bg picture-options "'scaled'"
    act "$scripts/207" "pics/$tricky.png"
    expect_equal "207: picture-options after 'scaled'" "$(gsettings get $bg picture-options)" "'scaled'"

    # The slideshow of a folder, read back through the URI the setting names and checked by an XML
    # parser. A second run, at once, names a new file, and only that one stays.
    mkdir -p "folder $tricky"
    printf 'jpg' >"folder $tricky/a & b.jpg"
    printf 'png' >"folder $tricky/c<d>.PNG"
    printf 'png' >"folder $tricky/not UTF-8 "$'\xff'".png"
    gsettings set $bg picture-options "'none'"
    local xml previous=
    for run in first second; do
        EXPECTED_ERR="Trevindo: desktop picture folder: some pictures were left out: *" act "$scripts/208" "folder $tricky"
        uri=$(gsettings get $bg picture-uri)
        uri=${uri#\'}
        uri=${uri%\'}
        xml=$(gio cat "$uri" 2>&1)
        holds "208, $run run: the slideshow is well-formed XML" xmllint --noout - <<<"$xml"
        # shellcheck disable=SC2317 # called through holds
        lists_pictures() {
            [ "$(grep -c '<file>' <<<"$xml")" -eq 2 ] && [[ $xml == *"<file>$WORK/folder $tricky/a &amp; b.jpg</file>"* &&
                $xml == *"c&lt;d&gt;.PNG</file>"* ]]
        }
        holds "208, $run run: the slideshow lists the two pictures whose names it can hold" lists_pictures
        holds "208, $run run: a new slideshow name" [ "$uri" != "$previous" ]
        previous=$uri
    done
    expect_equal "208: the slideshows kept" "$(ls "$XDG_DATA_HOME/backgrounds")" "${uri##*/}"
    expect_equal "208: picture-options after 'none'" "$(gsettings get $bg picture-options)" "'zoom'"
    expect_equal "208: picture-uri-dark" "$(gsettings get $bg picture-uri-dark)" "'$uri'"

    # A Dash to Dock installed by the user: its schema only in the extension's own folder.
    local dock=$XDG_DATA_HOME/gnome-shell/extensions/dash-to-dock@micxgx.gmail.com/schemas
    mkdir -p "$dock"
    cat >"$dock/org.gnome.shell.extensions.dash-to-dock.gschema.xml" <<'EOF'
<schemalist>
  <enum id="org.gnome.shell.extensions.dash-to-dock.position">
    <value value="0" nick="TOP"/><value value="1" nick="RIGHT"/><value value="2" nick="BOTTOM"/><value value="3" nick="LEFT"/>
  </enum>
  <schema path="/org/gnome/shell/extensions/dash-to-dock/" id="org.gnome.shell.extensions.dash-to-dock">
    <key name="dock-position" enum="org.gnome.shell.extensions.dash-to-dock.position"><default>'LEFT'</default></key>
    <key type="b" name="dock-fixed"><default>true</default></key>
    <key type="b" name="autohide"><default>false</default></key>
    <key type="b" name="intellihide"><default>true</default></key>
  </schema>
</schemalist>
EOF
    glib-compile-schemas "$dock"
    local shell=org.gnome.shell
    gsettings set $shell enabled-extensions "['dash-to-dock@micxgx.gmail.com']"
    local d="gsettings --schemadir $dock get org.gnome.shell.extensions.dash-to-dock"
    EXPECTED_ERR='' act "$scripts/183"
    expect_equal "183: dock-fixed autohide intellihide" "$($d dock-fixed) $($d autohide) $($d intellihide)" "false true false"
    EXPECTED_ERR='' act "$scripts/184"
    expect_equal "184: dock-fixed" "$($d dock-fixed)" true
    EXPECTED_ERR='' act "$scripts/212"
    expect_equal "212: dock-position" "$($d dock-position)" "'RIGHT'"
    EXPECTED_ERR='' act "$scripts/211"
    expect_equal "211: dock-position" "$($d dock-position)" "'BOTTOM'"
    EXPECTED_ERR='' act "$scripts/210"
    expect_equal "210: dock-position" "$($d dock-position)" "'LEFT'"

    # The setting is written however GNOME Shell stands, and when the extension is not enabled the
    # line says so: desktop | enabled-extensions | disabled-extensions | disable-user-extensions | a line
    local not_enabled="Trevindo: dock position right: the Dash to Dock extension is not enabled: *" desk on off users line
    while IFS='|' read -r desk on off users line; do
        gsettings set $shell enabled-extensions "$on"
        gsettings set $shell disabled-extensions "$off"
        gsettings set $shell disable-user-extensions "$users"
        gsettings --schemadir "$dock" set org.gnome.shell.extensions.dash-to-dock dock-position "'LEFT'"
        [ "$line" = yes ] && line=$not_enabled
        XDG_CURRENT_DESKTOP=$desk EXPECTED_ERR=$line act "$scripts/212"
        expect_equal "212 on $desk with $on $off $users: dock-position" "$($d dock-position)" "'RIGHT'"
    done <<'EOF'
GNOME|['dash-to-dock@micxgx.gmail.com']|@as []|false|
GNOME|['other@x', 'dash-to-dock@micxgx.gmail.com']|['other@x']|false|
GNOME|@as []|@as []|false|yes
GNOME|['other@x']|@as []|false|yes
GNOME|['dash-to-dock@micxgx.gmail.com']|@as []|true|yes
GNOME|['dash-to-dock@micxgx.gmail.com']|['dash-to-dock@micxgx.gmail.com']|false|yes
ubuntu:GNOME|@as []|@as []|false|
ubuntu:GNOME|@as []|['ubuntu-dock@ubuntu.com']|false|yes
EOF

    # Without its store, gsettings ends with status 0 and at most a warning in GLib's form (which its
    # exit can outrun); the line says what did not happen, every time.
    local attempt
    for attempt in 1 2 3 4 5 6 7 8; do
        echo "205 without its store, attempt $attempt"
        DBUS_SESSION_BUS_ADDRESS=unix:path=$WORK/no-bus \
            EXPECTED_ERR="Trevindo: clock seconds on: the setting could not be saved (*)" \
            act "$scripts/205"
    done
    settings_without_service
    # Everything went to the private store.
    holds "the settings are in the private dconf store" [ -s "$XDG_CONFIG_HOME/dconf/user" ]
}

# On a bus of its own where no service can be started, the settings store answers with a D-Bus error:
# the line gives its message, not its name. gsettings can also end before the warning comes, and then
# the value read back tells; one of the attempts must show the warning's words.
settings_without_service() {
    cat >"$WORK/no-services.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=$WORK</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
    # Only the script's stderr is checked, not the bus daemon's chatter.
    # shellcheck disable=SC2317 # called through act
    on_bus_without_services() {
        dbus-run-session --config-file="$WORK/no-services.conf" -- sh -c 'exec "$@" 2>"$WORK/bus-err"' sh "$@" 2>/dev/null
        cat "$WORK/bus-err" >&2
    }
    local attempt said_words=0 line='Trevindo: clock seconds on: the setting could not be saved'
    for attempt in 1 2 3 4; do
        EXPECTED_ERR="$line (*)" act on_bus_without_services "$scripts/205"
        case $(cat "$WORK/err") in
        "$line (failed to commit changes to dconf: The name ca.desrt.dconf was not provided by any .service files)") said_words=1 ;;
        "$line (the settings store did not keep it)") ;;
        *) fail "205 on a bus without services, attempt $attempt: said '$(cat "$WORK/err")'" ;;
        esac
    done
    holds "205 on a bus without services: the store's error by its message" [ "$said_words" -eq 1 ]
}

kde_settings() {
    local tool
    for tool in kwriteconfig5 kreadconfig5; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIPPED: $tool is not installed"
            exit 77
        fi
    done
    # Only the private configuration folders; the screen reader and the tool that would stop the
    # user's own are stand-ins, and each start goes through a setsid that notes it before it runs.
    mkdir -p bin xdg
    printf '#!/bin/sh\necho "$*" >>"%s/reader-started"\n' "$WORK" >bin/orca
    printf '#!/bin/sh\necho "$*" >>"%s/setsid-calls"\nexec %s "$@"\n' "$WORK" "$(command -v setsid)" >bin/setsid
    printf '#!/bin/sh\nexit 1\n' >bin/pkill
    chmod 755 bin/orca bin/setsid bin/pkill
    local dolphin=$XDG_DATA_HOME/dolphin/view_properties/global/.directory
    kde() { PATH="$WORK/bin:$PATH" XDG_CURRENT_DESKTOP=KDE XDG_CONFIG_DIRS="$WORK/xdg" "$@"; }
    read_back() { XDG_CONFIG_DIRS="$WORK/xdg" kreadconfig5 --file "$1" --group "$2" --key "$3"; }

    # script | file | group | key | value read back
    local script file group key value
    while IFS='|' read -r script file group key value; do
        EXPECTED_ERR='' kde act "$scripts/$script"
        expect_equal "$script: $file [$group] $key" "$(read_back "$file" "$group" "$key")" "$value"
    done <<EOF
168|kaccessrc|ScreenReader|Enabled|true
190|kaccessrc|ScreenReader|Enabled|false
174|kdeglobals|KFileDialog Settings|Show hidden files|true
174|$dolphin|Settings|HiddenFilesShown|true
175|kdeglobals|KFileDialog Settings|Show hidden files|false
175|$dolphin|Settings|HiddenFilesShown|false
180|kiorc|Confirmations|ConfirmEmptyTrash|false
181|kiorc|Confirmations|ConfirmEmptyTrash|true
187|klaunchrc|FeedbackStyle|TaskbarButton|true
188|klaunchrc|FeedbackStyle|TaskbarButton|false
EOF
    # The screen reader was started once, with its setting saved.
    expect_equal "168: the starts" "$(cat setsid-calls)" "-f orca --replace"
    # It starts on its own: waited for as long as a busy machine may take.
    local _
    for _ in $(seq 150); do [ -s reader-started ] && break; sleep 0.2; done
    expect_equal "168: the screen reader's arguments" "$(cat reader-started 2>/dev/null)" --replace

    # A folder where the file should be: kwriteconfig5 ends with 0 and no word, but nothing is saved;
    # the line says so and the screen reader is not started.
    rm -f setsid-calls "$XDG_CONFIG_HOME/kaccessrc"
    mkdir "$XDG_CONFIG_HOME/kaccessrc"
    EXPECTED_ERR='Trevindo: screen reader on: the setting could not be saved (the settings store did not keep it)' \
        kde act "$scripts/168"
    holds "168 with its file a folder: no screen reader started" [ ! -e setsid-calls ]
    # Of two settings, the one that was kept stays kept, and the line tells of the other.
    rm -f "$XDG_CONFIG_HOME/kdeglobals"
    mkdir "$XDG_CONFIG_HOME/kdeglobals"
    EXPECTED_ERR='Trevindo: show hidden files: the setting could not be saved (the settings store did not keep it)' \
        kde act "$scripts/174"
    expect_equal "174 with kdeglobals a folder: Dolphin's setting" "$(read_back "$dolphin" Settings HiddenFilesShown)" true
    kde_settings_read_only
}

# A read-only configuration folder with the file there: kwriteconfig5 waits for a lock it can never
# take, without end and without a word. The call is ended at the limit lib.sh gives it, nothing of it is
# left running, and the line says so. Root writes anywhere whatever the folder's mode, so a run as root
# gives up the rights that let it, where it can.
kde_settings_read_only() {
    local limit
    limit=$(sed -n 's/^settings_limit=\([0-9][0-9]*\)$/\1/p' "$scripts/lib.sh")
    [ -n "$limit" ] || fail "lib.sh gives no settings_limit"
    local -a as_user=()
    if [ "$(id -u)" -eq 0 ]; then
        as_user=(setpriv '--bounding-set=-dac_override,-dac_read_search,-fowner')
        "${as_user[@]}" true 2>/dev/null || as_user=()
    fi
    holds "kiorc is there" [ -f "$XDG_CONFIG_HOME/kiorc" ]
    chmod a-w "$XDG_CONFIG_HOME"
    # shellcheck disable=SC2016 # expanded by that shell
    if "${as_user[@]}" sh -c ': >"$1/probe"' sh "$XDG_CONFIG_HOME" 2>/dev/null; then
        echo "SKIPPED: 180 on a read-only configuration folder: the folder can be written here all the same"
    else
        # Ended well after the time it has, so that a script that hangs fails rather than holds the
        # suite.
        local started=${EPOCHREALTIME/[.,]/} took
        EXPECTED_ERR="Trevindo: trash warning off: the setting could not be saved (the settings store did not answer within $limit seconds)" \
            kde act timeout -k 1 100 "${as_user[@]}" "$scripts/180"
        took=$(((${EPOCHREALTIME/[.,]/} - started) / 1000))
        # The call that hangs takes the limit; without the limit, or with one that does not end the
        # tool, the script would wait for ever. The program ends a whole action at 30 seconds: a script
        # done by then kept to its limit, however long a busy machine held it up on the way.
        holds "180 on a read-only configuration folder ended in $took ms" [ "$took" -le 30000 ]
        local left
        left=$(kwriteconfig5_running)
        holds "180 on a read-only configuration folder left no kwriteconfig5 running" [ -z "$left" ]
        # shellcheck disable=SC2086 # one word a process
        [ -z "$left" ] || kill -KILL $left 2>/dev/null
        expect_equal "180 on a read-only configuration folder: kiorc" "$(read_back kiorc Confirmations ConfirmEmptyTrash)" true
    fi
    rm -f "$XDG_CONFIG_HOME/probe"
    chmod u+w "$XDG_CONFIG_HOME"
}

# The kwriteconfig5 processes that write to this run's configuration folder.
kwriteconfig5_running() {
    local process
    for process in /proc/[0-9]*; do
        [ "$(cat "$process/comm" 2>/dev/null)" = kwriteconfig5 ] || continue
        tr '\0' '\n' 2>/dev/null <"$process/environ" | grep -qxF "XDG_CONFIG_HOME=$XDG_CONFIG_HOME" && echo "${process#/proc/}"
    done
}

labels() {
    # existing tags, index, tags afterwards ("-" no attribute), then what script 220 reads
    while IFS='|' read -r before index after read_back; do
        rm -f -- "$tricky"
        : >"$tricky"
        [ "$before" = - ] ||
            setfattr -n user.xdg.tags -v "0x$(printf '%s' "$before" | od -An -v -tx1 | tr -d ' \n')" -- "$tricky"
        act "$scripts/219" "$tricky" "$index"
        local now
        now=$(getfattr --absolute-names --only-values -n user.xdg.tags -- "$tricky" 2>/dev/null) || now=-
        expect_equal "219 on tags '$before' with $index" "$now" "$after"
        EXPECTED_OUT=$read_back act "$scripts/220" "$tricky"
        echo "ok: 220 reads $read_back"
    done <<'EOF'
-|2|Red|2
-|0|-|0
Work,Red,Project X|4|Work,Project X,Blue|4
Work,Red,Project X|0|Work,Project X|0
Red|0|-|0
Gray|7|Gray|7
0x41,Green|1|0x41,Orange|1
0sQUJD|5|0sQUJD,Purple|5
"quoted", Yellow ,Tag|6|"quoted",Tag,Green|6
Blue,Red|3|Yellow|3
EOF
    # Folders take labels too, and another program's file manager shows what the run set.
    mkdir -p "folder $tricky"
    act "$scripts/219" "folder $tricky" 6
    expect_equal "219 on a folder" "$(getfattr --absolute-names --only-values -n user.xdg.tags -- "folder $tricky")" Green
    EXPECTED_OUT=6 act "$scripts/220" "folder $tricky"
}

trash() {
    local t=$XDG_DATA_HOME/Trash
    fill() {
        mkdir -p "$t/files/sub dir" "$t/info"
        printf 'secret one\n' >"$t/files/$tricky"
        printf 'secret two\n' >"$t/files/sub dir/inner"
        printf '[Trash Info]\nPath=/somewhere/x\nDeletionDate=2024-01-01T00:00:00\n' >"$t/info/$tricky.trashinfo"
        printf '[Trash Info]\nPath=/somewhere/sub%%20dir\nDeletionDate=2024-01-01T00:00:00\n' >"$t/info/sub dir.trashinfo"
    }
    fill
    act "$scripts/179"
    expect_equal "179: files and records left in the trash" "$(find "$t/files" "$t/info" -mindepth 1 | wc -l)" 0
    fill
    # A trashed file that also has a name outside the trash is not overwritten: the user's file there
    # keeps its content. The other trashed files are overwritten before they go; one held open shows it.
    printf 'outside\n' >outside.txt
    ln outside.txt "$t/files/linked"
    exec 3<"$t/files/sub dir/inner"
    act "$scripts/178"
    expect_equal "178: files and records left in the trash" "$(find "$t/files" "$t/info" -mindepth 1 | wc -l)" 0
    expect_equal "178: the file outside the trash" "$(cat outside.txt)" outside
    expect_equal "178: what is left of a trashed file's content" "$(tr -d '\0' <&3 | wc -c)" 0
    exec 3<&-
    trash_links
    trash_across_mount
}

# Files with several names (hard links) in the trash: overwritten when every name is in the trash,
# only removed when one is outside it, where the user's file keeps its content.
trash_links() {
    local t=$XDG_DATA_HOME/Trash inside outside overwritten n=0 i fd
    local -a rows=() fds=()
    mkdir -p "$t/files/links" "$t/info" outside
    # names in the trash|names outside|overwritten
    while IFS='|' read -r inside outside overwritten; do
        printf 'content %s\n' "$n" >"$t/files/links/$n"
        for ((i = 1; i < inside; i++)); do
            mkdir -p "$t/files/links/folder $i"
            ln "$t/files/links/$n" "$t/files/links/folder $i/$n"
        done
        for ((i = 0; i < outside; i++)); do ln "$t/files/links/$n" "outside/$n-$i"; done
        exec {fd}<"$t/files/links/$n"
        rows+=("$inside in the trash and $outside outside|$overwritten")
        fds+=("$fd")
        n=$((n + 1))
    done <<'EOF'
1|1|no
2|0|yes
2|1|no
3|0|yes
EOF
    act "$scripts/178"
    expect_equal "178 with hard links: files and records left in the trash" "$(find "$t/files" "$t/info" -mindepth 1 | wc -l)" 0
    for n in "${!rows[@]}"; do
        if [ "${rows[n]#*|}" = yes ]; then
            expect_equal "178, a file with ${rows[n]%|*}: what is left of its content" "$(tr -d '\0' <&"${fds[n]}" | wc -c)" 0
        else
            expect_equal "178, a file with ${rows[n]%|*}: its content" "$(cat <&"${fds[n]}")" "content $n"
            expect_equal "178, a file with ${rows[n]%|*}: its content outside" "$(cat "outside/$n-0")" "content $n"
        fi
        fd=${fds[n]}
        exec {fd}<&-
    done
}

# A trashed folder that holds the mount of another file system: the files there are only removed,
# the trash's own are still overwritten. It runs in a mount namespace of its own (the group
# trash-mount), so that the mount is seen by that run alone and goes with it.
trash_across_mount() {
    local way
    for way in "-m" "-rm"; do
        if unshare "$way" true 2>/dev/null; then
            unshare "$way" bash "$self" "$resources" trash-mount || fail "178 across a mount"
            return
        fi
    done
    echo "SKIPPED: 178 across a mount: no mount namespace can be made here"
}
trash_mount() {
    local t=$XDG_DATA_HOME/Trash
    mkdir -p "trashed folder/data"
    if ! mount -t tmpfs -o size=1m tmpfs "trashed folder/data" 2>/dev/null; then
        echo "SKIPPED: 178 across a mount: no file system can be mounted here"
        return
    fi
    printf 'elsewhere\n' >"trashed folder/data/file"
    printf 'own\n' >"trashed folder/own"
    act gio trash "trashed folder"
    holds "the trashed folder is in the trash with its mount" [ -f "$t/files/trashed folder/data/file" ]
    exec 3<"$t/files/trashed folder/data/file" 4<"$t/files/trashed folder/own"
    unset EXPECTED_ERR
    act "$scripts/178"
    expect_equal "178 across a mount: the file of the other file system" "$(tr -d '\0' <&3)" elsewhere
    expect_equal "178 across a mount: what is left of the trash's own file" "$(tr -d '\0' <&4 | wc -c)" 0
    exec 3<&- 4<&-
}

login_items() {
    local a=$XDG_CONFIG_HOME/autostart
    EXPECTED_OUT='{}' act "$scripts/221"
    mkdir -p "$a" bin
    EXPECTED_OUT='{}' act "$scripts/221"
    # The programs the entries start, on PATH.
    local program
    for program in tool mail chat; do
        printf '#!/bin/sh\n' >"bin/$program"
        chmod 755 "bin/$program"
    done
    # file|the entry, in printf's form
    local file entry
    while IFS='|' read -r file entry; do
        # shellcheck disable=SC2059 # the entry is a format on purpose
        printf "$entry" >"$a/$file"
    done <<END
a.desktop|[Desktop Entry]\nType=Application\nName=Mail Check\nName[de]=Post\nName[de_CH]=Pöstli\nName[sr@latin]=Pošta\nExec=mail\n
b.desktop|# a comment\n[Desktop Entry]\r\nType = Application\r\nName = Chat\r\nExec=chat\r\n
c-tool.desktop|[Desktop Entry]\nType=Application\nExec=tool\n[Desktop Action x]\nName=Not this\n
d.desktop|[Desktop Entry]\nType=Application\nName=Removed\nHidden=true\n
e.desktop|[Desktop Entry]\nType=Application\nName=Switched off\nX-GNOME-Autostart-enabled=false\n
f.desktop|[Desktop Entry]\nType=Application\nName=Switched on\nX-GNOME-Autostart-enabled=true\n
g.desktop|[Desktop Entry]\nType=Link\nName=A link\nURL=file:///\n
h.desktop|[Desktop Entry]\nName=No type\nExec=x\n
i.desktop|[Desktop Entry]\nType=Application\nName=Only KDE\nOnlyShowIn=KDE;\n
j.desktop|[Desktop Entry]\nType=Application\nName=Not GNOME\nNotShowIn=GNOME;\n
k.desktop|[Desktop Entry]\nType=Application\nName=XFCE or GNOME\nOnlyShowIn=XFCE;GNOME;\n
l.desktop|[Desktop Entry]\nType=Application\nName=Gone\nTryExec=/no/such/program\n
m.desktop|[Desktop Entry]\nType=Application\nName=On PATH\nTryExec=sh\n
n.desktop|[Desktop Entry]\nType=Application\nName=Not on PATH\nTryExec=no-such-program-here\n
o.desktop|[Desktop Entry]\nType=Application\nName=By path\nTryExec=$WORK/bin/tool\n
p.desktop|[Desktop Entry]\nType=Application\nName=Two\\\\sWords\\\\\\\\Slash\n
END
    printf 'Name=Not an entry\n' >"$a/notes.txt"
    # the environment, one word a variable|the names listed
    local environment listed
    while IFS='|' read -r environment listed; do
        # shellcheck disable=SC2086 # one word a variable
        EXPECTED_OUT="{$listed}" act env -u XDG_CURRENT_DESKTOP PATH="$WORK/bin:$PATH" $environment "$scripts/221"
        echo "ok: 221 with $environment"
    done <<'END'
XDG_CURRENT_DESKTOP=GNOME LANG=C.UTF-8|Mail Check, Chat, c-tool, Switched on, XFCE or GNOME, On PATH, By path, Two Words\Slash
XDG_CURRENT_DESKTOP=ubuntu:GNOME LANG=de_CH.UTF-8|Pöstli, Chat, c-tool, Switched on, XFCE or GNOME, On PATH, By path, Two Words\Slash
XDG_CURRENT_DESKTOP=KDE LANG=de_DE.UTF-8|Post, Chat, c-tool, Switched on, Only KDE, Not GNOME, On PATH, By path, Two Words\Slash
KDE_FULL_SESSION=true LANG=de_AT.UTF-8@euro|Post, Chat, c-tool, Switched on, Only KDE, Not GNOME, On PATH, By path, Two Words\Slash
XDG_CURRENT_DESKTOP=XFCE LANG=de_DE.UTF-8 LC_MESSAGES=sr_RS.UTF-8@latin|Pošta, Chat, c-tool, Switched on, Not GNOME, XFCE or GNOME, On PATH, By path, Two Words\Slash
XDG_CURRENT_DESKTOP=XFCE LANG=de_DE.UTF-8 LC_ALL=fr_FR.UTF-8|Mail Check, Chat, c-tool, Switched on, Not GNOME, XFCE or GNOME, On PATH, By path, Two Words\Slash
END
    # The other escapes: a blank, a tab and a line break.
    rm -f "$a"/[b-p]*.desktop
    printf '[Desktop Entry]\nType=Application\nName=A\\sB\\tC\\nD\n' >"$a/q.desktop"
    EXPECTED_OUT="{Mail Check, A B$(printf '\t')C
D}" act env PATH="$WORK/bin:$PATH" "$scripts/221"
    echo "ok: 221 undoes the escapes"
}

# The login items as GLib reads the same entries, which is what decides what the session starts: an
# entry GLib cannot read as an application, one hidden or switched off (a boolean is "true" or "1",
# nothing else), or one not for this desktop (OnlyShowIn and NotShowIn, desktop by desktop) is none;
# so is one whose Exec cannot be read as a command line or names a program that is not there to run,
# and one the user cannot read. The script says nothing on stderr about any of them.
login_items_as_glib() {
    local a=$XDG_CONFIG_HOME/autostart
    rm -rf "$a"
    mkdir -p "$a"
    # Programs with names that take quoting, on PATH; one that cannot be run, and a folder.
    mkdir -p bin/folder
    local program
    for program in tool 'my tool' 'a"b' "it's" 'back\slash' 'd$x'; do
        printf '#!/bin/sh\n' >"bin/$program"
        chmod 755 "bin/$program"
    done
    printf '#!/bin/sh\n' >bin/not-executable
    chmod 644 bin/not-executable
    # file|the entry, in printf's form
    local file entry
    while IFS='|' read -r file entry; do
        # shellcheck disable=SC2059 # the entry is a format on purpose
        printf "$entry" >"$a/$file"
    done <<'END'
a-plain.desktop|[Desktop Entry]\nType=Application\nName=Plain\nName[de]=Schlicht\nExec=sh\n
b-hidden-1.desktop|[Desktop Entry]\nType=Application\nName=Hidden 1\nHidden=1\n
c-hidden-blanks.desktop|[Desktop Entry]\nType=Application\nName=Hidden true and blanks\nHidden=true \t\n
d-hidden-True.desktop|[Desktop Entry]\nType=Application\nName=Hidden True\nHidden=True\n
e-hidden-yes.desktop|[Desktop Entry]\nType=Application\nName=Hidden yes\nHidden=yes\n
f-hidden-0.desktop|[Desktop Entry]\nType=Application\nName=Hidden 0\nHidden=0\n
g-hidden-then-not.desktop|[Desktop Entry]\nType=Application\nName=Hidden then not\nHidden=true\nHidden=false\n
h-not-then-hidden.desktop|[Desktop Entry]\nType=Application\nName=Not then hidden\nHidden=false\nHidden=1\n
i-name-twice.desktop|[Desktop Entry]\nType=Application\nName=First name\nName=Last name\n
j-type-twice.desktop|[Desktop Entry]\nType=Application\nName=Type twice\nType=Link\n
k-other-group-first.desktop|[Other]\nName=Other\n[Desktop Entry]\nType=Application\nName=Second group\n
l-comments-first.desktop|# a comment\n\n  # another\n\t[Desktop Entry] \nType=Application\nName=After comments\n
m-group-twice.desktop|[Desktop Entry]\nType=Application\nName=Once\n[Desktop Action x]\nName=Action\n[Desktop Entry]\nName=Twice\n
n-enabled-0.desktop|[Desktop Entry]\nType=Application\nName=Enabled 0\nX-GNOME-Autostart-enabled=0\n
o-enabled-1.desktop|[Desktop Entry]\nType=Application\nName=Enabled 1\nX-GNOME-Autostart-enabled=1\n
p-enabled-no.desktop|[Desktop Entry]\nType=Application\nName=Enabled no\nX-GNOME-Autostart-enabled=no\n
q-enabled-twice.desktop|[Desktop Entry]\nType=Application\nName=Enabled twice\nX-GNOME-Autostart-enabled=false\nX-GNOME-Autostart-enabled=true\n
r-not-a-line.desktop|[Desktop Entry]\nType=Application\nName=Not a line\nnot a key\n
s-key-before-group.desktop|Name=Early\n[Desktop Entry]\nType=Application\nName=Key before group\n
t-bad-key.desktop|[Desktop Entry]\nType=Application\nName=Bad key\nName [de]=Schlecht\n
u-empty-key.desktop|[Desktop Entry]\nType=Application\nName=Empty key\n=x\n
v-type-blank.desktop|[Desktop Entry]\nType=Application \nName=Type and a blank\n
w-blanks.desktop|[Desktop Entry]\n  Type = Application\n\tName\t= Blanks\n Hidden =\tfalse\n
x-only-gnome-not-xfce.desktop|[Desktop Entry]\nType=Application\nName=Only GNOME not XFCE\nOnlyShowIn=GNOME;\nNotShowIn=XFCE;\n
y-only-xfce-not-gnome.desktop|[Desktop Entry]\nType=Application\nName=Only XFCE not GNOME\nOnlyShowIn=XFCE;\nNotShowIn=GNOME;\n
z-only-escaped.desktop|[Desktop Entry]\nType=Application\nName=Only escaped\nOnlyShowIn=X\\;GNOME;\n
za-only-blank.desktop|[Desktop Entry]\nType=Application\nName=Only and a blank\nOnlyShowIn=GNOME \n
zb-only-nothing.desktop|[Desktop Entry]\nType=Application\nName=Only nothing\nOnlyShowIn=\n
zc-only-kde.desktop|[Desktop Entry]\nType=Application\nName=Only KDE\nOnlyShowIn=KDE\n
zd-not-kde.desktop|[Desktop Entry]\nType=Application\nName=Not KDE\nNotShowIn=XFCE;KDE;\n
ze-tryexec.desktop|[Desktop Entry]\nType=Application\nName=Try sh\nTryExec=sh\n
zf-tryexec-blank.desktop|[Desktop Entry]\nType=Application\nName=Try sh and a blank\nTryExec=sh \n
zg-no-name.desktop|[Desktop Entry]\nType=Application\n
zh-crlf.desktop|[Desktop Entry]\r\nType=Application\r\nName=Lines end in CR\r\nHidden=1\r\n
zi-empty.desktop|
zj-bad-group.desktop|[Desktop Entry]\nType=Application\nName=Bad group\n[a[b]\n
zk-group-and-more.desktop|[Desktop Entry]\nType=Application\nName=Group and more\n[a] b\n
zl-vertical-tab-line.desktop|\v\n[Desktop Entry]\nType=Application\nName=A vertical tab line\n
zm-hidden-vertical-tab.desktop|[Desktop Entry]\nType=Application\nName=Hidden true and a vertical tab\nHidden=true\v\n
zn-name-backslash-end.desktop|[Desktop Entry]\nType=Application\nName=Backslash at the end\\\nExec=sh \\\n
ea-no-exec.desktop|[Desktop Entry]\nType=Application\nName=No Exec\n
eb-exec-empty.desktop|[Desktop Entry]\nType=Application\nName=Exec empty\nExec=\n
ec-exec-blank.desktop|[Desktop Entry]\nType=Application\nName=Exec a blank\nExec=\\s\n
ed-exec-comment.desktop|[Desktop Entry]\nType=Application\nName=Exec a comment\nExec=# sh\n
ee-exec-comment-end.desktop|[Desktop Entry]\nType=Application\nName=Exec ends in a comment sign\nExec=sh #\n
ef-exec-comment-line.desktop|[Desktop Entry]\nType=Application\nName=Comment then program\nExec=#x\\nsh\n
eg-exec-tab-hash.desktop|[Desktop Entry]\nType=Application\nName=Tab and hash\nExec=sh\\t#\n
eh-not-on-path.desktop|[Desktop Entry]\nType=Application\nName=Not on PATH\nExec=no-such-program-here %%U\n
ei-field-code.desktop|[Desktop Entry]\nType=Application\nName=A field code\nExec=%%f\n
ej-field-codes.desktop|[Desktop Entry]\nType=Application\nName=Field codes\nExec=tool %%f %%u %%F %%U %%i %%c %%k\n
ek-single-open.desktop|[Desktop Entry]\nType=Application\nName=Single quote open\nExec=sh -c \047exit 0\n
el-double-open.desktop|[Desktop Entry]\nType=Application\nName=Double quote open\nExec="sh\n
em-escaped-quote-open.desktop|[Desktop Entry]\nType=Application\nName=Escaped quote open\nExec="sh\\\\"\n
en-backslash-end.desktop|[Desktop Entry]\nType=Application\nName=Shell backslash at the end\nExec=sh \\\\\n
eo-quoted.desktop|[Desktop Entry]\nType=Application\nName=Quoted program\nExec="my tool" --flag \047x y\047 %%u\n
ep-escaped-blank.desktop|[Desktop Entry]\nType=Application\nName=Escaped blank\nExec=my\\\\ tool\n
eq-split.desktop|[Desktop Entry]\nType=Application\nName=Split program\nExec=my\\stool\n
er-quote-in-double.desktop|[Desktop Entry]\nType=Application\nName=Quote in double quotes\nExec="a\\\\"b"\n
es-quote-between-singles.desktop|[Desktop Entry]\nType=Application\nName=Quote between single quotes\nExec=\047it\047\\\\\047\047s\047\n
et-backslash-in-double.desktop|[Desktop Entry]\nType=Application\nName=Backslash in double quotes\nExec="back\\\\slash"\n
eu-backslash-bare.desktop|[Desktop Entry]\nType=Application\nName=Bare backslash\nExec=back\\\\slash\n
ev-dollar.desktop|[Desktop Entry]\nType=Application\nName=Dollar\nExec="d\\\\$x"\n
ew-key-escape-kept.desktop|[Desktop Entry]\nType=Application\nName=Unknown escape\nExec=s\\h\n
ex-relative.desktop|[Desktop Entry]\nType=Application\nName=Relative path\nExec=bin/tool\nTryExec=./bin/tool\n
ey-exec-twice.desktop|[Desktop Entry]\nType=Application\nName=Exec twice\nExec=sh\nExec=no-such-program-here\n
ez-exec-crlf.desktop|[Desktop Entry]\r\nType=Application\r\nName=Exec and CR\r\nExec=sh\r\n
END
    # Programs by absolute path: missing, not executable, a folder, and one there. file|Exec|Name
    local command name
    while IFS='|' read -r file command name; do
        printf '[Desktop Entry]\nType=Application\nName=%s\nExec=%s\n' "$name" "$command" >"$a/$file.desktop"
    done <<END
fa-absolute-missing|$WORK/no/such/program|Absolute missing
fb-absolute-not-executable|$WORK/bin/not-executable|Absolute not executable
fc-absolute-folder|$WORK/bin/folder|Absolute folder
fd-absolute|'$WORK/bin/my tool' %F|Absolute
END
    # An entry the user cannot read. Root reads every file whatever its mode, so a run as root gives up
    # the rights that let it, where it can; GLib and the script run alike.
    printf '[Desktop Entry]\nType=Application\nName=Unreadable\nExec=sh\n' >"$a/fe-unreadable.desktop"
    chmod 000 "$a/fe-unreadable.desktop"
    local -a as_user=()
    if [ "$(id -u)" -eq 0 ]; then
        as_user=(setpriv '--bounding-set=-dac_override,-dac_read_search')
        "${as_user[@]}" true 2>/dev/null || as_user=()
    fi
    if "${as_user[@]}" cat "$a/fe-unreadable.desktop" >/dev/null 2>&1; then
        echo "SKIPPED: 221 with an entry the user cannot read: root reads it here all the same (its rights cannot be given up)"
        rm -f "$a/fe-unreadable.desktop"
    fi
    # What GLib makes of the folder in the given environment (one word a variable): the names of the
    # entries the session would start, in the order of their file names, each in the user's language or
    # else the file's name.
    glib_login_items() {
        "${as_user[@]}" env PATH="$WORK/bin:$PATH" "$@" python3 - "$a" <<'EOF'
import glob, os, sys
from gi.repository import Gio
names = []
for path in sorted(glob.glob(os.path.join(glob.escape(sys.argv[1]), "*.desktop"))):
    try:
        info = Gio.DesktopAppInfo.new_from_filename(path)
    except TypeError:  # not an application entry GLib can read
        continue
    if info.has_key("X-GNOME-Autostart-enabled") and not info.get_boolean("X-GNOME-Autostart-enabled"):
        continue
    if info.get_is_hidden() or not info.get_show_in(None):
        continue
    names.append(info.get_locale_string("Name") or os.path.basename(path)[: -len(".desktop")])
print("{" + ", ".join(names) + "}")
EOF
    }
    # GLib itself, on one desktop, so that the comparison below stands on something.
    expect_equal "GLib's login items on GNOME" "$(glib_login_items XDG_CURRENT_DESKTOP=GNOME)" \
        "{Plain, Hidden True, Hidden yes, No Exec, Exec empty, Comment then program, Tab and hash, Field codes, Quoted program, Escaped blank, Quote in double quotes, Quote between single quotes, Backslash in double quotes, Dollar, Unknown escape, Relative path, Exec and CR, Hidden 0, Absolute, Hidden then not, Last name, After comments, Twice, Enabled 1, Enabled twice, Blanks, Only GNOME not XFCE, Not KDE, Try sh, zg-no-name, Hidden true and a vertical tab, Backslash at the end}"
    local environment glib before
    while read -r environment; do
        # shellcheck disable=SC2086 # one word a variable
        glib=$(glib_login_items $environment 2>&1)
        before=$failures
        # shellcheck disable=SC2086
        EXPECTED_OUT=$glib EXPECTED_ERR='' act "${as_user[@]}" env PATH="$WORK/bin:$PATH" $environment "$scripts/221"
        [ "$failures" -ne "$before" ] || echo "ok: 221 with $environment lists what GLib does: $glib"
    done <<'END'
XDG_CURRENT_DESKTOP=GNOME LANG=C.UTF-8
XDG_CURRENT_DESKTOP=KDE LANG=de_DE.UTF-8
XDG_CURRENT_DESKTOP=XFCE:GNOME LANG=C.UTF-8
XDG_CURRENT_DESKTOP=GNOME:XFCE LANG=C.UTF-8
XDG_CURRENT_DESKTOP=ubuntu:GNOME LANG=C.UTF-8
END
}

windows() {
    # A stand-in settings window that runs until it is told to end, with the real setsid.
    mkdir -p bin
    printf '#!/bin/sh\necho $$ >"%s/window-started"\nwhile [ ! -e "%s/window-end" ]; do sleep 0.2; done\n' \
        "$WORK" "$WORK" >bin/gnome-tweaks
    chmod 755 bin/gnome-tweaks
    local out status
    # The script's output is read to its end, as the program does: a window holding it would hang here.
    out=$(PATH="$WORK/bin:$PATH" timeout 60 "$scripts/222" 2>&1)
    status=$?
    holds "222 returned while its window stays (status $status) $out" [ "$status" -eq 0 ]
    for _ in $(seq 150); do [ -e window-started ] && break; sleep 0.2; done
    holds "222 started the settings window" [ -e window-started ]
    touch window-end
    # The window ends by itself now; it is ended if it has not after a while, so that none outlives us.
    local window
    window=$(cat window-started 2>/dev/null)
    if [ -n "$window" ]; then
        for _ in $(seq 50); do kill -0 "$window" 2>/dev/null || break; sleep 0.2; done
        kill "$window" 2>/dev/null
    fi
}

brightness() {
    if [ -n "$(ls -A /sys/class/backlight 2>/dev/null)" ]; then
        echo "SKIPPED: this machine has a backlight; the test does not change the real display's brightness"
        exit 77
    fi
    for desk in XFCE GNOME; do
        XDG_CURRENT_DESKTOP=$desk act "$resources/MBR" -v 0.5
        holds "MBR on $desk without a backlight says why: $(cat "$WORK/err")" [ "$(wc -l <"$WORK/err")" -eq 1 ]
    done
    # GNOME's brightness service is not on this bus either: the line is still brightnessctl's reason,
    # as on a desktop without such a service.
    local without_service
    XDG_CURRENT_DESKTOP=XFCE act "$resources/MBR" -v 0.5
    without_service=$(cat "$WORK/err")
    XDG_CURRENT_DESKTOP=GNOME EXPECTED_ERR=$without_service act "$resources/MBR" -v 0.5
}

case $group in
settings | labels | trash | windows | brightness) "$group" ;;
trash-mount) trash_mount ;;
login-items)
    login_items
    login_items_as_glib
    ;;
kde-settings) kde_settings ;;
*)
    echo "unknown group $group"
    exit 2
    ;;
esac
[ -z "$(find "$WORK" -name pwned)" ] || fail "an argument was run as a command"
echo "$group: $failures failed"
[ "$failures" -eq 0 ]
