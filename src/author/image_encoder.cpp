// Images to sprites: each pixel's run kind, 5-bit alpha or level and stored
// colour, a shared palette for indexed formats, then lines of runs.
#include "sprbank/image_encoder.h"

#include "author/blend_model.h"
#include "author/quantizer.h"
#include "author/target_colour.h"
#include "core/load.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <tuple>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace sprbank {
namespace {

// Turns images into sprites in two passes, and reads sprites back. The first pass gives each pixel
// a run kind, a code and a wanted colour without regard to its neighbours; the second looks up
// palette entries and joins pixels into runs. Between them, indexed formats settle one palette
// shared by all the images, which is why every plan must be finished before any sprite is built.
// Decoding works backwards by searching for pixels that the same encoder would turn into the same
// stored values.
constexpr size_t kPaletteEntries = 256;

// What one pixel becomes.
struct Choice {
    // These defaults are the answer for a fully transparent pixel: choose returns them with just
    // rgba filled in.
    RunKind kind = RunKind::Skip;
    uint8_t code = 0;      // blend alpha or shade level
    uint32_t colour = 0;   // the stored colour it wants (copy and blend)
    // The source pixel, kept because EntryFinder works out the drawn colour again from it when it
    // has to search the palette.
    std::array<uint8_t, 4> rgba{};
};

// One image after the first pass: width * height choices in row order, so pixel (x, y) is at y *
// width + x.
struct Plan {
    uint32_t width = 0, height = 0;
    std::vector<Choice> pixels;
};

// Skips and shades store no colour, so they take no part in palettes, colour counts or a run's
// pixels.
bool hasColour(RunKind kind) { return kind == RunKind::Copy || kind == RunKind::Blend; }

// How many 8-bit steps one step of the channel is worth: about 8.2 where the maximum is 31, about
// 4 where it is 63. It lets channels of different widths be compared.
float scale8(const Channel &c) { return 255.0f / static_cast<float>(c.max()); }

using Effects = std::array<Effect, 3>;

// Judges single pixels under one set of options. No method changes the object after construction,
// so the jobs of both passes can share one encoder.
class PixelEncoder {
public:
    explicit PixelEncoder(const EncodeOptions &options) : options_(options), layout_(channelLayoutOf(options.target)) {}

    // alpha * S per channel, in the target channel's units.
    std::array<float, 3> want(const std::array<uint8_t, 4> &rgba) const {
        // Dividing by scale8 takes 0..255 to the channel's own range: 255 becomes 31 where the
        // maximum is 31, before alpha shrinks it.
        std::array<float, 3> w{};
        for (size_t i = 0; i < 3; ++i) w[i] = alphaOf(rgba[3]) * static_cast<float>(rgba[i]) / scale8(layout_[i]);
        return w;
    }

    Effects effects(RunKind kind, uint32_t code, uint32_t a8) const {
        Effects e{};
        for (size_t i = 0; i < 3; ++i) {
            const Channel &c = layout_[i];
            switch (kind) {
            case RunKind::Skip: e[i] = skipEffect(c, a8); break;
            case RunKind::Copy: e[i] = copyEffect(c, a8); break;
            case RunKind::Blend: e[i] = blendEffect(c, a8, code); break;
            case RunKind::Shade:
                // A halving shade has a single strength, so code plays no part in it.
                e[i] = options_.encoding == LineEncoding::Halving ? halvingEffect(c, a8) : shadeEffect(c, a8, code);
                break;
            }
        }
        return e;
    }

    // Worst channel error, in 8-bit steps, of stored channels q.
    float error(const Effects &e, const Channels &q, const std::array<float, 3> &want) const {
        // Taking the largest of the three, not their sum, keeps two good channels from hiding a
        // bad third.
        float worst = 0;
        for (size_t i = 0; i < 3; ++i)
            worst = std::max(worst, effectError(e[i], static_cast<float>(q[i]), want[i]) * scale8(layout_[i]));
        return worst;
    }

    // The stored value of channel i of a pixel: copies keep the straight
    // colour, so opaque edges never take on a tint of some assumed
    // background; blends store what comes closest to alpha * S.
    uint32_t storedChannel(size_t i, RunKind kind, const Effect &e, uint8_t straight, float want) const {
        // For skips and shades the value serves just to measure the error; choose then records
        // colour 0 for them.
        return kind == RunKind::Copy ? narrow(straight, layout_[i].bits) : bestStored(e, want);
    }

