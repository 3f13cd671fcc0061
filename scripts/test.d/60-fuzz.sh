# libFuzzer runs, each from a copy of its seeds in a temporary directory: the
# bank check on arbitrary bytes and every export on the banks that pass it,
# for FUZZ_SECONDS (60) each, from the bank corpus; the manifest reader and
# the PNG reader and encoder of the files library, for FUZZ_INPUT_SECONDS
# (30) each, from fuzz/manifests and the test images, with no allocation
# above 64 MB (their inputs are small images). A crash, a sanitizer report, a
# guard band or clip violation, a bank that fails the check, an allocation
# above the limit or a timeout fails the step.
set -euo pipefail
source "$(dirname "$0")/../lib/step.sh"
dir=build/ci-fuzz
seconds="${FUZZ_SECONDS:-60}"
inputSeconds="${FUZZ_INPUT_SECONDS:-30}"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DSPRBANK_FUZZ=ON -DSPRBANK_BUILD_TESTS=OFF -DSPRBANK_BUILD_BENCH=OFF -DSPRBANK_BUILD_TOOLS=OFF >/dev/null
cmake --build "$dir" -j "$JOBS"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# target, seconds, largest allocation in MB (0: libFuzzer's memory limit), seed files
runs=(
    "validate $seconds 0 fuzz/corpus/*"
    "draw $seconds 0 fuzz/corpus/*"
    "manifest $inputSeconds 64 fuzz/manifests/*"
    "png $inputSeconds 64 tests/data/*.png"
)
for run in "${runs[@]}"; do
    read -r target limit mallocMb seeds <<<"$run"
    mkdir -p "$work/$target"
    # shellcheck disable=SC2086 # the seeds are a glob
    cp $seeds "$work/$target/"
    echo "--- fuzzing $target for $limit s"
    "$dir/fuzz/sprbank_fuzz_$target" -max_total_time="$limit" -timeout=20 -malloc_limit_mb="$mallocMb" \
        -print_final_stats=1 -artifact_prefix="$work/" "$work/$target" 2>"$work/$target.log" || {
        tail -n 60 "$work/$target.log"
        exit 1
    }
    grep -E '^#[0-9]+[[:space:]]+DONE|^stat::' "$work/$target.log"
    echo "corpus: $(ls "$work/$target" | wc -l) inputs"
done
