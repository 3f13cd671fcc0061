# Sourced by every scripts/test.d step, so that each one also runs on its own
# (bash scripts/test.d/30-scalar.sh on a fresh clone): it works from the
# repository's root and JOBS has its default.
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
: "${JOBS:=$(nproc)}"
export JOBS

# The native trees, build/ci-gcc and build/ci-clang: Release, warnings as
# errors. Every step that uses one configures and builds it through these, so
# they agree on its options; a tree that is there is only brought up to date.
native_dir() { echo "build/ci-$1"; }
native_configure() {
    local cc=$1 cxx
    case $cc in
        gcc) cxx=g++ ;;
        clang) cxx=clang++ ;;
        *) echo "native_configure: gcc or clang, not '$cc'" >&2; return 2 ;;
    esac
    cmake -S . -B "$(native_dir "$cc")" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER="$cc" \
        -DCMAKE_CXX_COMPILER="$cxx" -DSPRBANK_WERROR=ON >/dev/null
}
# native_build CC [TARGET ...]: the whole tree, or the targets named.
native_build() {
    local cc=$1
    shift
    native_configure "$cc"
    local targets=()
    for t in "$@"; do targets+=(--target "$t"); done
    cmake --build "$(native_dir "$cc")" -j "$JOBS" "${targets[@]}"
}

# The SIMD table the library must pick on this machine's processor, which
# the test suites check through SPRBANK_EXPECT_KERNELS: AVX-512 where the x86
# processor has the parts the table uses, else AVX2 where it has that (Wine
# runs the Windows builds on the same processor), else SSE2; NEON on ARM64.
native_kernels() {
    case $(uname -m) in
        x86_64 | i?86)
            if grep -qw avx512f /proc/cpuinfo && grep -qw avx512bw /proc/cpuinfo && grep -qw avx512vl /proc/cpuinfo; then
                echo avx512
            elif grep -qw avx2 /proc/cpuinfo; then echo avx2; else echo sse2; fi ;;
        aarch64 | arm64) echo neon ;;
        *) echo scalar ;;
    esac
}
# expect_kernels NAME: the suites run next must find NAME drawing; the log says so.
expect_kernels() {
    export SPRBANK_EXPECT_KERNELS=$1
    echo "run kernels expected: $1"
}
