// SPR_COLLISION and SPW_COLLISION: whether a point falls on a solid (copy or
// blend) pixel of a placed sprite, found by walking one line's control bytes.
#include "bank/bank_view.h"
#include "bank/line_cursor.h"
#include "bank/worker_table.h"
#include "collision/solid_pixel.h"

namespace sprbank {
namespace {

using CollisionWorker = int32_t (*)(const uint8_t *record, const SprPoint &point, int32_t x, int32_t y);

// Walks one line only up to the run over `column`. The cursor steps over
// indices, colours, alphas and levels by their counts without reading them.
template <class F>
bool solidAt(const uint8_t *record, uint32_t row, uint32_t column) {
    LineCursor<F, false> cursor(RecordView{record}.line(row));
    RunView<F> run;
    uint32_t runEnd = 0;
    while (cursor.next(run) != kEndOfLine) {
        runEnd += run.length;
        if (column < runEnd) return run.kind == RunKind::Copy || run.kind == RunKind::Blend;
    }
    return false;
}

template <class F>
int32_t hitTest(const uint8_t *record, const SprPoint &point, int32_t x, int32_t y) {
    const RecordView r{record};
    const int64_t row = int64_t{point.y} - (int64_t{y} - r.hotY());
    if (row < 0 || row >= r.height()) return SPR_RESULT_NO_HIT;
    const int64_t column = int64_t{point.x} - (int64_t{x} - r.hotX());
    if (column < 0 || column >= r.width()) return SPR_RESULT_NO_HIT;
    return solidAt<F>(record, static_cast<uint32_t>(row), static_cast<uint32_t>(column)) ? SPR_RESULT_HIT
                                                                                          : SPR_RESULT_NO_HIT;
}

int32_t noHitTest(const uint8_t *, const SprPoint &, int32_t, int32_t) { return SPR_RESULT_NO_HIT; }

struct MakeHitTest {
    static constexpr CollisionWorker none = &noHitTest;
    template <class F>
    static constexpr CollisionWorker worker() { return &hitTest<F>; }
};

// Lines of any encoding flags (read as the key's lines say), of indices or of
// 16-bit colours; 32-bit colours have no worker. Which palette the indices
// use does not matter to the walk.
constexpr bool collides(FormatKey, Source source) {
    return source == Source::Palette2 || source == Source::Colour16;
}

constexpr auto kHitTests = makeWorkerTable<MakeHitTest, collides>();

// Indices first, then 16-bit colours.
constexpr KeyRule kCollisionKey =
    keyByPixelTests<PixelTest{SPR_FLAG_INDEXED, Source::Palette2}, PixelTest{SPR_FLAG_COLOR16, Source::Colour16}>;

int32_t testPoint(const BankView &bank, const SprPoint &point, const FoundSprite &sprite) {
    const uint32_t key = kKeysByFlags<kCollisionKey>[bank.flags() & kKeyFlags];
    return kHitTests[key](sprite.record, point, sprite.x, sprite.y);
}

// The walk of each encoding over one stream of indices or the control
// stream of colours (whose colour size the walk never needs).
using SolidTest = bool (*)(const uint8_t *record, uint32_t row, uint32_t column);
constexpr SolidTest kSolidTests[3][2] = {
    {&solidAt<Format<LineEncoding::Simple, Source::Palette4>>, &solidAt<Format<LineEncoding::Simple, Source::Colour16>>},
    {&solidAt<Format<LineEncoding::Alpha, Source::Palette4>>, &solidAt<Format<LineEncoding::Alpha, Source::Colour16>>},
    {&solidAt<Format<LineEncoding::Halving, Source::Palette4>>,
     &solidAt<Format<LineEncoding::Halving, Source::Colour16>>},
};

}  // namespace

bool isSolidPixel(BankFormat format, const uint8_t *record, uint32_t row, uint32_t column) {
    const bool colours = format.source == Source::Colour16 || format.source == Source::Colour32;
    return kSolidTests[static_cast<size_t>(format.lines)][colours ? 1 : 0](record, row, column);
}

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