    // Measures each candidate the encoding allows and keeps the one with the smallest
    // worst-channel error. px points at four bytes: red, green, blue and straight alpha.
    Choice choose(const uint8_t *px) const {
        Choice best;
        std::copy(px, px + 4, best.rgba.begin());
        const uint32_t a8 = px[3];
        // Whatever colour a fully transparent pixel hides is dropped here, so it never claims a
        // palette entry.
        if (a8 == 0) return best;
        const std::array<float, 3> w = want(best.rgba);
        float bestError = std::numeric_limits<float>::max();
        const auto consider = [&](RunKind kind, uint32_t code) {
            const Effects e = effects(kind, code, a8);
            Channels stored{};
            for (size_t i = 0; i < 3; ++i) stored[i] = storedChannel(i, kind, e[i], px[i], w[i]);
            const float err = error(e, stored, w);
            // Earlier (simpler) candidates win ties.
            if (err < bestError - 1e-4f) {
                bestError = err;
                best.kind = kind;
                best.code = static_cast<uint8_t>(code);
                best.colour = hasColour(kind) ? pack(layout_, stored) : 0;
            }
        };
        // Just pure black that is not opaque counts as shadow. Under the simple encoding the flag
        // changes nothing, as both uses below ask for another encoding.
        const bool shadow = options_.shadow && a8 < 255 && px[0] == 0 && px[1] == 0 && px[2] == 0;
        // With one strength to offer, the halving shade suits only alphas within 1/32 of a half.
        // Other shadow pixels go on to skip, copy and blend like any colour.
        if (shadow && options_.encoding == LineEncoding::Halving && std::fabs(alphaOf(a8) - 0.5f) <= 1.0f / 32) {
            consider(RunKind::Shade, 0);
            return best;
        }
        if (options_.encoding == LineEncoding::Simple) {
            // There is no partial cover here, so alpha is cut in the middle: 127 is skipped, 128
            // is copied as if opaque.
            consider(a8 < 128 ? RunKind::Skip : RunKind::Copy, 0);
            return best;
        }
        // Skip and copy are tried at partial alphas too, since a nearly clear or nearly solid
        // pixel may lose little by them.
        consider(RunKind::Skip, 0);
        consider(RunKind::Copy, 0);
        if (shadow && options_.encoding == LineEncoding::Alpha) {
            // The 32 shade levels replace the blends for a shadow, so it needs no stored colour
            // unless the copy above comes closer.
            for (uint32_t l = 0; l < 32; ++l) consider(RunKind::Shade, l);
            return best;
        }
        for (uint32_t a = firstBlendAlpha(); a < 32; ++a) consider(RunKind::Blend, a);
        return best;
    }

    // On 4-byte targets alpha 0 draws nothing: a skip does that cheaper.
    uint32_t firstBlendAlpha() const { return isWide(options_.target) ? 1 : 0; }

    const ChannelLayout &layout() const { return layout_; }

private:
    EncodeOptions options_;
    ChannelLayout layout_;
};

// Throws invalid_argument naming the image by its index. Later steps lean on these checks:
// planImage walks the view without testing it again, and spriteOf narrows both sides to 16 bits.
void checkImage(const ImageView &image, size_t index) {
    const auto where = "image " + std::to_string(index) + ": ";
    if (image.width == 0 || image.height == 0 || image.width > 0xFFFF || image.height > 0xFFFF)
        throw std::invalid_argument(where + "size " + std::to_string(image.width) + "x" +
                                    std::to_string(image.height) + " outside 1..65535");
    const Image *whole = image.image;
    // The null test must come before the first use of whole, and size_t comes first in the product
    // so that it is not computed in 32 bits.
    if (!whole || whole->rgba.size() != size_t{whole->width} * whole->height * 4)
        throw std::invalid_argument(where + "pixel data does not match its size");
    // Subtracting after the first comparison avoids a sum that could wrap. With a whole width of
    // 100 and x at 90, 10 columns remain, so a view 20 wide is refused.
    if (image.x > whole->width || whole->width - image.x < image.width || image.y > whole->height ||
        whole->height - image.y < image.height)
        throw std::invalid_argument(where + "not inside the image it views");
}

// Expects a view that checkImage has passed. It writes to nothing but its own plan, so images can
// be planned in any order or at once.
Plan planImage(const ImageView &image, const PixelEncoder &encoder) {
    Plan plan{image.width, image.height, {}};
    plan.pixels.reserve(size_t{image.width} * image.height);
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x) plan.pixels.push_back(encoder.choose(image.at(x, y)));
    return plan;
}

// ---- Palette ----------------------------------------------------------------

struct Palette {
    std::vector<uint32_t> entries;  // target colours, ascending when exact
    // True when each wanted colour has an entry of its own and entries are sorted; EntryFinder
    // then uses a binary search instead of comparing errors.
    bool exact = true;
    bool fixed = false;             // given by the caller, in its own order
    // Distinct wanted colours before any reduction, so it may exceed the number of entries.
    // fixedPalette leaves it 0 and encodeImages counts for itself.
    size_t colours = 0;
};

