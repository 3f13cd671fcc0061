// AFF_SPR and AFF_SPW, and the walkers of every drawing at a sprite's own
// size: one per line format and depth, the family's rows handed in.
#include "bank/bank_view.h"
#include "core/inline.h"
#include "draw/draw.h"
#include "draw/joined_runs.h"
#include "draw/plain_rows.h"
#include "draw/walker.h"
#include "draw/walker_table.h"

namespace sprbank {
namespace {

template <class T>
using OwnSizeWalk = void (*)(const RunRows<T> &rows, const uint8_t *record, const SprSurface &s, int32_t x,
                             int32_t y, uint32_t mirror);

// Mirrored rows are a writer of their own, so that unmirrored drawing pays
// nothing for them. Sprites of short runs in lines of four run kinds, of
// stored colours or (on 16-bit targets) of indices, are drawn with the runs
// beside one another joined, where the rows have a mix row (but in compact
// builds, where every joining walker would be a second copy of a walker).
template <class T, class F>
void walkOwnSize(const RunRows<T> &rows, const uint8_t *record, const SprSurface &s, int32_t x, int32_t y,
                 uint32_t mirror) {
    if ((mirror & SPR_MIRROR_X) != 0) return drawSprite<F>(RunWriter<T, F, true>(rows), record, s, x, y, mirror);
    if constexpr (!kCompactCode && F::kFourKinds && (F::kTwoStreams || kOn16<T>)) {
        if (rows.mix != nullptr && hasShortRuns<F>(record)) {
            typename JoiningWriter<T, F>::Joined joined;
            return drawSprite<F>(JoiningWriter<T, F>(rows, joined), record, s, x, y, mirror);
        }
    }
    drawSprite<F>(RunWriter<T, F>(rows), record, s, x, y, mirror);
}

template <class T>
struct MakeOwnSize {
    template <class F>
    static constexpr OwnSizeWalk<T> walker() { return &walkOwnSize<T, F>; }
};

constexpr auto kOwnSize16 = makeWalkerTable<Target16, MakeOwnSize<Target16>>();
constexpr auto kOwnSize32 = makeWalkerTable<Target32, MakeOwnSize<Target32>>();

// Plain drawing of a found sprite; false when the depth has no worker for the bank.
template <class T>
bool drawPlain(const BankView &bank, const SprSurface &s, const FoundSprite &sprite) {
    const std::optional<BankFormat> format = plainFormat<T>(bank.flags());
    if (!format) return false;
    const uint8_t *palette = bank.palette();
    Source source = format->source;
    [[maybe_unused]] uint16_t narrowed[256];
    if constexpr (kOn16<T>) source = narrowPalette(source, sprite.record, palette, narrowed);
    drawAtOwnSize(plainRows<T>(source, format->lines, palette), *format, sprite.record, s, sprite.x, sprite.y, 0);
    return true;
}

bool drawPlain(const BankView &bank, const SprSurface &s, const FoundSprite &sprite) {
    return isWideMode(gState.mode) ? drawPlain<Target32>(bank, s, sprite) : drawPlain<Target16>(bank, s, sprite);
}

}  // namespace

void drawAtOwnSize(const RunRows<Target16> &rows, BankFormat format, const uint8_t *record, const SprSurface &s,
                   int32_t x, int32_t y, uint32_t mirror) {
    walkerOf(kOwnSize16, format)(rows, record, s, x, y, mirror);
}

void drawAtOwnSize(const RunRows<Target32> &rows, BankFormat format, const uint8_t *record, const SprSurface &s,
                   int32_t x, int32_t y, uint32_t mirror) {
    walkerOf(kOwnSize32, format)(rows, record, s, x, y, mirror);
}

}  // namespace sprbank

using namespace sprbank;

extern "C" SPRBANK_API int32_t SPRBANK_CALL AFF_SPR(const void *bank, const SprSurface *s, int32_t x, int32_t y,
                                                    uint32_t number) noexcept {
    const BankView view(bank);
    FoundSprite sprite;
    int32_t result;
    if (!findSprite(view, number, x, y, kDrawLookup, sprite, result)) return result;
    drawPlain(view, *s, sprite);
    return SPR_RESULT_DONE;
}

extern "C" SPRBANK_API int32_t SPRBANK_CALL AFF_SPW(const void *bank, const SprSurface *s, uint32_t group,
                                                    uint32_t member) noexcept {
    const BankView view(bank);
    FoundSprite sprite;
    int32_t result;
    if (!findMember(view, group, member, sprite, result)) return result;
    return drawPlain(view, *s, sprite) ? SPR_RESULT_DONE : SPR_RESULT_NOT_SERVED;
}
