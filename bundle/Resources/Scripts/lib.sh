# shellcheck shell=sh
# Shared by every action script (and by ../MBR): which desktop this is, how a tool is run, how a
# window is started without being waited for, and the few settings stores the actions write to.
#
# Every value that comes from the caller travels as one argument of its own: nothing here builds a
# command string or evaluates text. An action that cannot help on this system says so in one line on
# stderr and still ends with status 0, so that a run goes on with its next step.

# The caller reads no status: whatever a tool returned, the action ends with 0, having said on stderr
# what went wrong.
trap 'exit 0' EXIT

# What the messages of this action call it; each script sets it first.
what=action
said=

# Names the action for its one message.
action() { what=$1; }

newline='
'

# Sets $replaced to TEXT with every FROM (not empty) in it replaced by TO.
replace() {
    replace_rest=$1
    replaced=
    while [ -n "$2" ]; do
        case $replace_rest in
        *"$2"*)
            replaced=$replaced${replace_rest%%"$2"*}$3
            replace_rest=${replace_rest#*"$2"}
            ;;
        *) break ;;
        esac
    done
    replaced=$replaced$replace_rest
}

# Writes the action's one line on stderr; later calls say nothing more. A line break in it (a name
# can hold one) is written as "\n", so that the line stays one.
say() {
    [ -n "$said" ] && return 0
    said=1
    replace "$1" "$newline" '\n'
    printf 'Trevindo: %s: %s\n' "$what" "$replaced" >&2
}

# The action has no equivalent here: says so and ends the script.
unavailable() {
    say "${1:-not available on this desktop}"
    exit 0
}

has() { command -v "$1" >/dev/null 2>&1; }

# gnome, kde or other, from XDG_CURRENT_DESKTOP (a colon-separated list) or, when that is unset,
# from the variables the two sessions set.
desktop() {
    case ":${XDG_CURRENT_DESKTOP-}:" in
    *:GNOME:* | *:GNOME-Classic:* | *:GNOME-Flashback:* | *:ubuntu:*)
        echo gnome
        return
        ;;
    *:KDE:*)
        echo kde
        return
        ;;
    esac
    if [ -z "${XDG_CURRENT_DESKTOP-}" ]; then
        if [ -n "${KDE_FULL_SESSION-}" ]; then
            echo kde
            return
        fi
        if [ -n "${GNOME_DESKTOP_SESSION_ID-}" ]; then
            echo gnome
            return
        fi
    fi
    echo other
}

# What a tool's failure means to the user, by the tool's name. KDE's reader only ever reads back what
# its writer has just saved.
failure_of() {
    case $1 in
    gsettings | kwriteconfig5 | kwriteconfig6 | kreadconfig5 | kreadconfig6) echo "the setting could not be saved" ;;
    qdbus | qdbus-qt5 | qdbus6 | gdbus) echo "the desktop did not answer" ;;
    wpctl | pactl) echo "the sound system did not answer" ;;
    gio | ktrash5 | trash-empty | find) echo "the trash could not be emptied" ;;
    playerctl) echo "no music player answered" ;;
    setfattr) echo "the label could not be written" ;;
    plasma-apply-wallpaperimage) echo "the desktop picture could not be set" ;;
    *) echo "$1 did not succeed" ;;
    esac
}

