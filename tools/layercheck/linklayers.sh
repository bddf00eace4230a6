#!/usr/bin/env bash
# Fails, naming library and symbol, when a module's library needs a symbol
# that no library below it defines but one of its own layer or above does.
# The include check misses such a reach (a declaration repeated by hand, a
# header whose definitions live a layer up), and the static libraries then
# link only beside the whole program.
#   linklayers.sh NM BINARY_DIR
# The layers come from BINARY_DIR/layers.txt; a module's library is
# BINARY_DIR/<side>/lib<side>_<module>.a.
set -eu
nm=$1
bin=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rank=0
while read -r side modules; do
    for module in $modules; do
        lib="$bin/$side/lib${side}_${module}.a"
        if [ ! -f "$lib" ]; then
            echo "$lib: missing; build the project first" >&2
            exit 1
        fi
        # Lower-case types are local to their object and never link across.
        "$nm" --format=posix "$lib" | awk -v rank=$rank -v name="${side}_${module}" '
            NF >= 2 && $2 == "U" { print "U", rank, name, $1 }
            NF >= 2 && $2 ~ /^[TDBRVWGSCu]$/ { print "D", rank, name, $1 }' >>"$work/symbols"
    done
    rank=$((rank + 1))
done <"$bin/layers.txt"

# A need counts when the lowest library defining the symbol is not below the
# one needing it and the needing library does not define it itself.
awk '
    $1 == "D" {
        if (!($4 in lowest) || $2 < lowest[$4])
            lowest[$4] = $2
        own[$3 SUBSEP $4] = 1
        next
    }
    { needs[++count] = $0 }
    END {
        for (i = 1; i <= count; ++i) {
            split(needs[i], need, " ")
            if ((need[4] in lowest) && lowest[need[4]] >= need[2] && !((need[3] SUBSEP need[4]) in own))
                print need[3] ": needs " need[4]
        }
    }' "$work/symbols" | sort -u >"$work/faults"

if [ -s "$work/faults" ]; then
    if command -v c++filt >/dev/null; then c++filt <"$work/faults"; else cat "$work/faults"; fi
    echo "$(wc -l <"$work/faults") symbols needed from a library not below the one needing them" >&2
    exit 1
fi
