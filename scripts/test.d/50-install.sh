# Installs the library into a scratch prefix and builds the C consumer against
# it twice: with pkg-config and cc, and with CMake's find_package.
set -euo pipefail
source "$(dirname "$0")/../lib/step.sh"
dir=build/install
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSPRBANK_WERROR=ON \
    -DSPRBANK_BUILD_TESTS=OFF -DSPRBANK_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" -j "$JOBS"
cmake --install "$dir" --prefix "$prefix" >/dev/null
(cd "$prefix" && find . -type f -o -type l | sort)

# The shared library carries its soname; only the public targets are exported:
# the two libraries and the sprbank command.
grep -q 'SONAME.*\[libsprbank\.so\.0\]' <<<"$(readelf -d "$prefix/lib/libsprbank.so")" ||
    { echo "libsprbank.so has no soname libsprbank.so.0" >&2; exit 1; }
targets=$(sed -nE 's/^add_(library|executable)\(([^ ]+) .*IMPORTED.*/\2/p' "$prefix"/lib/cmake/sprbank/sprbankTargets.cmake |
    sort | tr '\n' ' ')
[ "$targets" = "sprbank::sprbank sprbank::sprbank-tool sprbank::static " ] ||
    { echo "exported targets: $targets" >&2; exit 1; }
if grep -q 'sprbank_objects\|sprbank_warnings' "$prefix"/lib/cmake/sprbank/*.cmake; then
    echo "internal targets leak into the package" >&2
    exit 1
fi

# pkg-config: shared, then fully static (which needs Libs.private).
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
out=$dir/consumer-pc
mkdir -p "$out"
cc -std=c11 -Wall -Wextra -Wpedantic -Werror tests/consumer/consumer.c -o "$out/consumer_shared" \
    $(pkg-config --cflags --libs sprbank) -Wl,-rpath,"$(pkg-config --variable=libdir sprbank)"
cc -std=c11 -Wall -Wextra -Wpedantic -Werror -static tests/consumer/consumer.c -o "$out/consumer_static" \
    $(pkg-config --cflags --static --libs sprbank)
"$out/consumer_shared"
"$out/consumer_static"

# CMake package; its build makes a bank with the exported sprbank command,
# which both programs then read and draw.
rm -rf "$dir/consumer-cmake"
cmake -S tests/consumer -B "$dir/consumer-cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$dir/consumer-cmake" -j "$JOBS"
[ -s "$dir/consumer-cmake/foot.spr" ] || { echo "the consumer's build made no bank with sprbank::sprbank-tool" >&2; exit 1; }
"$dir/consumer-cmake/consumer_sprbank" "$dir/consumer-cmake/foot.spr"
"$dir/consumer-cmake/consumer_static" "$dir/consumer-cmake/foot.spr"