// Each pixel counts by how much its stored colour moves what is drawn: fully,
// except for 4-byte blends, which take a / 32 of it.
Palette buildPalette(const std::vector<Plan> &plans, const ChannelLayout &layout, bool wide) {
    // The map iterates in ascending colour order, which is what leaves exact entries sorted for
    // EntryFinder.
    std::map<uint32_t, double> weights;
    for (const Plan &plan : plans)
        for (const Choice &c : plan.pixels) {
            if (!hasColour(c.kind)) continue;
            // The share is squared when added: a 4-byte blend with code 16 has a share of 0.5 and
            // counts 0.25, against 1 for a copy.
            const double share = wide && c.kind == RunKind::Blend ? c.code / 32.0 : 1.0;
            weights[c.colour] += share * share;
        }
    Palette palette;
    palette.colours = weights.size();
    // Up to 256 colours fit as they are and the weights go unused. If no pixel stores a colour,
    // the palette has no entries.
    if (weights.size() <= kPaletteEntries) {
        for (const auto &[colour, weight] : weights) palette.entries.push_back(colour);
        return palette;
    }
    palette.exact = false;
    std::vector<WeightedPoint> points;
    points.reserve(weights.size());
    // Points are measured in 8-bit steps, so that distances treat a 5-bit and a 6-bit channel
    // alike.
    for (const auto &[colour, weight] : weights) {
        const Channels c = unpack(layout, colour);
        Point3 p{};
        for (size_t i = 0; i < 3; ++i) p[i] = static_cast<float>(c[i]) * scale8(layout[i]);
        points.push_back({p, weight});
    }
    // Black is always there: it draws every shade-like blend and never
    // overflows, so every blend pixel has an entry it may take.
    const Point3 black{0, 0, 0};
    std::vector<uint32_t> entries{0};
    // Asks for 255 colours because black already takes one of the 256 places.
    for (const Point3 &p : quantize(std::move(points), kPaletteEntries - 1, {&black, 1})) {
        // Goes back from 8-bit steps to channel units: 100 divided by 255 / 31 is about 12.2 and
        // becomes 12. The bounds catch values below 0 or above the channel's maximum.
        Channels c{};
        for (size_t i = 0; i < 3; ++i)
            c[i] = std::min(layout[i].max(), static_cast<uint32_t>(std::lround(std::max(0.0f, p[i]) / scale8(layout[i]))));
        entries.push_back(pack(layout, c));
    }
    // Different points can round to the same packed colour. Sorting brings those together, as
    // std::unique removes just neighbours, and the palette may end up with fewer than 256 entries.
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    palette.entries = std::move(entries);
    return palette;
}

// A palette the caller gives as 8-bit colours: 2-byte entries round them
// to the target's channels, 4-byte ones keep the bytes, which 16-bit drawing
// reads by their top bits once SPR_CONVPAL16 has converted them.
Palette fixedPalette(std::span<const std::array<uint8_t, 3>> colours, const EncodeOptions &options,
                     const ChannelLayout &layout) {
    Palette palette;
    // The entries keep the caller's order, so the binary search for exact palettes must not be
    // used, even if they hold every wanted colour.
    palette.exact = false;
    palette.fixed = true;
    // Missing colours are filled with black up to 256 entries, matching the zero bytes that
    // fixedPaletteBytes leaves. Pixels may be given these entries too.
    for (size_t i = 0; i < kPaletteEntries; ++i) {
        const std::array<uint8_t, 3> v = i < colours.size() ? colours[i] : std::array<uint8_t, 3>{};
        // For 4-byte entries the shift keeps the top bits: 200 in a 5-bit channel becomes 200 >> 3
        // = 25. With 8-bit channels it shifts by 0 and keeps the byte whole.
        Channels c{};
        for (size_t k = 0; k < 3; ++k)
            c[k] = options.palette == PaletteKind::TwoByte ? narrow(v[k], layout[k].bits) : uint32_t{v[k]} >> (8u - layout[k].bits);
        palette.entries.push_back(pack(layout, c));
    }
    return palette;
}

