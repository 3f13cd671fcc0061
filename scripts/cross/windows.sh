# Cross-builds the library and the test suite for Windows with mingw-w64
# (argument: i686 or x86_64), checks the DLL's export and import tables and
# its SIMD kernel code, runs the suite under Wine with the best SIMD table of
# this processor drawing, then builds and runs the C consumer against the
# installed tree.
set -euo pipefail
source "$(dirname "$0")/../lib/step.sh"
arch=$1
case $arch in
    i686) dir=build/win32 ;;
    x86_64) dir=build/win64 ;;
    *) echo "usage: $0 i686|x86_64" >&2; exit 2 ;;
esac
triple=$arch-w64-mingw32
root=$PWD
toolchain=$root/cmake/mingw-$arch.cmake
jobs=${JOBS:-4}

# Wine: a prefix inside the build tree, quiet, and no installer prompts.
export WINEPREFIX=$root/$dir/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2>/dev/null || true' EXIT

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DSPRBANK_WERROR=ON -DSPRBANK_GTEST_SOURCE_DIR=/usr/src/googletest >/dev/null
cmake --build "$dir" -j "$jobs"

# Export table: exactly the functions the header declares, by their plain names.
dll=$dir/sprbank.dll
table=$("$triple-objdump" -p "$dll")
exported=$(printf '%s\n' "$table" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
    sed -nE 's/^[[:space:]]*\[[[:space:]]*[0-9]+\][[:space:]]+(.*)$/\1/p' | sort)
declared=$(bash scripts/cross/exported-names.sh)
if [ "$exported" != "$declared" ]; then
    echo "export table of $dll differs from the header (< header, > DLL):" >&2
    diff <(printf '%s\n' "$declared") <(printf '%s\n' "$exported") >&2 || true
    exit 1
fi
echo "$dll exports the $(printf '%s\n' "$declared" | wc -l) declared functions by name"

# Imports: Windows system DLLs only, no mingw runtime.
imports=$(printf '%s\n' "$table" | sed -nE 's/^[[:space:]]*DLL Name:[[:space:]]*(.*)$/\1/p')
bad=$(printf '%s\n' "$imports" | grep -viE '^(kernel32|user32|advapi32|ntdll|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+)\.dll$' || true)
if [ -n "$bad" ]; then
    echo "$dll imports non-system DLLs: $bad" >&2
    exit 1
fi
echo "$dll imports only: $(echo $imports)"

# 32-bit calling convention: cdecl symbols carry one underscore and no @N in
# the import library (stdcall would be _NAME@N).
if [ "$arch" = i686 ]; then
    symbols=$("$triple-nm" "$dir/libsprbank.dll.a")
    for name in $declared; do
        if ! grep -qx "[0-9a-f]* I __imp__$name" <<<"$symbols"; then
            echo "import library has no cdecl symbol for $name" >&2
            exit 1
        fi
    done
    echo "import library: every function is cdecl"
fi

# The SIMD kernels: safe on a processor without them and on Windows stacks.
bash scripts/cross/simd-objects.sh "$arch" "$dir"

expect_kernels "$(native_kernels)"
ctest --test-dir "$dir" -j "$jobs" --output-on-failure

# The installed tree, used by the C consumer through find_package.
stage=$root/$dir/stage
rm -rf "$stage"
cmake --install "$dir" --prefix "$stage" >/dev/null
cmake -S tests/consumer -B "$dir/consumer" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -Dsprbank_DIR="$stage/lib/cmake/sprbank" >/dev/null
cmake --build "$dir/consumer" -j "$jobs"
# Windows finds a DLL beside the program first.
cp "$stage/bin/sprbank.dll" "$dir/consumer/"
wine=$(sed -n 's/^SPRBANK_WINE:FILEPATH=//p' "$dir/CMakeCache.txt")
"$wine" "$dir/consumer/consumer_sprbank.exe"
"$wine" "$dir/consumer/consumer_static.exe"

# The benchmark driver, once and briefly: it loads sprbank.dll by name and
# draws every comparison workload through it. No timing is judged.
"$wine" "$dir/sprbank_dll_bench.exe" --min-time 0 --repetitions 1 >/dev/null
echo "sprbank_dll_bench drew every workload through $dll, run kernels $("$wine" "$dir/sprbank_dll_bench.exe" --kernels | tr -d '\r')"
