// Every export on one checked bank, into guard-fenced surfaces whose bytes
// outside the clip rectangle are compared after every call; the calls with
// options with random options, refused ones included.
#include "support/exercise.h"

#include "bank/bank_view.h"
#include "support/library.h"
#include "support/random.h"

#include <sprbank.h>

#include <cstring>
#include <memory>

namespace sprtest {
namespace {

using sprbank::BankView;

// A block of exactly `size` bytes, so that reading one byte past it is seen.
struct ExactCopy {
    ExactCopy(const uint8_t *bytes, size_t n) : data(new uint8_t[n]), size(n) { std::memcpy(data.get(), bytes, n); }
    std::unique_ptr<uint8_t[]> data;
    size_t size;
};

class Rng {
public:
    explicit Rng(uint64_t seed) : gen_(seed) {}
    uint32_t bits() { return gen_.bits(); }
    int64_t in(int64_t lo, int64_t hi) { return gen_.between(lo, hi); }
    bool oneIn(int64_t n) { return in(0, n - 1) == 0; }
    int32_t i32(int64_t lo, int64_t hi) { return static_cast<int32_t>(in(lo, hi)); }
    uint32_t u32(int64_t lo, int64_t hi) { return static_cast<uint32_t>(in(lo, hi)); }

    // A position: mostly around the surface, sometimes at the extremes or
    // asking for the stored position.
    int32_t position(uint32_t side) {
        switch (in(0, 11)) {
        case 0: return INT32_MIN;
        case 1: return INT32_MAX;
        case 2: return static_cast<int32_t>(bits());
        case 3: return i32(-70000, 70000);
        default: return i32(-300, int64_t{side} + 300);
        }
    }
    // Effect levels and amounts: mostly 0..31, sometimes any 32-bit value.
    uint32_t level() { return oneIn(4) ? bits() : u32(0, 31); }
    // Options for the calls with options: any effect and mirroring, the
    // arguments as above, mostly the sprite's own size or a zoom size, and
    // now and then anything at all (refused unless it happens to be valid).
    SprDrawOptions options() {
        SprDrawOptions o{u32(0, 5), level(), level(), level(), level(), u32(0, 3), 0, 0};
        switch (in(0, 9)) {
        case 0: o = {bits(), bits(), bits(), bits(), bits(), bits(), bits(), bits()}; break;
        case 1:
            o.width = bits() & 0x1FFFF;
            o.height = bits() & 0x1FFFF;
            break;
        case 2:
        case 3:
        case 4: {
            const int32_t w = zoomSize(), h = zoomSize();
            o.width = static_cast<uint32_t>(w);
            o.height = static_cast<uint32_t>(h);
            break;
        }
        default: break;
        }
        return o;
    }
    // Zoom sizes: mostly small, sometimes large, zero or any 32-bit value.
    int32_t zoomSize() {
        switch (in(0, 7)) {
        case 0: return static_cast<int32_t>(bits());
        case 1: return 0;
        case 2: return i32(1, 65535);
        default: return i32(1, 80);
        }
    }

private:
    Random gen_;
};

// A surface of random size and pitch with guard bands before and after its
// buffer and a random clip rectangle inside the buffer (now and then empty or
// inverted). Every byte outside the clip rectangle must stay as it was.
class Fence {
public:
    static constexpr size_t kGuardPixels = 64;

    Fence(Rng &rng, uint32_t pixelSize) : pixelSize_(pixelSize) {
        width_ = rng.u32(1, 40);
        height_ = rng.u32(1, 40);
        pitch_ = width_ + (rng.oneIn(2) ? 0 : rng.u32(1, 5));
        const auto edge = [&](uint32_t side) { return rng.i32(0, side); };
        int32_t top = edge(height_), bottom = edge(height_), left = edge(width_), right = edge(width_);
        if (!rng.oneIn(8)) {  // mostly proper rectangles
            if (top > bottom) std::swap(top, bottom);
            if (left > right) std::swap(left, right);
        }
        if (rng.oneIn(6)) {  // the whole buffer
            top = left = 0;
            bottom = static_cast<int32_t>(height_);
            right = static_cast<int32_t>(width_);
        }
        clip_[0] = top;
        clip_[1] = bottom;
        clip_[2] = left;
        clip_[3] = right;
        bytes_.resize((2 * kGuardPixels + size_t{pitch_} * height_) * pixelSize_);
        for (uint8_t &b : bytes_) b = static_cast<uint8_t>(rng.bits());
        before_ = bytes_;
    }

    SprSurface surface() {
        SprSurface s{};
        s.pixels = bytes_.data() + kGuardPixels * pixelSize_;
        s.pitch = pitch_;
        s.clipTop = clip_[0];
        s.clipBottom = clip_[1];
        s.clipLeft = clip_[2];
        s.clipRight = clip_[3];
        return s;
    }
    uint32_t side() const { return std::max(width_, height_); }

