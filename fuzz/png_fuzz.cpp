// Fuzz target: the PNG reader on arbitrary bytes, images of at most
// 2^14 pixels. An image it reads is written as a PNG and read back to the
// same pixels, and encoded as a sprite in a format picked by its first
// pixel; the bank must pass the check and the sprite read back at its size.
#include <sprbank.h>
#include <sprbank/bank_writer.h>
#include <sprbank/files/png.h>
#include <sprbank/image_encoder.h>
#include <sprbank/validate.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr uint64_t kMaxPixels = uint64_t{1} << 14;

[[noreturn]] void failure(const char *what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    sprbank::Image image;
    try {
        image = sprbank::decodePng({data, size}, "fuzz.png", kMaxPixels);
    } catch (const sprbank::FileError &) {
        return 0;
    }
    if (sprbank::decodePng(sprbank::encodePng(image), "again.png", kMaxPixels).rgba != image.rgba)
        failure("a PNG written and read again changed its pixels");

    static const sprbank::EncodeOptions kOptions[] = {
        {sprbank::PixelFormat::Color32, sprbank::PaletteKind::None, sprbank::LineEncoding::Alpha,
         sprbank::Target::Bgra32, false},
        {sprbank::PixelFormat::Color16, sprbank::PaletteKind::None, sprbank::LineEncoding::Halving,
         sprbank::Target::Rgb565, true},
        {sprbank::PixelFormat::Index8, sprbank::PaletteKind::TwoByte, sprbank::LineEncoding::Alpha,
         sprbank::Target::Rgb555, true},
        {sprbank::PixelFormat::Index8, sprbank::PaletteKind::FourByte, sprbank::LineEncoding::Simple,
         sprbank::Target::Rgb565, false},
    };
    const sprbank::EncodeOptions &options = kOptions[image.rgba[0] % 4];
    sprbank::EncodedSprites enc = sprbank::encodeImages(std::vector<sprbank::Image>{image}, options);
    sprbank::BankDesc desc = sprbank::emptyBank(options);
    desc.paletteBytes = enc.paletteBytes;
    desc.sprites.emplace_back(enc.sprites[0]);
    const std::vector<uint8_t> bank = sprbank::buildBank(desc);
    if (sprbank::validateBank(bank).code != SPR_CHECK_OK) failure("the bank of an encoded image fails the check");
    const sprbank::Image back = sprbank::decodeSprite(enc.sprites[0], options, desc.paletteBytes);
    if (back.width != image.width || back.height != image.height) failure("a sprite reads back at another size");
    return 0;
}