std::vector<uint8_t> fixedPaletteBytes(std::span<const std::array<uint8_t, 3>> colours, const Palette &palette,
                                       const EncodeOptions &options) {
    // Room for 256 entries of 2 or 4 bytes, whatever number of colours was given.
    std::vector<uint8_t> bytes(options.palette == PaletteKind::TwoByte ? 512 : 1024, 0);
    for (size_t i = 0; i < kPaletteEntries; ++i) {
        if (options.palette == PaletteKind::TwoByte) {
            store16(bytes.data(), 2 * i, static_cast<uint16_t>(palette.entries[i]));
        } else if (i < colours.size()) {
            // Copied from the caller's bytes, not from the packed entries, which have lost the low
            // bits on 16-bit targets. The order is blue, green, red, and the fourth byte stays 0.
            bytes[4 * i + 0] = colours[i][2];
            bytes[4 * i + 1] = colours[i][1];
            bytes[4 * i + 2] = colours[i][0];
        }
    }
    return bytes;
}

std::vector<uint8_t> paletteBytes(const Palette &palette, const EncodeOptions &options, const ChannelLayout &layout) {
    std::vector<uint8_t> bytes(options.palette == PaletteKind::TwoByte ? 512 : 1024, 0);
    // A built palette may have fewer than 256 entries; the bytes after the last one stay 0.
    for (size_t i = 0; i < palette.entries.size(); ++i) {
        const uint32_t v = palette.entries[i];
        if (options.palette == PaletteKind::TwoByte) {
            store16(bytes.data(), 2 * i, static_cast<uint16_t>(v));
            continue;
        }
        // Entries hold no more than the target's channel bits, so 4-byte palettes need them
        // widened to 8 bits again.
        const Channels c = unpack(layout, v);
        bytes[4 * i + 0] = static_cast<uint8_t>(widen(c[2], layout[2].bits));
        bytes[4 * i + 1] = static_cast<uint8_t>(widen(c[1], layout[1].bits));
        bytes[4 * i + 2] = static_cast<uint8_t>(widen(c[0], layout[0].bits));
    }
    return bytes;
}

// The palette entry that draws closest to what a pixel wants. With a
// quantized palette a blend may also move its alpha a little, when a nearby
// alpha with another entry comes closer; entries that would overflow a
// 16-bit blend are never taken.
class EntryFinder {
public:
    // Keeps references to both arguments, so they must outlive the finder. Entries are unpacked
    // once here because search goes through all of them for each code it tries.
    EntryFinder(const Palette &palette, const PixelEncoder &encoder) : palette_(palette), encoder_(encoder) {
        for (size_t n = 0; n < palette.entries.size(); ++n) {
            channels_.push_back(unpack(encoder.layout(), palette.entries[n]));
            // emplace leaves a key that is already there alone, so of several equal entries the
            // lowest index wins.
            if (palette.fixed) firstOf_.emplace(palette.entries[n], static_cast<uint32_t>(n));
        }
    }

    // The entry and the blend alpha (or the choice's code) to store. A
    // given palette is searched only for colours it does not hold.
    std::pair<uint32_t, uint8_t> find(const Choice &c) {
        if (palette_.exact) {
            // buildPalette entered every wanted colour, so the lower bound is the colour itself
            // and its distance from the start is the index.
            const auto it = std::lower_bound(palette_.entries.begin(), palette_.entries.end(), c.colour);
            return {static_cast<uint32_t>(it - palette_.entries.begin()), c.code};
        }
        // The map is empty for quantized palettes, so their pixels go on to the cache and the
        // search.
        if (const auto it = firstOf_.find(c.colour); it != firstOf_.end()) return {it->second, c.code};
        // Packs rgba into bits 0 to 31, the code from bit 32 and the kind from bit 40. The wanted
        // colour can be left out because it follows from these.
        uint64_t key = uint64_t{c.code} << 32 | uint64_t(c.kind) << 40;
        for (size_t i = 0; i < 4; ++i) key |= uint64_t{c.rgba[i]} << (8 * i);
        if (const auto hit = cache_.find(key); hit != cache_.end()) return hit->second;
        const std::array<float, 3> w = encoder_.want(c.rgba);
        std::pair<uint32_t, uint8_t> best{0, c.code};
        float bestError = std::numeric_limits<float>::max();
        const auto search = [&](uint32_t code) {
            const Effects e = encoder_.effects(c.kind, code, c.rgba[3]);
            for (size_t n = 0; n < channels_.size(); ++n) {
                const Channels &q = channels_[n];
                // One channel above its limit rules the entry out for this code; under another
                // code the same entry may pass.
                if (q[0] > e[0].limit || q[1] > e[1].limit || q[2] > e[2].limit) continue;
                const float err = encoder_.error(e, q, w);
                if (err < bestError) {
                    bestError = err;
                    best = {static_cast<uint32_t>(n), static_cast<uint8_t>(code)};
                }
            }
        };
        // The pixel's own code goes first and a later one must be strictly better, so the alpha
        // moves only when that draws closer. Among equal entries the lowest index stays.
        search(c.code);
        // Tries up to 3 steps either way within the valid codes: from code 30 that is 27 to 31,
        // and from code 1 on a 4-byte target 1 to 4. Taking the minimum before subtracting stops
        // the unsigned code wrapping below 0.
        if (c.kind == RunKind::Blend)
            for (uint32_t a = std::max(encoder_.firstBlendAlpha(), c.code - std::min<uint32_t>(c.code, kAlphaReach));
                 a <= std::min(31u, c.code + kAlphaReach); ++a)
                if (a != c.code) search(a);
        cache_.emplace(key, best);
        return best;
    }

private:
    static constexpr uint32_t kAlphaReach = 3;
    const Palette &palette_;
    const PixelEncoder &encoder_;
    std::vector<Channels> channels_;
    std::unordered_map<uint32_t, uint32_t> firstOf_;  // colour -> its first entry, given palettes
    std::unordered_map<uint64_t, std::pair<uint32_t, uint8_t>> cache_;
};

