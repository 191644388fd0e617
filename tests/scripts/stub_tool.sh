#!/bin/sh
# Stands in for a desktop tool: appends its name and argv (fields joined by " | ") to $STUB_LOG, and
# then, when that line matches the glob $STUB_HANG, hangs: it waits far longer than any action may,
# on a child of its own, and notes both processes in $STUB_LOG.pids; with $STUB_DEAF set, both ignore
# SIGTERM. Else, by its name:
#   in $STUB_FAIL   says two lines on stderr and fails with status 1;
#   in $STUB_QUIET  fails with status 4 and says nothing;
#   in $STUB_WARN   succeeds with a GLib warning on stderr, as gsettings does without its store;
#   in $STUB_NOISE  succeeds with a harmless toolkit notice on stderr;
#   in $STUB_SAYS   says $STUB_SAID on stderr and, when $STUB_STATUS is not 0, fails with that status;
# else it succeeds, printing the answer of the first line "PATTERN => ANSWER" of the file $STUB_ANSWERS
# whose glob PATTERN matches its log line, and of the one query the brightness tool reads back.
# gsettings keeps what it sets (in $STUB_LOG.settings) and gives it back when asked, before any answer,
# as its store does; in $STUB_LOSE it keeps nothing, and says nothing, as it can when its store is out
# of reach. kwriteconfig5 and kreadconfig5 do the same with KDE's files (in $STUB_LOG.kconfig): in
# $STUB_LOSE, kwriteconfig5 keeps nothing, as when a folder stands where its file should be. KDE's
# tools of version 6 do as those of version 5.
name=${0##*/}
line=$name
for argument in "$@"; do line="$line | $argument"; done
printf '%s\n' "$line" >>"$STUB_LOG"
if [ -n "${STUB_HANG-}" ]; then
    # shellcheck disable=SC2254 # the pattern is a glob on purpose
    case $line in
    $STUB_HANG)
        [ -z "${STUB_DEAF-}" ] || trap '' TERM
        sleep 600 &
        printf '%s\n' "$$" "$!" >>"$STUB_LOG.pids"
        wait
        exit 0
        ;;
    esac
fi
case " ${STUB_FAIL-} " in
*" $name "*)
    echo "$name: failed on purpose" >&2
    echo "$name: and said more" >&2
    exit 1
    ;;
esac
case " ${STUB_QUIET-} " in
*" $name "*) exit 4 ;;
esac
case " ${STUB_WARN-} " in
*" $name "*)
    printf '\n(process:4242): dconf-WARNING **: 20:52:30.944: failed to commit changes to dconf: Could not connect: No such file or directory\n' >&2
    exit 0
    ;;
esac
case " ${STUB_NOISE-} " in
*" $name "*) echo 'qt.qpa.xcb: could not connect to display' >&2 ;;
esac
case " ${STUB_SAYS-} " in
*" $name "*)
    printf '%s' "${STUB_SAID-}" >&2
    [ "${STUB_STATUS:-0}" -eq 0 ] || exit "$STUB_STATUS"
    ;;
esac
# A value gsettings was given in this case is what its store now holds; an answer, what it held before.
if [ "$name $1" = "gsettings get" ] || [ "$name $1 $3" = "gsettings --schemadir get" ]; then
    [ "$1" = --schemadir ] && shift 2
    kept=$(awk -F'|' -v s="$2" -v k="$3" '$1 == s && $2 == k { v = substr($0, length(s) + length(k) + 3) }
        END { if (v != "") print v }' "$STUB_LOG.settings" 2>/dev/null)
    if [ -n "$kept" ]; then
        printf '%s\n' "$kept"
        exit 0
    fi
fi
# KDE's tools: --file F --group G --key K [-- VALUE]; a key never written reads as an empty line.
case $name in
kwriteconfig[56] | kreadconfig[56])
    while [ "$#" -gt 0 ]; do
        case $1 in
        --file) kfile=$2 && shift ;;
        --group) kgroup=$2 && shift ;;
        --key) kkey=$2 && shift ;;
        --)
            kvalue=$2
            break
            ;;
        esac
        shift
    done
    kentry="${kfile-}|${kgroup-}|${kkey-}|"
    : >>"$STUB_LOG.kconfig"
    if [ "${name%config?}" = kread ]; then
        awk -v e="$kentry" 'index($0, e) == 1 { v = substr($0, length(e) + 1) } END { print v }' "$STUB_LOG.kconfig"
        exit 0
    fi
    case " ${STUB_LOSE-} " in
    *" $name "*) ;;
    *) printf '%s%s\n' "$kentry" "${kvalue-}" >>"$STUB_LOG.kconfig" ;;
    esac
    exit 0
    ;;
esac
if [ -f "${STUB_ANSWERS-}" ]; then
    while IFS= read -r answer; do
        # shellcheck disable=SC2254 # the pattern is a glob on purpose
        case $line in
        ${answer%% => *})
            printf '%s\n' "${answer#* => }"
            exit 0
            ;;
        esac
    done <"$STUB_ANSWERS"
fi
case "$name $*" in
qdbus*brightnessMax) echo 1000 ;;
gsettings*)
    [ "$1" = --schemadir ] && shift 2
    case $1 in
    set)
        case " ${STUB_LOSE-} " in
        *" gsettings "*) ;;
        *) printf '%s|%s|%s\n' "$2" "$3" "$4" >>"$STUB_LOG.settings" ;;
        esac
        ;;
    esac
    ;;
esac
exit 0