    // Compares every byte outside the clip rectangle with the state before
    // the last call; returns what changed, or an empty string.
    std::string changedOutsideClip(const char *call) {
        const size_t start = kGuardPixels * pixelSize_;
        for (size_t i = 0; i < bytes_.size(); ++i) {
            if (bytes_[i] == before_[i]) continue;
            bool inside = false;
            if (i >= start && i < start + size_t{pitch_} * height_ * pixelSize_) {
                const size_t pixel = (i - start) / pixelSize_;
                const auto row = static_cast<int64_t>(pixel / pitch_), col = static_cast<int64_t>(pixel % pitch_);
                inside = row >= clip_[0] && row < clip_[1] && col >= clip_[2] && col < clip_[3];
            }
            if (!inside)
                return std::string(call) + " wrote byte " + std::to_string(i) + " of a fenced surface outside its clip" +
                       " rectangle (rows " + std::to_string(clip_[0]) + ".." + std::to_string(clip_[1]) + ", columns " +
                       std::to_string(clip_[2]) + ".." + std::to_string(clip_[3]) + ", pitch " + std::to_string(pitch_) +
                       ")";
        }
        before_ = bytes_;
        return {};
    }

private:
    uint32_t pixelSize_, width_ = 1, height_ = 1, pitch_ = 1;
    int32_t clip_[4] = {};
    std::vector<uint8_t> bytes_, before_;
};

class Exerciser {
public:
    Exerciser(const ExactCopy &bank, const std::vector<uint32_t> &memberCounts, uint64_t seed, int rounds)
        : bank_(bank), counts_(memberCounts), rng_(seed), rounds_(rounds) {
        const BankView view(bank.data.get());
        count_ = view.count();
        spw_ = view.has(SPR_FLAG_SPW);
    }

    std::string run() {
        for (int mode = 0; mode < 4 && error_.empty(); ++mode) {
            initMode(mode);
            pixelSize_ = mode < 2 ? 2 : 4;
            for (int r = 0; r < rounds_ && error_.empty(); ++r) drawEverything(bank_.data.get());
            if (error_.empty()) query(bank_.data.get());
            if (error_.empty()) change();
        }
        return error_;
    }

private:
    uint32_t number() { return rng_.oneIn(8) ? rng_.bits() : rng_.u32(0, int64_t{count_} + 1); }

    // A group and a member the check covers: a group below the count with a
    // member below its member count or any member of an empty group slot, a
    // group at or above the count, or anything at all for the calls that
    // refuse a bank without flag 0x0001 themselves.
    bool member(const uint8_t *bank, bool refusesOtherBanks, uint32_t &group, uint32_t &m) {
        m = rng_.bits();
        if (!spw_ && refusesOtherBanks) {
            group = number();
            return true;
        }
        if (rng_.oneIn(8) || count_ == 0) {
            group = count_ + rng_.u32(0, 3);  // the count is below 2^30: no wrap
            return true;
        }
        group = rng_.u32(0, int64_t{count_} - 1);
        if (!spw_) return false;
        if (BankView(bank).slotOffset(group) == 0) return true;
        if (group >= counts_.size() || counts_[group] == 0) return false;
        m = rng_.u32(0, int64_t{counts_[group]} - 1);
        return true;
    }

    // Draws once through `call` into a fresh fence and checks the fence.
    template <class Call>
    void draw(const char *name, Call call) {
        if (!error_.empty()) return;
        Fence fence(rng_, pixelSize_);
        SprSurface s = fence.surface();
        call(s, fence.side());
        error_ = fence.changedOutsideClip(name);
    }

    void drawEverything(const uint8_t *bank) {
        draw("AFF_SPR", [&](SprSurface &s, uint32_t side) {
            AFF_SPR(bank, &s, rng_.position(side), rng_.position(side), number());
        });
        draw("AFF_SPRTRS50", [&](SprSurface &s, uint32_t side) {
            AFF_SPRTRS50(bank, &s, rng_.position(side), rng_.position(side), number());
        });
        draw("AFF_SPRTRS", [&](SprSurface &s, uint32_t side) {
            AFF_SPRTRS(bank, &s, rng_.position(side), rng_.position(side), number(), rng_.level());
        });
        draw("AFF_SPRALPHA", [&](SprSurface &s, uint32_t side) {
            AFF_SPRALPHA(bank, &s, rng_.position(side), rng_.position(side), number());
        });
        draw("AFF_SPRECL", [&](SprSurface &s, uint32_t side) {
            AFF_SPRECL(bank, &s, rng_.position(side), rng_.position(side), number(), rng_.level(), rng_.level(),
                       rng_.level());
        });
        draw("AFF_SPROMB", [&](SprSurface &s, uint32_t side) {
            AFF_SPROMB(bank, &s, rng_.position(side), rng_.position(side), number(), rng_.level(), rng_.level(),
                       rng_.level());
        });
        draw("AFF_SPRZOOM", [&](SprSurface &s, uint32_t side) {
            AFF_SPRZOOM(bank, &s, rng_.position(side), rng_.position(side), rng_.zoomSize(), rng_.zoomSize(),
                        number());
        });
        draw("SprDraw", [&](SprSurface &s, uint32_t side) {
            const auto o = std::make_unique<SprDrawOptions>(rng_.options());
            SprDraw(bank, &s, rng_.position(side), rng_.position(side), number(), rng_.oneIn(8) ? nullptr : o.get());
        });
        uint32_t group = 0, m = 0;
        if (member(bank, true, group, m))
            draw("AFF_SPW", [&](SprSurface &s, uint32_t) { AFF_SPW(bank, &s, group, m); });
        if (member(bank, true, group, m))
            draw("SprDrawMember", [&](SprSurface &s, uint32_t) {
                const auto o = std::make_unique<SprDrawOptions>(rng_.options());
                SprDrawMember(bank, &s, group, m, o.get());
            });

        const auto point = std::make_unique<SprPoint>();
        point->x = rng_.position(64);
        point->y = rng_.position(64);
        SPR_COLLISION(bank, point.get(), rng_.position(64), rng_.position(64), number());
        if (member(bank, true, group, m)) SPW_COLLISION(bank, point.get(), group, m);
        const auto o = std::make_unique<SprDrawOptions>(rng_.options());
        SprHit(bank, point.get(), rng_.position(64), rng_.position(64), number(), o.get());
    }

