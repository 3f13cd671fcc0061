# Prints the name of every function include/sprbank.h declares, one a line.
# Fails when a declaration is not on one line in the usual shape, so a new
# export can never slip past the checks that use this list.
set -euo pipefail
header="$(dirname "$0")/../../include/sprbank.h"
decls=$(grep -cE '^[[:space:]]*SPRBANK_API[[:space:]]' "$header" || true)
names=$(sed -nE 's/^[[:space:]]*SPRBANK_API[[:space:]].*SPRBANK_CALL[[:space:]]+([A-Za-z_][A-Za-z0-9_]*)[[:space:]]*\(.*/\1/p' "$header")
count=$(printf '%s\n' "$names" | sed '/^$/d' | wc -l)
if [ "$decls" -eq 0 ] || [ "$count" -ne "$decls" ]; then
    echo "exported-names: $decls declarations but $count names parsed from $header" >&2
    exit 1
fi
printf '%s\n' "$names" | sort