# What went wrong, in the words of a tool that said ERRORS on stderr and ended with STATUS: the GLib
# warning or critical message that makes a tool that ended with 0 fail, else the first line that is
# not a toolkit's notice (Qt's own, printed before the tool's error), or nothing. Without GLib's
# "** (process:N): domain-WARNING **: time:", the tool's "name:" and the names of D-Bus errors, which
# stand before their messages.
tool_error() {
    printf '%s\n' "$2" | LC_ALL=C awk -v status="$3" -v tool="$1: " '
        function glib(line) { return line ~ /^(\*\* )?\([^)]*\): ([A-Za-z0-9_-]+-)?(WARNING|CRITICAL) \*\*: / }
        function notice(line) {
            return line ~ /^qt\.[A-Za-z0-9_.-]*: / || line ~ /^Q[A-Za-z0-9]*(::[A-Za-z0-9_]*)*: /
        }
        { lines[NR] = $0 }
        END {
            for (i = 1; i <= NR && !found; i++)
                if (status == 0 && glib(lines[i])) found = i
            for (i = 1; i <= NR && !found; i++)
                if (lines[i] ~ /[^ \t\r]/ && !notice(lines[i])) found = i
            if (!found) exit
            line = lines[found]
            sub(/^(\*\* )?\([^)]*\): [A-Za-z0-9_-]+ \*\*: /, "", line)
            sub(/^[0-9]+:[0-9][0-9]:[0-9][0-9][.0-9]*: /, "", line)
            if (index(line, tool) == 1) line = substr(line, length(tool) + 1)
            gsub(/(Error: )?GDBus\.Error:[A-Za-z0-9_.-]+: /, "", line)
            # A name alone ("org.freedesktop.DBus.Error.NoServer: "), where a word can begin.
            while (match(line, /(^|[ (])[A-Za-z_][A-Za-z0-9_-]*(\.[A-Za-z_][A-Za-z0-9_-]*)*\.Error\.[A-Za-z0-9_.-]+: /)) {
                lead = substr(line, RSTART, 1)
                if (lead != " " && lead != "(") lead = ""
                line = substr(line, 1, RSTART - 1) lead substr(line, RSTART + RLENGTH)
            }
            print line
        }
    '
}

# Whether a tool that ended with 0 still failed: it said so in a GLib warning or critical message,
# with or without a domain, as gsettings can when it cannot reach the settings store.
glib_failure() {
    case $1 in
    *"): WARNING **"* | *"): CRITICAL **"* | *"-WARNING **"* | *"-CRITICAL **"*) return 0 ;;
    esac
    return 1
}

# How long, in seconds, one call of a settings tool may take. A settings store can hold its tool
# forever (KDE's writer waits, without end and without a word, for a lock it cannot take when the
# configuration folder is read-only), and the window that asked for the action would wait with it.
settings_limit=5

# The settings tools that did not answer in this action, each between blanks.
unanswered=

# Whether a tool is one of the settings tools, each call of which has the time limit.
settings_tool() {
    case $1 in
    gsettings | kwriteconfig5 | kwriteconfig6 | kreadconfig5 | kreadconfig6 | qdbus | qdbus-qt5 | qdbus6 | gdbus) return 0 ;;
    esac
    return 1
}

# Runs a settings tool, with its output and its errors where the caller sends them, for at most
# settings_limit seconds. One that takes longer is ended with whatever it started (SIGTERM, and SIGKILL
# a second later for one that ignores SIGTERM), and the status is 124. A tool that did not answer in
# this action is not asked again (status 124 at once): what held it holds the next call too. The
# caller tells no_answer, since a call in a command substitution cannot note it here.
limited() {
    case $unanswered in
    *" $1 "*) return 124 ;;
    esac
    timeout -k 1 "$settings_limit" "$@"
    limited_status=$?
    # The SIGKILL reaches timeout too (137), and the shell notes that kill where the tool's errors go:
    # every caller reads them or sends them nowhere.
    [ "$limited_status" -eq 137 ] && return 124
    return "$limited_status"
}

# Says that a settings tool did not answer in time, and notes it, so that it is not asked again.
no_answer() {
    case $unanswered in
    *" $1 "*) ;;
    *) unanswered="${unanswered:- }$1 " ;;
    esac
    case $1 in
    qdbus | qdbus-qt5 | qdbus6 | gdbus) say "$(failure_of "$1") (not within $settings_limit seconds)" ;;
    *) say "$(failure_of "$1") (the settings store did not answer within $settings_limit seconds)" ;;
    esac
}

# Runs a tool with its output discarded. A tool that fails, or that ends with 0 after a GLib warning
# or critical message, gives the action's one line and a non-zero status; other words on stderr from a
# tool that succeeded (a toolkit's notice) are not a failure. The line says what did not happen, then,
# in brackets, the tool's own words on it (see tool_error). An argument that holds a line break (a
# name) is written with "\n" in those words, so that it does not cut them short. A settings tool has
# the time limit, and the line says when it did not answer in time.
run() {
    if ! has "$1"; then
        say "$1 is not installed"
        return 127
    fi
    if settings_tool "$1"; then
        run_err=$(limited "$@" 2>&1 >/dev/null)
        run_status=$?
        if [ "$run_status" -eq 124 ]; then
            no_answer "$1"
            return 124
        fi
    else
        run_err=$("$@" 2>&1 >/dev/null)
        run_status=$?
    fi
    [ "$run_status" -eq 0 ] && ! glib_failure "$run_err" && return 0
    for run_arg in "$@"; do
        case $run_arg in
        *"$newline"*)
            replace "$run_arg" "$newline" '\n'
            replace "$run_err" "$run_arg" "$replaced"
            run_err=$replaced
            ;;
        esac
    done
    run_detail=$(tool_error "$1" "$run_err" "$run_status")
    say "$(failure_of "$1")${run_detail:+ ($run_detail)}"
    [ "$run_status" -ne 0 ] || run_status=1
    return "$run_status"
}

