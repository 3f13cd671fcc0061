# Native build (g++ and clang, warnings as errors) and the full test suite.
set -euo pipefail
for cxx in g++ clang++; do
    cc=gcc; [ "$cxx" = clang++ ] && cc=clang
    dir=build/ci-$cc
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=$cc -DCMAKE_CXX_COMPILER=$cxx \
        -DSPRBANK_WERROR=ON >/dev/null
    cmake --build "$dir" -j "$JOBS"
done
ctest --test-dir build/ci-gcc -j "$JOBS" --output-on-failure
