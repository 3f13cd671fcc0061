// SPR_COLLISION and SPW_COLLISION: whether a point falls on a solid (copy or
// blend) pixel of a placed sprite, found by walking one line's control bytes.
#include "bank/bank_view.h"
#include "draw/line_cursor.h"

#include <array>

namespace sprbank {
namespace {

using CollisionWorker = int32_t (*)(const uint8_t *record, const SprPoint &point, int32_t x, int32_t y);

// Walks the point's line only up to the run under it. The cursor steps over
// indices, colours, alphas and levels by their counts without reading them.
template <class F>
int32_t hitTest(const uint8_t *record, const SprPoint &point, int32_t x, int32_t y) {
    const RecordView r{record};
    const int64_t row = int64_t{point.y} - (int64_t{y} - r.hotY());
    if (row < 0 || row >= r.height()) return SPR_RESULT_NO_HIT;
    const int64_t column = int64_t{point.x} - (int64_t{x} - r.hotX());
    if (column < 0 || column >= r.width()) return SPR_RESULT_NO_HIT;
    LineCursor<F, false> cursor(r.line(static_cast<uint32_t>(row)));
    RunView<F> run;
    int64_t runEnd = 0;
    for (RunType type; (type = cursor.next(run)) != RunType::End;) {
        runEnd += run.length;
        if (column < runEnd) return type == RunType::Copy || type == RunType::Blend ? SPR_RESULT_HIT : SPR_RESULT_NO_HIT;
    }
    return SPR_RESULT_NO_HIT;
}

// One worker per encoding for each layout the test serves; which palette the
// indices use does not matter to the walk.
template <Source S>
constexpr std::array<CollisionWorker, 3> kWorkers{&hitTest<Format<Encoding::Simple, S>>,
                                                  &hitTest<Format<Encoding::Levels, S>>,
                                                  &hitTest<Format<Encoding::Halving, S>>};

// Indices first, then 16-bit colours; 32-bit colours have no worker.
CollisionWorker workerFor(uint32_t flags) {
    const auto encoding = static_cast<size_t>(encodingOf(flags));
    if (flags & SPR_FLAG_INDEXED) return kWorkers<Source::Palette2>[encoding];
    if (flags & SPR_FLAG_COLOR16) return kWorkers<Source::Colour16>[encoding];
    return nullptr;
}

int32_t testPoint(const BankView &bank, const SprPoint &point, const FoundSprite &sprite) {
    const CollisionWorker worker = workerFor(bank.flags());
    return worker ? worker(sprite.record, point, sprite.x, sprite.y) : SPR_RESULT_NO_HIT;
}

}  // namespace
}  // namespace sprbank

using namespace sprbank;

extern "C" SPRBANK_API int32_t SPRBANK_CALL SPR_COLLISION(const void *bank, const SprPoint *point, int32_t x,
                                                          int32_t y, uint32_t number) noexcept {
    const BankView view(bank);
    FoundSprite sprite;
    int32_t result;
    if (!findSprite(view, number, x, y, kCollisionLookup, sprite, result)) return result;
    return testPoint(view, *point, sprite);
}

extern "C" SPRBANK_API int32_t SPRBANK_CALL SPW_COLLISION(const void *bank, const SprPoint *point, uint32_t group,
                                                          uint32_t member) noexcept {
    const BankView view(bank);
    FoundSprite sprite;
    int32_t result;
    if (!findMember(view, group, member, sprite, result, kCollisionMemberLookup)) return result;
    return testPoint(view, *point, sprite);
}
