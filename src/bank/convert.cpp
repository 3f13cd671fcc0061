// CONV_SPR32_64: every pixel of a bank of 16-bit colours turned from 5-5-5 to
// 5-6-5 in place, in one pass over the lines of each sprite.
#include "bank/bank_view.h"
#include "core/channels.h"
#include "bank/line_cursor.h"

#include <array>

namespace sprbank {
namespace {

using RecordConverter = void (*)(uint8_t *bank, const BankView &view, const uint8_t *record);

// Converts the copy and blend pixels of each line. Lines follow one another:
// the next begins where the pixel stream of this one ends.
template <LineEncoding E>
void convertRecord(uint8_t *bank, const BankView &view, const uint8_t *record) {
    using F = Format<E, Source::Colour16>;
    const RecordView r{record};
    const uint8_t *line = r.dataBase();
    for (uint32_t row = 0; row < r.height(); ++row) {
        LineCursor<F, false> cursor(line);
        RunView<F> run;
        while (cursor.next(run) != kEndOfLine) {
            if (run.kind != RunKind::Copy && run.kind != RunKind::Blend) continue;
            // The cursor reads the bank; the pixels are written through the host's own pointer.
            uint8_t *pixels = bank + (run.source - view.base());
            for (uint32_t k = 0; k < run.length; ++k) store16(pixels, 2 * k, widen555To565(load16(pixels, 2 * k)));
        }
        line = cursor.lineEnd();
    }
}

// By line encoding.
constexpr std::array<RecordConverter, 3> kConverters{&convertRecord<LineEncoding::Simple>,
                                                     &convertRecord<LineEncoding::Alpha>,
                                                     &convertRecord<LineEncoding::Halving>};

// Flags that must read exactly 16-bit colours, no palette, one-level slots:
// on any other bank the walk would rewrite indices, 32-bit colours or slots.
constexpr uint32_t kLayoutFlags = SPR_FLAG_SPW | SPR_FLAG_PALETTE16 | SPR_FLAG_PALETTE32 | SPR_FLAG_INDEXED |
                                  SPR_FLAG_COLOR16 | SPR_FLAG_COLOR32;

}  // namespace
}  // namespace sprbank

using namespace sprbank;

extern "C" SPRBANK_API void SPRBANK_CALL CONV_SPR32_64(void *bank) noexcept {
    const BankView view(bank);
    if ((view.flags() & kLayoutFlags) != SPR_FLAG_COLOR16 || !view.has(SPR_FLAG_RLE)) return;
    const RecordConverter convert = kConverters[static_cast<size_t>(view.keyParts().lines())];
    for (uint32_t number = view.count(); number-- > 0;) {
        const uint32_t offset = view.slotOffset(number);
        if (offset != 0) convert(static_cast<uint8_t *>(bank), view, slotSprite(view, offset, 0, 0).record);
    }
}