# Starts a program (a window, a long-lived helper) in a session of its own and does not wait for it.
# It gets none of our standard streams: a caller reading our output must not wait for the window.
detach() {
    if ! has "$1"; then
        say "$1 is not installed"
        return 127
    fi
    setsid -f "$@" </dev/null >/dev/null 2>&1
}

# The first of the given tools that is installed.
first_of() {
    for first_tool in "$@"; do
        if has "$first_tool"; then
            echo "$first_tool"
            return 0
        fi
    done
    return 1
}

config_home() { printf '%s\n' "${XDG_CONFIG_HOME:-$HOME/.config}"; }
data_home() { printf '%s\n' "${XDG_DATA_HOME:-$HOME/.local/share}"; }

# A text as a GVariant string literal, the form gsettings reads values in.
gvariant_string() {
    printf "'%s'" "$(printf '%s' "$1" | sed "s/\\\\/\\\\\\\\/g; s/'/\\\\'/g")"
}

# Saves VALUE under KEY of SCHEMA, with VALUE in the form gsettings prints it, and the schema found
# in DIR when DIR is not empty. gsettings can end with status 0 and no word although its store was out
# of reach (the warning comes from a thread that its exit can outrun), so the value is read back: a
# value that was not kept is a setting that could not be saved.
gset_in() {
    if [ -n "$1" ]; then
        run gsettings --schemadir "$1" set "$2" "$3" "$4" || return
        kept gsettings "$4" gsettings --schemadir "$1" get "$2" "$3"
    else
        run gsettings set "$2" "$3" "$4" || return
        kept gsettings "$4" gsettings get "$2" "$3"
    fi
}

# Whether a setting reads back as VALUE through the settings tool's command that follows. Where it does
# not, says so as the failure of the tool WRITER that saved it, or says that the reader did not answer,
# and fails.
kept() {
    kept_writer=$1
    kept_value=$2
    shift 2
    kept_read=$(limited "$@" 2>/dev/null)
    kept_status=$?
    [ "$kept_read" = "$kept_value" ] && return 0
    if [ "$kept_status" -eq 124 ]; then
        no_answer "$1"
        return 124
    fi
    say "$(failure_of "$kept_writer") (the settings store did not keep it)"
    return 1
}

gset() { gset_in "" "$@"; }

# Shows the picture (or slideshow) at a file URI on GNOME's desktop, in the light and the dark style.
# Fails when the picture's setting could not be saved.
gnome_picture() {
    gnome_uri=$(gvariant_string "$1")
    gset org.gnome.desktop.background picture-uri "$gnome_uri" || return
    gset org.gnome.desktop.background picture-uri-dark "$gnome_uri"
    # Placed as 'none', no picture shows at all. The picture's setting is saved by now: a placement that
    # cannot be read is said, and the picture stays.
    gnome_placing=$(limited gsettings get org.gnome.desktop.background picture-options 2>/dev/null)
    case $? in
    124) no_answer gsettings ;;
    0) [ "$gnome_placing" != "'none'" ] || gset org.gnome.desktop.background picture-options "'zoom'" ;;
    esac
    return 0
}

