// The five effect calls behind one switch, so that tests can run any family
// on the library or on the reference model with the same arguments.
#pragma once

#include <sprbank.h>

#include <cstdint>
#include <string>

namespace sprtest {

enum class EffectFamily { Trs50, Trs, Alpha, Ecl, Omb };

inline constexpr EffectFamily kEffectFamilies[] = {EffectFamily::Trs50, EffectFamily::Trs, EffectFamily::Alpha,
                                                   EffectFamily::Ecl, EffectFamily::Omb};

inline std::string effectName(EffectFamily f) {
    const char *names[] = {"Trs50", "Trs", "Alpha", "Ecl", "Omb"};
    return names[static_cast<int>(f)];
}

// The level of AFF_SPRTRS; the amounts of AFF_SPRECL and AFF_SPROMB.
struct EffectArgs {
    uint32_t level = 0, red = 0, green = 0, blue = 0;
};

// The library's exports under the reference model's member names.
struct Library {
    int32_t AFF_SPRTRS50(const void *b, const SprSurface *s, int32_t x, int32_t y, uint32_t n) const {
        return ::AFF_SPRTRS50(b, s, x, y, n);
    }
    int32_t AFF_SPRTRS(const void *b, const SprSurface *s, int32_t x, int32_t y, uint32_t n, uint32_t l) const {
        return ::AFF_SPRTRS(b, s, x, y, n, l);
    }
    int32_t AFF_SPRALPHA(const void *b, const SprSurface *s, int32_t x, int32_t y, uint32_t n) const {
        return ::AFF_SPRALPHA(b, s, x, y, n);
    }
    int32_t AFF_SPRECL(const void *b, const SprSurface *s, int32_t x, int32_t y, uint32_t n, uint32_t r, uint32_t g,
                       uint32_t bl) const {
        return ::AFF_SPRECL(b, s, x, y, n, r, g, bl);
    }
    int32_t AFF_SPROMB(const void *b, const SprSurface *s, int32_t x, int32_t y, uint32_t n, uint32_t r, uint32_t g,
                       uint32_t bl) const {
        return ::AFF_SPROMB(b, s, x, y, n, r, g, bl);
    }
};

// Makes the call of family f on api (Library or ref::Model).
template <class Api>
int32_t callEffect(const Api &api, EffectFamily f, const void *bank, const SprSurface *s, int32_t x, int32_t y,
                   uint32_t number, const EffectArgs &a) {
    switch (f) {
    case EffectFamily::Trs50: return api.AFF_SPRTRS50(bank, s, x, y, number);
    case EffectFamily::Trs: return api.AFF_SPRTRS(bank, s, x, y, number, a.level);
    case EffectFamily::Alpha: return api.AFF_SPRALPHA(bank, s, x, y, number);
    case EffectFamily::Ecl: return api.AFF_SPRECL(bank, s, x, y, number, a.red, a.green, a.blue);
    case EffectFamily::Omb: return api.AFF_SPROMB(bank, s, x, y, number, a.red, a.green, a.blue);
    }
    return -1;
}

}  // namespace sprtest
