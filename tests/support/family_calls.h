// Every drawing and collision call behind one switch, so that a test can run
// any family on the library or on the reference model with the same
// arguments.
#pragma once

#include <sprbank.h>

#include <cstdint>
#include <string>

namespace sprtest {

enum class Family { Spr, Spw, Trs50, Trs, Alpha, Ecl, Omb, Zoom, Collision, SpwCollision, Draw, DrawMember, Hit, Zone };

inline constexpr Family kFamilies[] = {Family::Spr,  Family::Spw, Family::Trs50, Family::Trs,       Family::Alpha,
                                       Family::Ecl,  Family::Omb, Family::Zoom,  Family::Collision, Family::SpwCollision};
inline constexpr Family kEffectFamilies[] = {Family::Trs50, Family::Trs, Family::Alpha, Family::Ecl, Family::Omb};
// The calls with options (SprGetZone's zone is written to Call::zone).
inline constexpr Family kOptionFamilies[] = {Family::Draw, Family::DrawMember, Family::Hit, Family::Zone};

// The export's name.
inline std::string familyName(Family f) {
    const char *names[] = {"AFF_SPR",    "AFF_SPW",    "AFF_SPRTRS50", "AFF_SPRTRS",    "AFF_SPRALPHA",
                           "AFF_SPRECL", "AFF_SPROMB", "AFF_SPRZOOM",  "SPR_COLLISION", "SPW_COLLISION",
                           "SprDraw",    "SprDrawMember", "SprHit",    "SprGetZone"};
    return names[static_cast<int>(f)];
}

// The families that take a group and a member instead of a number and a position.
inline bool takesMember(Family f) { return f == Family::Spw || f == Family::SpwCollision || f == Family::DrawMember; }
inline bool isCollision(Family f) { return f == Family::Collision || f == Family::SpwCollision || f == Family::Hit; }

// The level of AFF_SPRTRS; the amounts of AFF_SPRECL and AFF_SPROMB.
struct EffectArgs {
    uint32_t level = 0, red = 0, green = 0, blue = 0;
};

// The arguments of one call; each family takes those it has.
struct Call {
    int32_t x = 0, y = 0;  // the hot spot's position
    uint32_t number = 0;   // the sprite, or the group of AFF_SPW and SPW_COLLISION
    uint32_t member = 0;
    EffectArgs args;
    int32_t zoomWidth = 1, zoomHeight = 1;
    SprPoint point{0, 0};  // the collision tests' point
    SprDrawOptions options{};  // the calls with options
    mutable SprZone zone{};    // what SprGetZone writes
};

// The library's exports under the reference model's member names.
struct Library {
    int32_t AFF_SPR(const void *b, const SprSurface *s, int32_t x, int32_t y, uint32_t n) const {
        return ::AFF_SPR(b, s, x, y, n);
    }
    int32_t AFF_SPW(const void *b, const SprSurface *s, uint32_t g, uint32_t m) const { return ::AFF_SPW(b, s, g, m); }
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
    int32_t AFF_SPRZOOM(const void *b, const SprSurface *s, int32_t x, int32_t y, int32_t w, int32_t h,
                        uint32_t n) const {
        return ::AFF_SPRZOOM(b, s, x, y, w, h, n);
    }
    int32_t SPR_COLLISION(const void *b, const SprPoint *p, int32_t x, int32_t y, uint32_t n) const {
        return ::SPR_COLLISION(b, p, x, y, n);
    }
    int32_t SPW_COLLISION(const void *b, const SprPoint *p, uint32_t g, uint32_t m) const {
        return ::SPW_COLLISION(b, p, g, m);
    }
    int32_t SprDraw(const void *b, const SprSurface *s, int32_t x, int32_t y, uint32_t n, const SprDrawOptions *o) const {
        return ::SprDraw(b, s, x, y, n, o);
    }
    int32_t SprDrawMember(const void *b, const SprSurface *s, uint32_t g, uint32_t m, const SprDrawOptions *o) const {
        return ::SprDrawMember(b, s, g, m, o);
    }
    int32_t SprHit(const void *b, const SprPoint *p, int32_t x, int32_t y, uint32_t n, const SprDrawOptions *o) const {
        return ::SprHit(b, p, x, y, n, o);
    }
    int32_t SprGetZone(const void *b, const SprSurface *s, int32_t x, int32_t y, uint32_t n, const SprDrawOptions *o,
                       SprZone *z) const {
        return ::SprGetZone(b, s, x, y, n, o, z);
    }
};

// Makes the call of family f on api (Library or ref::Model); the collision
// tests leave the surface alone.
template <class Api>
int32_t callFamily(const Api &api, Family f, const void *bank, const SprSurface *s, const Call &c) {
    const EffectArgs &a = c.args;
    switch (f) {
    case Family::Spr: return api.AFF_SPR(bank, s, c.x, c.y, c.number);
    case Family::Spw: return api.AFF_SPW(bank, s, c.number, c.member);
    case Family::Trs50: return api.AFF_SPRTRS50(bank, s, c.x, c.y, c.number);
    case Family::Trs: return api.AFF_SPRTRS(bank, s, c.x, c.y, c.number, a.level);
    case Family::Alpha: return api.AFF_SPRALPHA(bank, s, c.x, c.y, c.number);
    case Family::Ecl: return api.AFF_SPRECL(bank, s, c.x, c.y, c.number, a.red, a.green, a.blue);
    case Family::Omb: return api.AFF_SPROMB(bank, s, c.x, c.y, c.number, a.red, a.green, a.blue);
    case Family::Zoom: return api.AFF_SPRZOOM(bank, s, c.x, c.y, c.zoomWidth, c.zoomHeight, c.number);
    case Family::Collision: return api.SPR_COLLISION(bank, &c.point, c.x, c.y, c.number);
    case Family::SpwCollision: return api.SPW_COLLISION(bank, &c.point, c.number, c.member);
    case Family::Draw: return api.SprDraw(bank, s, c.x, c.y, c.number, &c.options);
    case Family::DrawMember: return api.SprDrawMember(bank, s, c.number, c.member, &c.options);
    case Family::Hit: return api.SprHit(bank, &c.point, c.x, c.y, c.number, &c.options);
    case Family::Zone: return api.SprGetZone(bank, s, c.x, c.y, c.number, &c.options, &c.zone);
    }
    return -1;
}

// An effect call (or any one-level drawing call) at (x, y).
template <class Api>
int32_t callEffect(const Api &api, Family f, const void *bank, const SprSurface *s, int32_t x, int32_t y,
                   uint32_t number, const EffectArgs &a) {
    Call c;
    c.x = x;
    c.y = y;
    c.number = number;
    c.args = a;
    return callFamily(api, f, bank, s, c);
}

}  // namespace sprtest
