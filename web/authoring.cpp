// The C side of the authoring module: checking banks of either kind, reading
// what a bank holds and building banks from images, behind plain C calls with
// flat arguments. C++ exceptions stop here; a call that fails returns null or
// 0 and leaves its reason for sprweb_error().
#include <sprbank.h>
#include <sprbank/bank_reader.h>
#include <sprbank/sheet.h>
#include <sprbank/validate.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <stdexcept>
#include <set>
#include <string>
#include <utility>
#include <vector>

#define SPRWEB_EXPORT extern "C" __attribute__((used, visibility("default")))

// lib.js reads reports at these places.
static_assert(sizeof(void *) != 4 || (offsetof(SprCheck, offset) == 16 && offsetof(SprCheck, message) == 24 &&
                                      sizeof(SprCheck) == 152),
              "SprCheck as lib.js reads it");

namespace {

std::string lastError;

// A copy of `values` in memory from malloc, which the caller frees; null for
// an empty vector or when there is no memory.
template <class T>
T *mallocCopy(const std::vector<T> &values) {
    if (values.empty()) return nullptr;
    auto *out = static_cast<T *>(std::malloc(values.size() * sizeof(T)));
    if (out) std::memcpy(out, values.data(), values.size() * sizeof(T));
    else lastError = "out of memory";
    return out;
}

// Runs `body`; an exception becomes `failed` and its message.
template <class F, class R = decltype(std::declval<F>()())>
R guarded(F body, R failed = R{}) {
    try {
        return body();
    } catch (const std::bad_alloc &) {
        lastError = "out of memory";
    } catch (const std::exception &e) {
        lastError = e.what();
    }
    return failed;
}

// One sprite's row of sprweb_describe.
enum RowField : uint32_t {
    kSlot, kMember, kPresent, kWidth, kHeight, kHotX, kHotY, kStoredX, kStoredY,
    kRuns,                // skip, copy, blend, shade
    kPixels = kRuns + 4,  // the same
    kEmptyLines = kPixels + 4,
    kRowFields
};

void describeSprite(std::vector<int32_t> &rows, uint32_t slot, int32_t member,
                    const std::optional<sprbank::SpriteDesc> &sprite, std::set<uint32_t> *indices) {
    const size_t at = rows.size();
    rows.resize(at + kRowFields, 0);
    int32_t *row = rows.data() + at;
    row[kSlot] = static_cast<int32_t>(slot);
    row[kMember] = member;
    if (!sprite) return;
    row[kPresent] = 1;
    row[kWidth] = sprite->width;
    row[kHeight] = sprite->height;
    row[kHotX] = sprite->hotX;
    row[kHotY] = sprite->hotY;
    row[kStoredX] = sprite->storedX;
    row[kStoredY] = sprite->storedY;
    for (const sprbank::Line &line : sprite->lines) {
        if (line.empty()) ++row[kEmptyLines];
        for (const sprbank::Run &r : line) {
            const auto k = static_cast<uint32_t>(r.kind);
            ++row[kRuns + k];
            row[kPixels + k] += static_cast<int32_t>(r.length);
            if (indices) indices->insert(r.pixels.begin(), r.pixels.end());
        }
    }
}

}  // namespace

SPRWEB_EXPORT const char *sprweb_error() { return lastError.c_str(); }

SPRWEB_EXPORT const char *sprweb_check_name(int32_t code) { return sprbank::checkCodeName(code); }

// Checks a bank of either kind (sprbank::checkBank) into *report. For
// a well-formed SPW bank, *counts receives the member count of each group
// (*groups of them, memory from malloc; else null and 0). Returns 0 when the
// check could not run.
SPRWEB_EXPORT int32_t sprweb_validate(const uint8_t *bank, size_t size, SprCheck *report, uint32_t **counts,
                                      uint32_t *groups) {
    *counts = nullptr;
    *groups = 0;
    return guarded([&] {
        std::vector<uint32_t> members;
        *report = sprbank::checkBank({bank, size}, &members);
        if (report->code != SPR_CHECK_OK) members.clear();
        if (!members.empty() && !(*counts = mallocCopy(members))) return 0;
        *groups = static_cast<uint32_t>(members.size());
        return 1;
    });
}