# Saves VALUE under KEY of GROUP in KDE's configuration FILE, with the desktop's own tool. The tool
# ends with status 0 and no word when it cannot replace the file (a folder in its place), so the value
# is read back, as the text it was written as, by the reader of the same version: a value that was not
# kept is a setting that could not be saved. Without that reader, the tool's status is all there is.
kwrite() {
    kwrite_tool=$(first_of kwriteconfig5 kwriteconfig6) || {
        say "kwriteconfig5 is not installed"
        return 127
    }
    run "$kwrite_tool" --file "$1" --group "$2" --key "$3" -- "$4" || return
    kread_tool=kreadconfig${kwrite_tool#kwriteconfig}
    has "$kread_tool" || return 0
    kept "$kwrite_tool" "$4" "$kread_tool" --file "$1" --group "$2" --key "$3"
}

# A call on the session bus of a KDE session.
qdbus_call() {
    qdbus_tool=$(first_of qdbus qdbus-qt5 qdbus6) || {
        say "qdbus is not installed"
        return 127
    }
    run "$qdbus_tool" "$@"
}

# Runs a fixed script in Plasma's shell (panels, widgets, wallpapers). Callers never put their
# arguments' text into it unencoded: see uri_encode.
plasma_script() {
    qdbus_call org.kde.plasmashell /PlasmaShell org.kde.PlasmaShell.evaluateScript "$1"
}

# A Plasma shell statement that runs BODY for each panel that holds a task manager: KDE's dock.
plasma_task_panels() {
    plasma_script "panels().forEach(function (p) { if (p.widgets().some(function (w) { return /taskmanager|icontasks/.test(w.type); })) { $1 } });"
}

# A Plasma shell statement that writes KEY=VALUE into the Appearance settings of every digital clock.
plasma_clock() {
    plasma_script "panels().concat(desktops()).forEach(function (c) { c.widgets('org.kde.plasma.digitalclock').forEach(function (w) { w.currentConfigGroup = ['Appearance']; w.writeConfig('$1', $2); w.reloadConfig(); }); });"
}

# Percent-encodes every byte but the unreserved ones and "/": the path part of a file URI, and a
# form that can stand inside a quoted literal of any language without escaping anything.
uri_encode() {
    printf '%s' "$1" | od -An -v -tx1 | LC_ALL=C awk '
        BEGIN {
            for (i = 0; i < 256; i++) {
                byte = sprintf("%02x", i)
                if (i == 45 || i == 46 || i == 47 || i == 95 || i == 126 || (i >= 48 && i <= 57) ||
                    (i >= 65 && i <= 90) || (i >= 97 && i <= 122))
                    as_is[byte] = sprintf("%c", i)
                else
                    as_is[byte] = "%" toupper(byte)
            }
        }
        { for (i = 1; i <= NF; i++) printf "%s", as_is[$i] }
    '
}

# The file URI of an absolute path.
file_uri() { printf 'file://%s' "$(uri_encode "$1")"; }

# A whole number from 0 to 100, given without sign or leading zeros; says so and fails otherwise.
percent() {
    case $1 in
    '' | *[!0-9]* | 0?*) ;;
    *)
        if [ "$1" -le 100 ]; then
            echo "$1"
            return 0
        fi
        ;;
    esac
    say "not a level from 0 to 100: $1"
    return 1
}

# Volume or mute of the default sink or source, through PipeWire or else PulseAudio.
# audio sink|source volume|mute VALUE (a percentage, or 1/0)
audio() {
    if has wpctl; then
        if [ "$1" = sink ]; then node=@DEFAULT_AUDIO_SINK@; else node=@DEFAULT_AUDIO_SOURCE@; fi
        if [ "$2" = volume ]; then run wpctl set-volume "$node" "$3%"; else run wpctl set-mute "$node" "$3"; fi
    elif has pactl; then
        if [ "$1" = sink ]; then node=@DEFAULT_SINK@; else node=@DEFAULT_SOURCE@; fi
        if [ "$2" = volume ]; then suffix=%; else suffix=; fi
        run pactl "set-$1-$2" "$node" "$3$suffix"
    else
        say "neither wpctl nor pactl is installed"
    fi
}

# Tells the music player what to do: the one the import encoder is set for when it runs, so that a
# browser tab does not get the command, else any other.
player() { run playerctl -p rhythmbox,%any "$@"; }