// ---- Lines ------------------------------------------------------------------

SpriteDesc spriteOf(const Plan &plan, const EncodeOptions &options, const Palette *palette,
                    const PixelEncoder &encoder) {
    SpriteDesc sprite;
    // Both casts keep the full value, since checkImage limits the sides to 65535.
    sprite.width = static_cast<uint16_t>(plan.width);
    sprite.height = static_cast<uint16_t>(plan.height);
    // Each sprite has its own finder, because find writes to its cache and sprites may be built at
    // the same time.
    std::optional<EntryFinder> finder;
    if (palette) finder.emplace(*palette, encoder);
    // Just this encoding records a level per shade run; elsewhere neighbouring shades join
    // whatever their code.
    const bool levelBytes = options.encoding == LineEncoding::Alpha;
    for (uint32_t y = 0; y < plan.height; ++y) {
        // Starting afresh for each row means no run crosses into the next one. A fully transparent
        // row still gets a line: one skip run as long as the row.
        Line line;
        for (uint32_t x = 0; x < plan.width; ++x) {
            const Choice &c = plan.pixels[size_t{y} * plan.width + x];
            // With level bytes, shades of level 5, 5 and 9 make two runs, of length 2 and 1.
            // Copies and blends join across different colours and alphas, as they store those per
            // pixel.
            const bool joins = !line.empty() && line.back().kind == c.kind &&
                               !(c.kind == RunKind::Shade && levelBytes && line.back().level != c.code);
            if (!joins) {
                line.emplace_back();
                line.back().kind = c.kind;
                if (c.kind == RunKind::Shade && levelBytes) line.back().level = c.code;
            }
            Run &run = line.back();
            ++run.length;
            // With a palette, stored is an entry's index and code may be an alpha the finder
            // moved; without one, both come straight from the choice.
            const auto [stored, code] = finder && hasColour(c.kind) ? finder->find(c) : std::pair{c.colour, c.code};
            if (hasColour(c.kind)) run.pixels.push_back(stored);
            if (c.kind == RunKind::Blend) run.alphas.push_back(code);
        }
        sprite.lines.push_back(std::move(line));
    }
    return sprite;
}

// A given forEach must have finished every job when it returns, since encodeImages uses the
// results at once. Jobs may run in any order, each writing to its own slot.
void runAll(const ForEach &forEach, size_t count, const std::function<void(size_t)> &job) {
    if (forEach) {
        forEach(count, job);
        return;
    }
    for (size_t i = 0; i < count; ++i) job(i);
}

}  // namespace

// Throws invalid_argument for the first rule broken. A 4-byte palette goes with any target, a
// 2-byte one just with 16-bit targets. Encoding and shadow are not examined.
void checkOptions(const EncodeOptions &options) {
    const bool wide = isWide(options.target);
    const auto fail = [](const char *what) { throw std::invalid_argument(std::string("image encoder: ") + what); };
    switch (options.format) {
    case PixelFormat::Index8:
        if (options.palette == PaletteKind::None) fail("palette indices need a 2- or 4-byte palette");
        if (options.palette == PaletteKind::TwoByte && wide) fail("2-byte palettes are drawn on 16-bit targets only");
        break;
    case PixelFormat::Color16:
        if (wide) fail("16-bit colours are drawn on 16-bit targets only");
        if (options.palette != PaletteKind::None) fail("colour pixels take no palette");
        break;
    case PixelFormat::Color32:
        if (!wide) fail("32-bit colours are drawn on 4-byte targets only");
        if (options.palette != PaletteKind::None) fail("colour pixels take no palette");
        break;
    }
}

