# libFuzzer runs: the bank check on arbitrary bytes, and every export on the
# banks that pass it, each for FUZZ_SECONDS (60) from a copy of the seed
# corpus in a temporary directory. A crash, a sanitizer report, a guard band
# or clip violation, or a timeout fails the step.
set -euo pipefail
source "$(dirname "$0")/../lib/step.sh"
dir=build/ci-fuzz
seconds="${FUZZ_SECONDS:-60}"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DSPRBANK_FUZZ=ON -DSPRBANK_BUILD_TESTS=OFF -DSPRBANK_BUILD_BENCH=OFF -DSPRBANK_BUILD_TOOLS=OFF >/dev/null
cmake --build "$dir" -j "$JOBS"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in validate draw; do
    mkdir -p "$work/$target"
    cp fuzz/corpus/* "$work/$target/"
    echo "--- fuzzing $target for $seconds s"
    "$dir/fuzz/sprbank_fuzz_$target" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 \
        -artifact_prefix="$work/" "$work/$target" 2>"$work/$target.log" || {
        tail -n 60 "$work/$target.log"
        exit 1
    }
    grep -E '^#[0-9]+[[:space:]]+DONE|^stat::' "$work/$target.log"
    echo "corpus: $(ls "$work/$target" | wc -l) inputs"
done
