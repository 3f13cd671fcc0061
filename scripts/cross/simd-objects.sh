# Checks the SIMD kernel code of a mingw build, which must stay safe where the
# processor lacks the instruction sets and where Windows keeps the stack
# aligned to less than a vector:
#   bash scripts/cross/simd-objects.sh i686|x86_64 BUILD_DIR
# - each kernels_<isa> object holds nothing with external linkage but its
#   table, so no code built for an instruction set runs before cpu.cpp has
#   asked the processor;
# - no aligned vector move with a memory operand is left in them (the
#   assembler turned each into its unaligned form; no other VEX-encoded
#   instruction minds alignment), nor any non-temporal move;
# - on 32-bit Windows, where the stack is aligned to 4 bytes and SSE2's
#   instructions need 16 for their memory operands, every function of theirs
#   that addresses the stack with a vector instruction realigns it first, and
#   so does every other function of sprbank.dll that addresses it with an
#   instruction on a whole XMM register (the 32-bit build takes SSE2 as its
#   baseline); and every function of sprbank.dll whose code names an MMX,
#   YMM, ZMM or mask register or has a VEX- or EVEX-encoded instruction is one
#   of theirs, so the rest runs on a processor with SSE2 alone.
set -euo pipefail
arch=$1
dir=$2
triple=$arch-w64-mingw32
objdump=$triple-objdump
nm=$triple-nm
mapfile -t objects < <(find "$dir/CMakeFiles/sprbank_objects.dir" -name 'kernels_*.obj' ! -name 'kernels_scalar.cpp.obj' | sort)
[ ${#objects[@]} -gt 0 ] || { echo "no SIMD kernel objects in $dir" >&2; exit 1; }

status=0
fail() {
    echo "$*" >&2
    status=1
}
functions=""
for o in "${objects[@]}"; do
    file=$(basename "$o" .cpp.obj)
    exported=$("$nm" -g --defined-only "$o" | awk '{print $3}')
    if [ "$(wc -l <<<"$exported")" -ne 1 ] || ! grep -q 'Kernels' <<<"$exported"; then
        fail "$file exports more than its table: $(echo $exported)"
    fi
    functions+=$("$nm" --defined-only "$o" | awk '$2 ~ /^[tT]$/ && $3 !~ /^\./ {print $3}')$'\n'
    code=$("$objdump" -d --no-show-raw-insn "$o")
    aligned=$(grep -E '\s(v?movdqa|v?movap[sd]|vmovdqa(32|64)|v?movnt[a-z0-9]*)\s[^#]*\(' <<<"$code" || true)
    [ -z "$aligned" ] || fail "$file: aligned or non-temporal vector moves to memory: $(head -3 <<<"$aligned")"
    if [ "$arch" = i686 ]; then
        unaligned=$(awk '
            /^[0-9a-f]+ <.*>:$/ { if (vec && !realign) print name; name = $2; vec = 0; realign = 0; next }
            /and +\$0xff+[cef]0,%esp/ { realign = 1 }
            /%[xyz]mm[0-9]/ && /\(%e(sp|bp)[,)]/ { vec = 1 }
            END { if (vec && !realign) print name }' <<<"$code")
        [ -z "$unaligned" ] || fail "$file: vector stack slots without realigning the stack in $(echo $unaligned)"
    fi
    echo "$file: only its table exported, no aligned vector moves$([ "$arch" = i686 ] && echo ", the stack realigned")"
done

if [ "$arch" = i686 ]; then
    code=$("$objdump" -d --no-show-raw-insn "$dir/sprbank.dll")
    kernels=$(printf '%s' "$functions" | sort -u)
    # Instructions past the baseline: MMX, AVX and AVX-512 registers, and
    # VEX or EVEX encodings (every mnemonic that begins with a v).
    beyond=$(awk '
        /^[0-9a-f]+ <.*>:$/ { name = substr($2, 2, length($2) - 3); next }
        name ~ /^\./ { next }
        /%(mm[0-7]|[yz]mm[0-9]+|k[0-7])\>/ || $2 ~ /^v/ { print name }' <<<"$code" | sort -u)
    outside=$(comm -23 <(printf '%s\n' "$beyond") <(printf '%s\n' "$kernels"))
    [ -z "$outside" ] || fail "sprbank.dll: MMX, AVX or AVX-512 code outside the SIMD kernels: $(head -5 <<<"$outside")"
    echo "sprbank.dll: MMX, AVX and AVX-512 code only in the $(wc -l <<<"$beyond") functions of the SIMD kernels"
    # Stack operands of whole XMM registers: those of moves of 4 or 8 bytes
    # and of scalar arithmetic and conversions need no alignment.
    unaligned=$(awk '
        /^[0-9a-f]+ <.*>:$/ { if (vec && !realign) print name; name = substr($2, 2, length($2) - 3); vec = 0; realign = 0; next }
        /and +\$0xff+[cef]0,%esp/ { realign = 1 }
        /%xmm[0-9]/ && /\(%e(sp|bp)[,)]/ && $2 !~ /^(movd|movq|movs[sd]|[a-z]+s[sd]|cvtt?s[sdi]2s[sdi])$/ { vec = 1 }
        END { if (vec && !realign) print name }' <<<"$code")
    [ -z "$unaligned" ] || fail "sprbank.dll: XMM stack slots without realigning the stack in $(echo $unaligned | head -c 300)"
    echo "sprbank.dll: every function with XMM stack slots realigns the stack"
fi
exit $status
