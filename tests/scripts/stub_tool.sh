#!/bin/sh
# Stands in for a desktop tool: appends its name and argv (fields joined by " | ") to $STUB_LOG, fails
# when its name is listed in $STUB_FAIL, and answers the one query the scripts read back.
name=${0##*/}
{
    printf '%s' "$name"
    for argument in "$@"; do printf ' | %s' "$argument"; done
    printf '\n'
} >>"$STUB_LOG"
case " ${STUB_FAIL-} " in
*" $name "*)
    echo "$name: failed on purpose" >&2
    echo "$name: and said more" >&2
    exit 1
    ;;
esac
case "$name $*" in
qdbus*brightnessMax) echo 1000 ;;
esac
exit 0