// Carries over just the format, palette kind and encoding; target and shadow are not copied into
// the description.
BankDesc emptyBank(const EncodeOptions &options) {
    BankDesc desc;
    desc.format = options.format;
    desc.palette = options.palette;
    desc.encoding = options.encoding;
    return desc;
}

// Makes a view of each whole image and hands over to the other overload. The views refer to the
// caller's images, which must live until the call returns.
EncodedSprites encodeImages(std::span<const Image> images, const EncodeOptions &options, const ForEach &forEach,
                            std::span<const std::array<uint8_t, 3>> paletteColours) {
    const std::vector<ImageView> views(images.begin(), images.end());
    return encodeImages(std::span<const ImageView>(views), options, forEach, paletteColours);
}

EncodedSprites encodeImages(std::span<const ImageView> images, const EncodeOptions &options, const ForEach &forEach,
                            std::span<const std::array<uint8_t, 3>> paletteColours) {
    checkOptions(options);
    // Every image is checked before the first is planned, so a bad one stops the call before any
    // pixel work.
    for (size_t i = 0; i < images.size(); ++i) checkImage(images[i], i);
    const PixelEncoder encoder(options);
    const ChannelLayout &layout = encoder.layout();

    std::vector<Plan> plans(images.size());
    // plans already has its full size, so jobs fill separate elements and nothing is moved while
    // they run.
    runAll(forEach, images.size(), [&](size_t i) { plans[i] = planImage(images[i], encoder); });

    EncodedSprites out;
    std::optional<Palette> palette;
    // Colours given by the caller matter for index8 alone; the other formats ignore them.
    if (options.format == PixelFormat::Index8 && !paletteColours.empty()) {
        if (paletteColours.size() > kPaletteEntries)
            throw std::invalid_argument("a palette holds at most 256 colours, not " + std::to_string(paletteColours.size()));
        palette = fixedPalette(paletteColours, options, layout);
        out.paletteBytes = fixedPaletteBytes(paletteColours, *palette, options);
        // Sets give both the distinct count and the sorted order std::includes needs. A given
        // palette is reported as exact when it holds every wanted colour, even though
        // palette->exact stays false.
        std::set<uint32_t> wanted;
        for (const Plan &plan : plans)
            for (const Choice &c : plan.pixels)
                if (hasColour(c.kind)) wanted.insert(c.colour);
        const std::set<uint32_t> held(palette->entries.begin(), palette->entries.end());
        out.colours = wanted.size();
        out.exactPalette = std::includes(held.begin(), held.end(), wanted.begin(), wanted.end());
    } else if (options.format == PixelFormat::Index8) {
        palette = buildPalette(plans, layout, isWide(options.target));
        out.paletteBytes = paletteBytes(*palette, options, layout);
        out.exactPalette = palette->exact;
        out.colours = palette->colours;
    } else {
        std::vector<uint32_t> all;
        for (const Plan &plan : plans)
            for (const Choice &c : plan.pixels)
                if (hasColour(c.kind)) all.push_back(c.colour);
        // Sorting puts equal colours side by side so that unique can count them: 7, 3, 7 gives 2.
        std::sort(all.begin(), all.end());
        out.colours = static_cast<size_t>(std::unique(all.begin(), all.end()) - all.begin());
    }
    out.sprites.resize(images.size());
    // From here on the palette is only read, so all sprites can share it.
    runAll(forEach, images.size(),
           [&](size_t i) { out.sprites[i] = spriteOf(plans[i], options, palette ? &*palette : nullptr, encoder); });
    return out;
}

// ---- Reading sprites back -----------------------------------------------------

std::vector<std::array<uint8_t, 3>> paletteColours(std::span<const uint8_t> palette, const EncodeOptions &options,
                                                   bool paletteConverted) {
    const ChannelLayout layout = channelLayoutOf(options.target);
    const bool wide = isWide(options.target);
    std::vector<std::array<uint8_t, 3>> out;
    if (options.format != PixelFormat::Index8) return out;
    const size_t step = options.palette == PaletteKind::TwoByte ? 2 : 4;
    // Stops after 256 entries or at the last complete one: 10 bytes of 4-byte entries give 2
    // colours.
    for (size_t i = 0; i < kPaletteEntries && (i + 1) * step <= palette.size(); ++i) {
        const uint8_t *e = palette.data() + step * i;
        // A 4-byte entry is read as bytes unless it was converted for a 16-bit target; its first
        // two bytes then hold a 16-bit colour, read below just like a 2-byte entry.
        if (step == 4 && !(paletteConverted && !wide)) {
            // B, G, R as stored: for 16-bit targets already widened.
            out.push_back({e[2], e[1], e[0]});
            continue;
        }
        // A 16-bit colour: the entry, or a converted entry's working colour.
        const Channels c = unpack(layout, load16(e, 0));
        out.push_back({static_cast<uint8_t>(widen(c[0], layout[0].bits)), static_cast<uint8_t>(widen(c[1], layout[1].bits)),
                       static_cast<uint8_t>(widen(c[2], layout[2].bits))});
    }
    return out;
}