    void query(const uint8_t *bank) {
        GET_NBSPR(bank);
        const auto size = std::make_unique<SprSize>();
        GET_SPRT(bank, number(), size.get());
        const auto offset = std::make_unique<SprOffset>();
        GET_SPROFF(bank, number(), offset.get());
        const auto zone = std::make_unique<SprZone>();
        Fence fence(rng_, pixelSize_);
        const SprSurface s = fence.surface();
        GET_SPRZ(bank, &s, rng_.position(fence.side()), rng_.position(fence.side()), number(), zone.get());
        uint32_t group = 0, m = 0;
        if (member(bank, true, group, m)) GET_SPWZ(bank, &s, group, m, zone.get());
        const auto o = std::make_unique<SprDrawOptions>(rng_.options());
        const int32_t drawn =
            SprGetZone(bank, &s, rng_.position(fence.side()), rng_.position(fence.side()), number(), o.get(), zone.get());
        // Inside the clip rectangle, or empty.
        if (zone->width != 0 || zone->height != 0) {
            if (drawn != SPR_DRAWN || zone->width <= 0 || zone->height <= 0 || zone->left < s.clipLeft ||
                zone->top < s.clipTop || int64_t{zone->left} + zone->width > s.clipRight ||
                int64_t{zone->top} + zone->height > s.clipBottom)
                error_ = "SprGetZone wrote a zone outside the clip rectangle";
        }
    }

    // The calls that change a bank, on an exact copy, with any arguments;
    // the copy must pass the check again and is then drawn from.
    void change() {
        ExactCopy copy(bank_.data.get(), bank_.size);
        uint8_t *bank = copy.data.get();
        const auto source = std::make_unique<uint8_t[]>(1024);
        const auto save = std::make_unique<uint8_t[]>(1024);
        for (size_t i = 0; i < 1024; ++i) source[i] = static_cast<uint8_t>(rng_.bits());
        const auto any = [&] { return rng_.oneIn(2) ? rng_.u32(0, 300) : rng_.bits(); };
        if (rng_.oneIn(2)) SPR_CONVPAL16(bank);
        if (rng_.oneIn(2)) SPR_CONVPAL32(bank);
        SPR_REPAL(bank, rng_.oneIn(2) ? nullptr : source.get(), any(), any(), any(), any());
        SPR_OMBREPAL(bank, any(), rng_.oneIn(2) ? nullptr : source.get());
        SPR_SAVPAL(bank, save.get());
        SPR_RESTOPAL(bank, rng_.oneIn(2) ? nullptr : save.get());
        CONV_SPR32_64(bank);
        if (!stillPasses(copy, "the palette operations and CONV_SPR32_64")) return;
        drawEverything(bank);

        for (int k = 0; k < 3; ++k)
            MOD_SPROFF(bank, static_cast<int32_t>(rng_.bits()), static_cast<int32_t>(rng_.bits()), number());
        if (!stillPasses(copy, "MOD_SPROFF")) return;
        drawEverything(bank);
    }

    bool stillPasses(const ExactCopy &copy, const char *what) {
        SprCheck report{};
        const int32_t code = spw_ ? SprBank_ValidateSpw(copy.data.get(), copy.size, counts_.data(),
                                                         static_cast<uint32_t>(counts_.size()), &report)
                                  : SprBank_Validate(copy.data.get(), copy.size, &report);
        if (code != SPR_CHECK_OK) error_ = std::string("the bank no longer passes after ") + what + ": " + report.message;
        return error_.empty();
    }

    const ExactCopy &bank_;
    const std::vector<uint32_t> &counts_;
    Rng rng_;
    int rounds_;
    uint32_t count_ = 0, pixelSize_ = 2;
    bool spw_ = false;
    std::string error_;
};

}  // namespace

std::string exerciseBank(const uint8_t *bank, size_t size, const std::vector<uint32_t> &memberCounts,
                         uint64_t seed, int rounds) {
    const ExactCopy copy(bank, size);
    return Exerciser(copy, memberCounts, seed, rounds).run();
}

}  // namespace sprtest
