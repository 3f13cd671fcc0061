# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer
# (clang, RelWithDebInfo); any finding fails the run.
set -euo pipefail
source "$(dirname "$0")/../lib/step.sh"
dir=build/ci-sanitize
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DSPRBANK_SANITIZE=address,undefined -DSPRBANK_BUILD_BENCH=OFF -DSPRBANK_WERROR=ON >/dev/null
cmake --build "$dir" -j "$JOBS"
expect_kernels "$(native_kernels)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$dir" -j "$JOBS" --output-on-failure
