# Runs every command of the README's shell blocks, as written and in order,
# in one shell in a scratch copy of the repository (HOME pointing into the
# scratch folder too), so that none can drift from what the project does.
# A few cannot run as they stand; the table below says how each of those is
# covered, and a command there that the README no longer has fails the check.
set -euo pipefail
root=$PWD
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/repo" "$scratch/home"

# Commands not run as they stand, and how each is covered instead:
#   entry          the CI entry point, which is what runs this check
#   step           a scripts/test.d step (bash scripts/test.d/NAME), run by scripts/test
#   display        run under a virtual X display
#   window N       run under a virtual X display for N seconds, then stopped
#   append ARGS    run with ARGS added, which bound a long job's time
#   serve          a server: started on a free port, its page fetched at the
#                  address it prints, then stopped
declare -A how=(
    [".ci/run"]="entry"
    ["sdl_host"]="window 5"
    ["sdl_host --frames 210 --screenshot shot.png"]="display"
    ["bench/compare"]="append --benchmark_filter=^W1/ --benchmark_min_time=0.001 --benchmark_repetitions=1"
    ["build/compare/bench/sprbank_bench"]="append --benchmark_filter=^bySize/16$ --benchmark_min_time=0.001"
    ["bench/dll-compare"]="append --filter W1/key28 --min-time 0"
    ["bench/wasm"]="append --min-time 0.001 --rounds 1"
    ["scripts/web"]="serve"
    ["bash scripts/test.d/40-windows-i686.sh"]="step"
    ["bash scripts/test.d/41-windows-x86_64.sh"]="step"
    ["bash scripts/test.d/42-arm64.sh"]="step"
)

# The commands: lines of ```sh blocks, continuation lines joined, blank and
# comment lines dropped, a trailing comment (a space, #, a space) cut off.
mapfile -t commands < <(awk '
    /^```sh$/ { inside = 1; next }
    /^```/    { inside = 0; next }
    inside {
        line = $0
        if (held != "") { line = held " " line; held = "" }
        if (line ~ /\\$/) { held = substr(line, 1, length(line) - 1); next }
        sub(/[ \t]+#( .*)?$/, "", line)
        if (line ~ /^[ \t]*(#|$)/) next
        print line
    }' README.md)
[ ${#commands[@]} -gt 0 ] || { echo "README.md: no shell commands found" >&2; exit 1; }

declare -A seen=()
for cmd in "${commands[@]}"; do seen[$cmd]=1; done
stale=0
for cmd in "${!how[@]}"; do
    [ -n "${seen[$cmd]:-}" ] || { echo "85-readme: the README has no command '$cmd' any more" >&2; stale=1; }
done
[ $stale = 0 ] || exit 1

# The scratch copy: tracked files and new ones not ignored, as a user's
# checkout would have them.
if git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
    git -C "$root" ls-files -z -co --exclude-standard | (cd "$root" && xargs -0 cp --parents -t "$scratch/repo")
else
    tar -C "$root" --exclude=./build -cf - . | tar -C "$scratch/repo" -xf -
fi

# One script, the commands in order, each reporting itself and stopping the
# run when it fails.
script=$scratch/readme.sh
{
    echo 'set -uo pipefail'
    echo 'fail() { echo "85-readme: README command failed (status $1): $2" >&2; exit 1; }'
    n=0
    for cmd in "${commands[@]}"; do
        n=$((n + 1))
        mode=${how[$cmd]:-run}
        quoted=$(printf '%q' "$cmd")
        echo "echo \"--- \"$quoted"
        case $mode in
        run) echo "$cmd || fail \$? $quoted" ;;
        display) echo "xvfb-run -a -s '-screen 0 1024x768x24' $cmd || fail \$? $quoted" ;;
        window\ *)
            echo "timeout ${mode#window } xvfb-run -a -s '-screen 0 1024x768x24' $cmd"
            echo "status=\$?; [ \$status = 124 ] || fail \$status $quoted" ;;
        append\ *) echo "$cmd ${mode#append } || fail \$? $quoted" ;;
        serve)
            echo "PORT=0 $cmd >serve.log 2>&1 & server=\$!"
            echo "until grep -q 'at http://127.0.0.1:' serve.log; do kill -0 \$server 2>/dev/null || break; sleep 1; done"
            echo "url=\$(grep -o 'http://127.0.0.1:[0-9]*/' serve.log | head -1)"
            echo "node -e 'fetch(process.argv[1]).then((r) => process.exit(r.ok ? 0 : 1), () => process.exit(1))' \"\$url\""
            echo "status=\$?; kill \$server 2>/dev/null; wait \$server 2>/dev/null"
            echo "[ \$status = 0 ] || { cat serve.log >&2; fail \$status $quoted; }" ;;
        step)
            file=${cmd#bash }
            [ -f "$root/$file" ] && [[ $file == scripts/test.d/*.sh ]] ||
                { echo "85-readme: '$cmd' is no scripts/test.d step" >&2; exit 1; }
            echo "echo '    (a scripts/test.d step: run by scripts/test)'" ;;
        entry) echo "echo '    (the CI entry point: it runs this check)'" ;;
        *) echo "85-readme: unknown way '$mode' for '$cmd'" >&2; exit 1 ;;
        esac
    done
    echo "echo \"README: $n commands covered\""
} >"$script"

# Builds that the commands start keep to the jobs CI allows.
cd "$scratch/repo"
HOME=$scratch/home CMAKE_BUILD_PARALLEL_LEVEL=${JOBS:-4} bash "$script"
