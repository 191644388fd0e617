#!/bin/sh
# Stands in for a desktop tool: appends its name and argv (fields joined by " | ") to $STUB_LOG, and
# then, by its name:
#   in $STUB_FAIL   says two lines on stderr and fails with status 1;
#   in $STUB_QUIET  fails with status 4 and says nothing;
#   in $STUB_WARN   succeeds with a GLib warning on stderr, as gsettings does without its store;
#   in $STUB_NOISE  succeeds with a harmless toolkit notice on stderr;
# else it succeeds, printing the answer of the first line "PATTERN => ANSWER" of the file $STUB_ANSWERS
# whose glob PATTERN matches its log line, and of the one query the brightness tool reads back.
name=${0##*/}
line=$name
for argument in "$@"; do line="$line | $argument"; done
printf '%s\n' "$line" >>"$STUB_LOG"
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
esac
exit 0