namespace {

// A pixel whose encoding `accept`s, searched outwards from `guess`; `guess`
// itself when none is found. For each alpha tried, each channel takes the
// straight values whose stored value comes closest to `colour` (an interval,
// stored values growing with the straight one), of which a few are tried.
template <class Accept>
std::array<uint8_t, 4> preimage(const PixelEncoder &encoder, RunKind kind, uint8_t code, const Channels &colour,
                                const std::array<uint8_t, 4> &guess, Accept accept) {
    // A skip or copy needs no search, so its guess is returned even if it is not accepted.
    if (accept(encoder.choose(guess.data())) || kind == RunKind::Skip || kind == RunKind::Copy) return guess;
    for (int step = 0; step < 2 * 256; ++step) {
        // guess, guess + 1, guess - 1, guess + 2, ...
        const int a8 = guess[3] + (step % 2 ? (step + 1) / 2 : -(step / 2));
        // Alpha 0 can give nothing but a skip, and opaque black is never a shade, so both ends are
        // left out.
        if (a8 < 1 || a8 > 254) continue;
        std::array<uint8_t, 4> px{0, 0, 0, static_cast<uint8_t>(a8)};
        // Shades arise from pure black alone, which leaves alpha as the one thing to vary.
        if (kind == RunKind::Shade) {
            if (accept(encoder.choose(px.data()))) return px;
            continue;
        }
        const Effects e = encoder.effects(kind, code, static_cast<uint32_t>(a8));
        std::array<std::vector<uint8_t>, 3> tries;
        for (size_t i = 0; i < 3; ++i) {
            int lo = 0, hi = 0;
            int64_t nearest = std::numeric_limits<int64_t>::max();
            // Finds the span of values tied for nearest: a closer value restarts it, an equal one
            // extends it. Distances 2, 1, 1, 2 for values 10 to 13 give lo 11 and hi 12.
            for (int v = 0; v < 256; ++v) {
                px[i] = static_cast<uint8_t>(v);
                const auto q = static_cast<int64_t>(encoder.storedChannel(i, kind, e[i], px[i], encoder.want(px)[i]));
                const int64_t d = std::abs(q - int64_t{colour[i]});
                if (d < nearest) nearest = d, lo = hi = v;
                else if (d == nearest) hi = v;
            }
            // With lo 10, hi 20 and a guess of 12 this tries 12, 15, 10 and 20. At most four
            // values per channel keep it to 64 colours for each alpha.
            for (int v : {std::clamp<int>(guess[i], lo, hi), (lo + hi) / 2, lo, hi})
                if (std::find(tries[i].begin(), tries[i].end(), v) == tries[i].end())
                    tries[i].push_back(static_cast<uint8_t>(v));
        }
        // Whole pixels are tested because choose weighs the channels together: values that fit one
        // by one may still lead it to another kind or code.
        for (uint8_t r : tries[0])
            for (uint8_t g : tries[1])
                for (uint8_t b : tries[2]) {
                    px = {r, g, b, static_cast<uint8_t>(a8)};
                    if (accept(encoder.choose(px.data()))) return px;
                }
    }
    return guess;
}

}  // namespace

