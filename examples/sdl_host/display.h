// The pixel formats the host shows and what the library is told about each:
// the display configuration for SprDll_Init and the target banks are made for.
#pragma once

#include <SDL.h>
#include <sprbank.h>

#include <cstdint>
#include <memory>
#include <string>

#include "sprbank/image_encoder.h"

namespace host {

// The SDL format whose pixels lie in memory as blue, green, red, fourth byte:
// the library's 4-byte pixel.
inline constexpr Uint32 kFourBytePixels =
    SDL_BYTEORDER == SDL_LIL_ENDIAN ? SDL_PIXELFORMAT_XRGB8888 : SDL_PIXELFORMAT_BGRX8888;

class Display {
public:
    // RGB565, RGB555 or kFourBytePixels; throws std::runtime_error for any other.
    explicit Display(Uint32 sdlFormat);

    Uint32 sdlFormat() const { return format_->format; }
    const SprDisplayConfig &config() const { return config_; }
    sprbank::Target target() const { return target_; }
    int bytesPerPixel() const { return format_->BytesPerPixel; }
    std::string name() const;  // 565, 555 or 32

    // An 8-bit colour as this display's pixel.
    uint32_t pixel(uint8_t r, uint8_t g, uint8_t b) const { return SDL_MapRGB(format_.get(), r, g, b); }

private:
    struct FreeFormat {
        void operator()(SDL_PixelFormat *f) const { SDL_FreeFormat(f); }
    };
    std::unique_ptr<SDL_PixelFormat, FreeFormat> format_;
    SprDisplayConfig config_{};
    sprbank::Target target_ = sprbank::Target::Bgra32;
};

// 565, 555 or 32 as an SDL pixel format; 0 for any other word.
Uint32 formatNamed(const std::string &name);

// The library initialised for a display's mode; released when it goes.
class Library {
public:
    explicit Library(const Display &display);  // throws std::runtime_error when refused
    ~Library() { SprDll_Free(); }
    Library(const Library &) = delete;
    Library &operator=(const Library &) = delete;
};

}  // namespace host
