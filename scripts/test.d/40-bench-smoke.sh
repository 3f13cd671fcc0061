# The benchmarks of the native g++ tree: run each executable once, very
# briefly, so that a benchmark that crashes or a peer library that fails to
# start without a display shows up here. No timing is judged.
set -euo pipefail
source "$(dirname "$0")/../lib/step.sh"
native_build gcc
tree=$(native_dir gcc)
# The driver that loads the shared library by name needs no benchmark framework.
"$tree/sprbank_dll_bench" --min-time 0 --repetitions 1 >/dev/null
dir=$tree/bench
[ -x "$dir/sprbank_bench" ] || { echo "benchmarks not built (Google Benchmark missing)"; exit 0; }
"$dir/sprbank_bench" --benchmark_filter='^(W1/sprbank/key28|kernels/scalar/copy16Direct/4|bySize/16)$' \
    --benchmark_min_time=0.001 >/dev/null
if [ -x "$dir/sprbank_compare" ]; then
    SDL_VIDEODRIVER=dummy "$dir/sprbank_compare" --benchmark_filter='^W(1|6-8888)/' --benchmark_min_time=0.001 >/dev/null
fi
echo "benchmark smoke run: 1 passed, 0 failed"