# Whether a settings schema comes with the system (its source among the system's data folders).
has_schema() {
    schema_dirs=${XDG_DATA_DIRS:-/usr/local/share:/usr/share}:
    while [ -n "$schema_dirs" ]; do
        schema_dir=${schema_dirs%%:*}
        schema_dirs=${schema_dirs#*:}
        [ -n "$schema_dir" ] && [ -f "$schema_dir/glib-2.0/schemas/$1.gschema.xml" ] && return 0
    done
    return 1
}

# The Dash to Dock extension's settings on GNOME: installed with the system (its schema among the
# system's) or by the user (its schema only in the extension's own folder).
dock_schema=org.gnome.shell.extensions.dash-to-dock
dock_set() {
    if has_schema "$dock_schema"; then
        gset "$dock_schema" "$@"
        return
    fi
    for dock_dir in "$(data_home)" /usr/local/share /usr/share; do
        dock_dir=$dock_dir/gnome-shell/extensions/dash-to-dock@micxgx.gmail.com/schemas
        if [ -f "$dock_dir/gschemas.compiled" ]; then
            gset_in "$dock_dir" "$dock_schema" "$@"
            return
        fi
    done
    unavailable "the Dash to Dock extension is not installed"
}

# Dash to Dock's settings show only while GNOME Shell has the extension enabled: by the user (and
# user extensions not disabled as a whole), or, for Ubuntu's copy of it, by an Ubuntu session.
# Says so when it is not; where GNOME Shell's settings cannot be read, says nothing, unless the store
# did not answer.
dock_check() {
    has_schema org.gnome.shell || return 0
    dock_on=$(dock_read enabled-extensions) &&
        dock_off=$(dock_read disabled-extensions) &&
        dock_user_off=$(dock_read disable-user-extensions)
    case $? in
    0) ;;
    124)
        say "the setting is saved, but whether the Dash to Dock extension is enabled could not be read (the settings store did not answer within $settings_limit seconds)"
        return 0
        ;;
    *) return 0 ;;
    esac
    case $dock_off in
    *"'dash-to-dock@micxgx.gmail.com'"*) ;;
    *)
        case $dock_on in
        *"'dash-to-dock@micxgx.gmail.com'"*) [ "$dock_user_off" = true ] || return 0 ;;
        esac
        ;;
    esac
    case ":${XDG_CURRENT_DESKTOP-}:" in
    *:ubuntu:*)
        case $dock_off in
        *"'ubuntu-dock@ubuntu.com'"*) ;;
        *) return 0 ;;
        esac
        ;;
    esac
    say "the Dash to Dock extension is not enabled: the setting is saved and takes effect when it is"
}

# One of GNOME Shell's settings, for dock_check.
dock_read() { limited gsettings get org.gnome.shell "$1" 2>/dev/null; }

# Empties the user's trash with the desktop's own tool, which empties the trash of every volume and
# tells the file manager. The tool can miss items of the home trash that it has not seen arrive (the
# trash service keeps its own view of it), so whatever it left there is removed afterwards.
empty_trash() {
    if [ "$(desktop)" = kde ]; then
        trash_tool=$(first_of ktrash5 trash-empty gio)
    else
        trash_tool=$(first_of gio trash-empty)
    fi
    case $trash_tool in
    gio) run gio trash --empty ;;
    ktrash5) run ktrash5 --empty ;;
    trash-empty) run trash-empty ;;
    esac
    trash_home=$(data_home)/Trash
    for trash_dir in "$trash_home/files" "$trash_home/info"; do
        [ -d "$trash_dir" ] && run find "$trash_dir" -mindepth 1 -maxdepth 1 -exec rm -rf -- {} +
    done
    rm -f -- "$trash_home/directorysizes"
}

# An item's path made absolute against the working folder.
absolute() {
    case $1 in
    /*) printf '%s\n' "$1" ;;
    *) printf '%s/%s\n' "$PWD" "$1" ;;
    esac
}

# Labels are one colour tag among the comma-separated tags of the user.xdg.tags attribute, which file
# managers show; index 1 to 7 is the tag's place in this list, 0 no colour tag.
label_tags_of() {
    getfattr --absolute-names --only-values -n user.xdg.tags -- "$1" 2>/dev/null
}

# The label index of one tag (compared without case and surrounding blanks), or nothing.
label_index_of_tag() {
    label_tag=$(printf '%s' "$1" | sed 's/^[[:space:]]*//; s/[[:space:]]*$//' | tr '[:upper:]' '[:lower:]')
    label_i=1
    for label_colour in orange red yellow blue purple green gray; do
        if [ "$label_tag" = "$label_colour" ]; then
            echo "$label_i"
            return
        fi
        label_i=$((label_i + 1))
    done
}

label_colour_name() {
    set -- "$1" Orange Red Yellow Blue Purple Green Gray
    shift "$1"
    printf '%s\n' "$1"
}
