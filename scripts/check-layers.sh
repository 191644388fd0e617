#!/usr/bin/env bash
# Shows the layering of src/ and fails on an arrow that runs the wrong way.
#   platform <- core <- resources, actions <- windows <- app
# Each folder of src/ may include its own headers and those of the folders below it, never one above
# it or beside it; core holds no widget; no header reaches itself again through other headers.
# Prints every folder-to-folder arrow with its number of includes. Run: bash scripts/check-layers.sh
set -uo pipefail
cd "$(dirname "$0")/../src"

declare -A allowed=(
    [platform]="platform"
    [core]="platform core"
    [resources]="platform core resources"
    [actions]="platform core actions"
    [windows]="platform core resources actions windows"
    [app]="platform core resources actions windows app"
)
order=(platform core resources actions windows app)
failed=0

# Every quoted include as "file<TAB>included path".
edges=$(grep -rHo --include='*.h' --include='*.cpp' '^#include "[^"]*"' . |
    sed -E 's#^\./##; s#:\#include "(.*)"$#\t\1#')

for folder in $(ls -d */ | tr -d /); do
    if [[ -z "${allowed[$folder]+x}" ]]; then
        echo "src/$folder/ belongs to no layer: add it to scripts/check-layers.sh"
        failed=1
    fi
done

echo "Arrows between the folders of src/ (includes):"
while IFS=$'\t' read -r file included; do
    from=${file%%/*}
    to=${included%%/*}
    [[ "$included" == */* ]] || continue # a generated or local header of the same folder
    [[ -n "${allowed[$from]+x}" ]] || continue
    if [[ " ${allowed[$from]} " != *" $to "* ]]; then
        echo "  WRONG WAY: src/$file includes \"$included\" ($from may include: ${allowed[$from]})"
        failed=1
    fi
done <<<"$edges"
counts=$(awk -F'\t' '{ split($1, f, "/"); split($2, t, "/"); if (t[2] != "" && f[1] != t[1]) n[f[1] " " t[1]]++ }
    END { for (k in n) print k, n[k] }' <<<"$edges")
for from in "${order[@]}"; do
    for to in "${order[@]}"; do
        count=$(awk -v k="$from $to" '$1 " " $2 == k { print $3 }' <<<"$counts")
        [[ -n "$count" ]] && printf '  %-9s -> %-9s %3d\n' "$from" "$to" "$count"
    done
done

# core is the program without its windows: no widget class reaches it.
widgets=$(grep -rnE '#include <Q(Widget|Application|MainWindow|CheckBox|LineEdit|PushButton|Label|ComboBox|Slider|RadioButton|TabWidget|Menu|MenuBar|ToolBar|TreeWidget|GroupBox|ButtonGroup|Dialog|MessageBox)>' core)
if [[ -n "$widgets" ]]; then
    echo "core includes widgets:"
    echo "$widgets"
    failed=1
fi

# No circle of files through a header: the header-to-header includes sort topologically.
cycle=$(awk -F'\t' '$1 ~ /\.h$/ { print $2, $1 }' <<<"$edges" | tsort 2>&1 >/dev/null)
if [[ -n "$cycle" ]]; then
    echo "Headers that include one another in a circle:"
    echo "$cycle"
    failed=1
fi

if ((failed)); then
    echo "Layering: FAILED"
    exit 1
fi
echo "Layering: every arrow runs down; no header circle."
