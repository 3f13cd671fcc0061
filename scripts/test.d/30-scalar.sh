# The kernel tables one by one: a build without any SIMD code, then the SIMD
# build's tests with the AVX2 table turned off (so the SSE2 rows draw every
# family) and with every SIMD table turned off.
set -euo pipefail
source "$(dirname "$0")/../lib/step.sh"
dir=build/ci-scalar
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSPRBANK_SCALAR=ON -DSPRBANK_WERROR=ON \
    -DSPRBANK_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" -j "$JOBS"
expect_kernels scalar
ctest --test-dir "$dir" -j "$JOBS" --output-on-failure
native_build gcc
echo "--- AVX2 table turned off"
case $(native_kernels) in
    avx2 | sse2) expect_kernels sse2 ;;
    *) expect_kernels "$(native_kernels)" ;;
esac
SPRBANK_DISABLE=avx2 ctest --test-dir "$(native_dir gcc)" -j "$JOBS" --output-on-failure
echo "--- every SIMD table turned off"
expect_kernels scalar
SPRBANK_FORCE_SCALAR=1 ctest --test-dir "$(native_dir gcc)" -j "$JOBS" --output-on-failure