// What a checked bank holds. header receives flags, format key, pixel format,
// palette kind, line encoding (the values of sprbank's enums), SPW, stored
// positions, palette converted, count, and the number of palette entries the
// sprites use. *table receives kRowFields values per slot, or per member of
// each group of an SPW bank (*rows rows, memory from malloc; null for none).
// Returns 0 when the bank cannot be read.
SPRWEB_EXPORT int32_t sprweb_describe(const uint8_t *bank, size_t size, uint32_t *header, int32_t **table,
                                      uint32_t *rows) {
    *table = nullptr;
    *rows = 0;
    return guarded([&] {
        const sprbank::BankReader reader({bank, size});
        const sprbank::BankInfo &info = reader.info();
        const bool indexed = info.format == sprbank::PixelFormat::Index8;
        std::set<uint32_t> indices;
        std::vector<int32_t> out;
        for (uint32_t i = 0; i < info.count; ++i) {
            if (!info.spw) {
                describeSprite(out, i, -1, reader.sprite(i), indexed ? &indices : nullptr);
                continue;
            }
            const auto members = reader.group(i);
            for (size_t m = 0; m < members.size(); ++m)
                describeSprite(out, i, static_cast<int32_t>(m), members[m], indexed ? &indices : nullptr);
        }
        const uint32_t values[] = {info.flags,
                                   info.formatKey,
                                   static_cast<uint32_t>(info.format),
                                   static_cast<uint32_t>(info.palette),
                                   static_cast<uint32_t>(info.encoding),
                                   info.spw,
                                   info.storedPositions,
                                   info.paletteConverted,
                                   info.count,
                                   static_cast<uint32_t>(indices.size())};
        std::memcpy(header, values, sizeof values);
        if (!out.empty() && !(*table = mallocCopy(out))) return 0;
        *rows = static_cast<uint32_t>(out.size() / kRowFields);
        return 1;
    });
}

SPRWEB_EXPORT uint32_t sprweb_row_fields() { return kRowFields; }

// Builds a bank from RGBA images (straight alpha, rows without padding, one
// after another in `rgba`). geometry: width, height, hotX, hotY, storedX,
// storedY per image; options: pixel format, palette kind, line encoding,
// target (sprbank's enum values), shadow, stored positions. Returns the bank
// (*size bytes, memory from malloc), or null.
SPRWEB_EXPORT uint8_t *sprweb_build(const uint8_t *rgba, const int32_t *geometry, uint32_t count,
                                    const uint32_t *options, uint32_t *size) {
    *size = 0;
    return guarded([&]() -> uint8_t * {
        sprbank::SheetDesc sheet;
        if (options[0] > 2 || options[1] > 2 || options[2] > 2 || options[3] > 2)
            throw std::invalid_argument("unknown pixel format, palette kind, line encoding or target");
        sheet.options.format = static_cast<sprbank::PixelFormat>(options[0]);
        sheet.options.palette = static_cast<sprbank::PaletteKind>(options[1]);
        sheet.options.encoding = static_cast<sprbank::LineEncoding>(options[2]);
        sheet.options.target = static_cast<sprbank::Target>(options[3]);
        sheet.options.shadow = options[4] != 0;
        sheet.storedPositions = options[5] != 0;
        sprbank::checkOptions(sheet.options);
        for (uint32_t i = 0; i < count; ++i) {
            const int32_t *g = geometry + 6 * size_t{i};
            if (g[0] < 1 || g[1] < 1 || g[0] > 0xFFFF || g[1] > 0xFFFF)
                throw std::invalid_argument("image " + std::to_string(i) + ": size outside 1..65535");
            sprbank::Image image(static_cast<uint32_t>(g[0]), static_cast<uint32_t>(g[1]));
            std::memcpy(image.rgba.data(), rgba, image.rgba.size());
            rgba += image.rgba.size();
            sheet.images.push_back(std::move(image));
            sprbank::SheetSprite s;
            s.image = i;
            s.hotX = static_cast<int16_t>(g[2]);
            s.hotY = static_cast<int16_t>(g[3]);
            s.storedX = static_cast<uint16_t>(g[4]);
            s.storedY = static_cast<uint16_t>(g[5]);
            sheet.sprites.push_back(s);
        }
        const std::vector<uint8_t> bank = sprbank::buildBank(sprbank::sheetBank(sheet));
        *size = static_cast<uint32_t>(bank.size());
        return mallocCopy(bank);
    });
}
