# The kernel tables one by one: a build without any SIMD code, then the SIMD
# build's tests with the AVX2 table turned off (so the SSE2 rows draw every
# family) and with every SIMD table turned off.
set -euo pipefail
dir=build/ci-scalar
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSPRBANK_SCALAR=ON -DSPRBANK_WERROR=ON \
    -DSPRBANK_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" -j "$JOBS"
ctest --test-dir "$dir" -j "$JOBS" --output-on-failure

# The native g++ tree, configured as the native step configures it, so that a
# tree that step left is reused as it is.
simd=build/ci-gcc
cmake -S . -B "$simd" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
    -DSPRBANK_WERROR=ON >/dev/null
cmake --build "$simd" -j "$JOBS"
echo "--- AVX2 table turned off"
SPRBANK_DISABLE=avx2 ctest --test-dir "$simd" -j "$JOBS" --output-on-failure
echo "--- every SIMD table turned off"
SPRBANK_FORCE_SCALAR=1 ctest --test-dir "$simd" -j "$JOBS" --output-on-failure
