// SDL pixel formats as display configurations. The channel bytes of
// SprDisplayConfig are exactly SDL's Rshift/Rloss, Gshift/Gloss, Bshift/Bloss.
#include "display.h"

#include <stdexcept>

namespace host {

Display::Display(Uint32 sdlFormat) : format_(SDL_AllocFormat(sdlFormat)) {
    if (!format_) throw std::runtime_error(std::string("pixel format: ") + SDL_GetError());
    const SDL_PixelFormat &f = *format_;
    uint8_t mode = 0;
    switch (sdlFormat) {
    case SDL_PIXELFORMAT_RGB565: mode = 0, target_ = sprbank::Target::Rgb565; break;
    case SDL_PIXELFORMAT_RGB555: mode = 1, target_ = sprbank::Target::Rgb555; break;
    case kFourBytePixels: mode = 2, target_ = sprbank::Target::Bgra32; break;
    default: throw std::runtime_error(std::string("no display mode draws ") + SDL_GetPixelFormatName(sdlFormat));
    }
    config_ = {mode, f.Rshift, f.Rloss, f.Gshift, f.Gloss, f.Bshift, f.Bloss};
}

std::string Display::name() const {
    switch (target_) {
    case sprbank::Target::Rgb565: return "565";
    case sprbank::Target::Rgb555: return "555";
    case sprbank::Target::Bgra32: return "32";
    }
    return "?";
}

Uint32 formatNamed(const std::string &name) {
    if (name == "565") return SDL_PIXELFORMAT_RGB565;
    if (name == "555") return SDL_PIXELFORMAT_RGB555;
    if (name == "32") return kFourBytePixels;
    return 0;
}

Library::Library(const Display &display) {
    // Lightening and shadow tables built for an earlier layout would survive
    // a new SprDll_Init; freeing first has them rebuilt for this one.
    SprDll_Free();
    if (SprDll_Init("PentiumII", &display.config(), nullptr) != SPR_INIT_OK)
        throw std::runtime_error("the library refused its configuration");
}

}  // namespace host