// Rebuilds straight RGBA from the runs. The options should be those used for encoding, as they
// decide how stored values are unpacked and which pixels the search accepts. Copies convert
// directly; blends and shades start from an estimate that pixelFor refines.
Image decodeSprite(const SpriteDesc &sprite, const EncodeOptions &options, std::span<const uint8_t> palette,
                   bool paletteConverted) {
    const ChannelLayout layout = channelLayoutOf(options.target);
    const bool wide = isWide(options.target);
    const std::vector<std::array<uint8_t, 3>> entries = paletteColours(palette, options, paletteConverted);
    const auto colourOf = [&](uint32_t value) -> Channels {
        if (options.format != PixelFormat::Index8) return unpack(layout, value);
        Channels c{};
        // An index beyond the palette's last entry reads as black.
        if (value < entries.size())
            for (size_t k = 0; k < 3; ++k) c[k] = uint32_t{entries[value][k]} >> (8u - layout[k].bits);
        return c;
    };
    // Each pixel is one the encoder turns into the same run kind, code and
    // stored value, found once per distinct stored value. With a palette,
    // the entry is the one encoding with that palette takes for the pixel.
    const PixelEncoder encoder(options);
    // Declared before finder, which keeps a reference to it and so must be destroyed first.
    std::optional<Palette> given;
    std::optional<EntryFinder> finder;
    if (options.format == PixelFormat::Index8) {
        given = fixedPalette(entries, options, layout);
        finder.emplace(*given, encoder);
    }
    std::map<std::tuple<RunKind, uint8_t, uint32_t>, std::array<uint8_t, 4>> found;
    const auto pixelFor = [&](RunKind kind, uint8_t code, uint32_t value, const std::array<uint8_t, 4> &guess) {
        // The guess can stay out of the key because the callers derive it from the same kind, code
        // and value.
        const auto key = std::make_tuple(kind, code, value);
        if (const auto it = found.find(key); it != found.end()) return it->second;
        const Channels c = hasColour(kind) ? colourOf(value) : Channels{};
        const auto accept = [&](const Choice &got) {
            if (got.kind != kind) return false;
            // Just the alpha encoding stores levels, so under the others being a shade is enough.
            if (kind == RunKind::Shade) return options.encoding != LineEncoding::Alpha || got.code == code;
            // Compares the index and alpha after the lookup, since find may move the alpha away
            // from what choose picked.
            if (finder) return finder->find(got) == std::pair<uint32_t, uint8_t>{value, code};
            return got.code == code && got.colour == pack(layout, c);
        };
        // A guess returned after a fruitless search is remembered too, so that full search runs
        // once per key.
        return found[key] = preimage(encoder, kind, code, c, guess, accept);
    };
    Image image(sprite.width, sprite.height);
    for (uint32_t y = 0; y < sprite.height && y < sprite.lines.size(); ++y) {
        uint32_t x = 0;
        for (const Run &run : sprite.lines[y]) {
            // Pixels that would run past the sprite's width are dropped.
            for (uint32_t i = 0; i < run.length && x < sprite.width; ++i, ++x) {
                std::array<uint8_t, 4> px{};
                switch (run.kind) {
                case RunKind::Skip: break;
                case RunKind::Copy: {
                    const Channels c = colourOf(run.pixels[i]);
                    for (size_t k = 0; k < 3; ++k) px[k] = static_cast<uint8_t>(widen(c[k], layout[k].bits));
                    // A copy does not record the source alpha, so a pixel copied at alpha 200
                    // comes back opaque.
                    px[3] = 255;
                    break;
                }
                case RunKind::Blend: {
                    // A 16-bit blend of alpha a keeps (31 - a) / 32 of the
                    // destination, a 4-byte one (32 - a) / 32.
                    const uint32_t a = run.alphas[i] & 31u;
                    const float alpha = static_cast<float>(wide ? a : a + 1) / 32;
                    // Code 15 gives 16 / 32 and alpha 128 on a 16-bit target, but 15 / 32 and
                    // alpha 120 on a 4-byte one.
                    const auto a8 = static_cast<uint32_t>(std::lround(alpha * 255));
                    const Channels c = colourOf(run.pixels[i]);
                    for (size_t k = 0; k < 3; ++k) {
                        const Effect e = blendEffect(layout[k], a8, a);
                        // Dividing what the blend adds by alpha undoes the multiplication in want.
                        // Alpha is 0 just for code 0 on 4-byte targets, where the stored colour is
                        // taken as it is.
                        const float v = alpha > 0 ? (e.weight * static_cast<float>(c[k]) + e.mid()) / alpha
                                                  : static_cast<float>(c[k]);
                        // The division can overshoot the channel's range, so the estimate is
                        // clamped to a byte.
                        px[k] = static_cast<uint8_t>(std::clamp(std::lround(v * scale8(layout[k])), 0L, 255L));
                    }
                    px[3] = static_cast<uint8_t>(a8);
                    px = pixelFor(RunKind::Blend, static_cast<uint8_t>(a), run.pixels[i], px);
                    break;
                }
                case RunKind::Shade: {
                    // Black over the destination: a level l keeps (31 - l) / 32
                    // on both depths; halving keeps half.
                    const bool halving = options.encoding == LineEncoding::Halving;
                    const uint8_t level = halving ? 0 : static_cast<uint8_t>(run.level & 31u);
                    // Level 15 gives 16 * 255 / 32 = 127.5, rounded to 128. Level 31 gives 255,
                    // from which the search steps down, as opaque black is not a shade.
                    px[3] = halving ? 128 : static_cast<uint8_t>(std::lround(static_cast<float>(level + 1) * 255 / 32));
                    px = pixelFor(RunKind::Shade, level, 0, px);
                    break;
                }
                }
                std::copy(px.begin(), px.end(), image.at(x, y));
            }
        }
    }
    return image;
}

}  // namespace sprbank
