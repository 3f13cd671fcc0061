// Each effect's arguments resolved for one drawing call, and the rows of any
// effect by its number.
#include "effects/effect_rows.h"

#include "core/effect_pixel.h"
#include "core/effect_tables.h"
#include "core/state.h"
#include "draw/plain_rows.h"
#include "effects/mixes.h"

namespace sprbank {

// Fields the chosen effect has no use for keep their defaults, so the light row pointers stay null
// except for Lighten and Shadow. The state borrows the palette and table pointers without copying
// what they point to, so both must outlive the drawing.
template <class T>
EffectState effectState(Effect effect, const EffectArguments &args, const uint8_t *palette, const uint32_t *table) {
    EffectState st;
    // Taken as passed: drawServed calls ownSizeRowsFormat first because that may redirect the
    // palette to the narrowed copy.
    st.palette = palette;
    st.kernels = gState.kernels;
    st.half = {palette, gState.MaskHalf};
    st.layout = layout16();
    if (effect == Effect::Graded) {
        const uint32_t l = levelArgument(args.level);
        st.level = l;
        st.levelRow = rowOf<T>(l);
        // For l in 0..31 the XOR equals 31 - l: level 10 gives 21, stored as 21 << 8 = 5376.
        st.paletteRow = (l ^ 31) << 8;
        // Adj is worked out here for all 32 run levels, so a shade run needs only a lookup.
        for (uint32_t v = 0; v < 32; ++v) st.shadeLevels[v] = levelOfRow<T>(adj(l, v));
        st.halvingLevel = levelOfRow<T>(adj(l, 15));
    } else if (effect == Effect::Lighten || effect == Effect::Shadow) {
        const bool lighten = effect == Effect::Lighten;
        // One byte per channel, red lowest: amounts 1, 2, 3 pack to 0x030201.
        st.amounts = levelArgument(args.red) | (levelArgument(args.green) << 8) | (levelArgument(args.blue) << 16);
        st.table = table;
        if constexpr (kOn16<T>) {
            Layout16 layout;
            if (computableLayout(table, layout))
                st.light16 = &(lighten ? st.kernels->lighten16 : st.kernels->shadow16)[layout];
            else st.light16 = &scalarKernels().lighten16[k565];  // reads the table, whichever it is
        } else {
            st.light32 = lighten ? &st.kernels->lighten32 : &st.kernels->shadow32;
        }
    }
    return st;
}

// T{} is an empty tag that picks the overload for the depth.
template <class T>
RunRows<T> effectRows(Effect effect, BankFormat format, const EffectState &state) {
    switch (effect) {
    // Leaves the switch for the plain rows below, as would a value outside the enumerators.
    case Effect::Plain: break;
    case Effect::Half: return halfRows(T{}, format, state);
    case Effect::Graded: return gradedRows(T{}, format, state);
    case Effect::Alpha: return alphaRows(T{}, format, state);
    case Effect::Lighten:
    case Effect::Shadow: return lightRows(T{}, format, state);
    }
    return plainRows<T>(format.source, format.lines, state.palette);
}

// The template bodies are visible only in this source file, so callers elsewhere link against
// these instantiations; another depth needs its own pair.
template EffectState effectState<Target16>(Effect, const EffectArguments &, const uint8_t *, const uint32_t *);
template EffectState effectState<Target32>(Effect, const EffectArguments &, const uint8_t *, const uint32_t *);
template RunRows<Target16> effectRows<Target16>(Effect, BankFormat, const EffectState &);
template RunRows<Target32> effectRows<Target32>(Effect, BankFormat, const EffectState &);

}  // namespace sprbank
