// sdl_host: the library inside an SDL2 program. A window shows the scene,
// each frame composed in a streaming texture locked as the library's surface.
// --frames runs a fixed number of frames on a fixed clock and pointer path,
// --no-window composes the same frames in a buffer of its own, and --inspect
// reads a screenshot back, so that a check can compare the two.
#include <SDL.h>
#include <sprbank.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "assets.h"
#include "display.h"
#include "scene.h"
#include "snapshot.h"

namespace host {
namespace {

constexpr double kScriptedStep = 1.0 / 60;  // frame i of a scripted run shows time i / 60 s

const char kUsage[] =
    "usage: sdl_host [--format auto|565|555|32] [--size WxH] [--sprites N] [--seed S]\n"
    "                [--frames N] [--screenshot FILE] [--no-window] [--buffer]\n"
    "       sdl_host --inspect FILE [--pixel X,Y]...\n"
    "\n"
    "Shows the scene in a window until it is closed (Escape or the close box).\n"
    "  --format      pixel format of the frames; auto (the default) takes the window's\n"
    "                own when it is 565 or 555, else 32, and 32 without a window\n"
    "  --size        window size, default 640x400\n"
    "  --sprites     number of wandering sprites, default 24\n"
    "  --seed        seed of their placement, default 1\n"
    "  --frames      run N frames on a fixed 60 Hz clock with a scripted pointer, then\n"
    "                print the last frame's checksum and exit\n"
    "  --screenshot  write the last frame shown to a PNG file (read back from the window)\n"
    "                and print its checksum\n"
    "  --no-window   compose the frames in memory without any window (needs --frames)\n"
    "  --buffer      compose in a buffer of the program's own and copy it to the texture\n"
    "  --inspect     print a PNG's checksum and the colours of the pixels named\n";

// Marks a mistake on the command line, which main answers with exit code 1 instead of 2. It is
// itself a std::runtime_error, so main's handler for it has to stand before the one for
// std::exception.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Options {
    std::string format = "auto";
    int width = 640, height = 400, sprites = 24;
    uint32_t seed = 1;
    int frames = 0;  // 0: until the window closes
    std::string screenshot, inspect;
    bool window = true, buffer = false, help = false;
    std::vector<std::pair<int, int>> pixels;
};

// Accepts a word only if strtol consumed all of it: 12x leaves end at the x and is refused. An
// empty word would pass that test with value 0, hence its own check. The range is tested while the
// value is still a long, so the cast to int loses nothing.
int number(const std::string &word, int lo, int hi, const char *what) {
    char *end = nullptr;
    const long v = std::strtol(word.c_str(), &end, 10);
    if (word.empty() || *end != '\0' || v < lo || v > hi)
        throw UsageError(std::string(what) + " must be a number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return static_cast<int>(v);
}

std::pair<int, int> numberPair(const std::string &word, char sep, int lo, int hi, const char *what) {
    const size_t at = word.find(sep);
    if (at == std::string::npos) throw UsageError(std::string(what) + " must be two numbers joined by " + sep);
    return {number(word.substr(0, at), lo, hi, what), number(word.substr(at + 1), lo, hi, what)};
}

Options parse(int argc, char **argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Fetches the word after the current option and moves i onto it, so the loop's own ++i
        // then passes over it. The word is taken whatever it looks like: in --format --buffer,
        // --buffer becomes the format's name.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw UsageError(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") o.help = true;
        else if (arg == "--format") o.format = value();
        else if (arg == "--size") std::tie(o.width, o.height) = numberPair(value(), 'x', 64, 4096, "--size");
        else if (arg == "--sprites") o.sprites = number(value(), 0, 10000, "--sprites");
        else if (arg == "--seed") o.seed = static_cast<uint32_t>(number(value(), 0, 1 << 30, "--seed"));
        else if (arg == "--frames") o.frames = number(value(), 1, 1 << 24, "--frames");
        else if (arg == "--screenshot") o.screenshot = value();
        else if (arg == "--no-window") o.window = false;
        else if (arg == "--buffer") o.buffer = true;
        else if (arg == "--inspect") o.inspect = value();
        else if (arg == "--pixel") o.pixels.push_back(numberPair(value(), ',', 0, 65535, "--pixel"));
        else throw UsageError("unknown argument " + arg);
    }
    // Checks between options wait until all words are read, so that --pixel may come before
    // --inspect. They also run when --help is given.
    if (o.format != "auto" && formatNamed(o.format) == 0) throw UsageError("--format is auto, 565, 555 or 32");
    if (!o.window && o.frames == 0) throw UsageError("--no-window needs --frames");
    if (!o.pixels.empty() && o.inspect.empty()) throw UsageError("--pixel goes with --inspect");
    return o;
}

// Frames per second over the last half second of the animation's clock.
class FrameRate {
public:
    // The first call only starts the clock, bringing frames_ from -1 to 0; after that frames_
    // counts the intervals since start_. Once they span half a second, the rate is their number
    // divided by the time, rounded: 30 intervals in 0.5 s give 60. fps() stays 0 until the first
    // such span is complete.
    void tick(double now) {
        if (frames_ < 0) start_ = now;
        if (++frames_ > 0 && now - start_ >= 0.5) {
            fps_ = static_cast<int>(std::lround(frames_ / (now - start_)));
            start_ = now;
            frames_ = 0;
        }
    }
    int fps() const { return fps_; }

private:
    double start_ = 0;
    int frames_ = -1, fps_ = 0;
};

// The library, its banks and the scene, for one display. The banks are
// converted for the display as they are made, so the library comes first.
struct World {
    // scene keeps references to display and assets, so both are declared before it and outlive it.
    // Copying or moving a World would leave the new scene referring to the old object's members.
    Display display;
    Library library;
    Assets assets;
    Scene scene;
    FrameRate rate;

    World(Uint32 format, const Options &o)
        : display(format), library(display), assets(makeAssets(display)),
          scene(display, assets, o.width, o.height, o.sprites, o.seed) {}

    // The clock is ticked first so that the scene gets a rate that includes this frame.
    // Scene::compose draws the positions computed here, so each frame calls this before it.
    void advance(double seconds, Pointer pointer) {
        rate.tick(seconds);
        scene.update(seconds, pointer, rate.fps());
    }
};

// Refusals go to stderr, one note per export however many frames it failed in, which leaves stdout
// to the results. The checksum is printed before the PNG is written, so a failing writePng does
// not suppress it.
void report(const World &world, const Snapshot *last, const std::string &screenshot) {
    for (const std::string &name : world.scene.refusals())
        std::fprintf(stderr, "note: %s drew nothing in mode %s (its result was not 1)\n", name.c_str(),
                     world.display.name().c_str());
    if (!last) return;
    std::printf("checksum %08x\n", checksum(*last));
    if (!screenshot.empty()) {
        writePng(screenshot, *last);
        std::printf("%s: last frame written\n", screenshot.c_str());
    }
}

int runWithoutWindow(const Options &o) {
    World world(formatNamed(o.format == "auto" ? "32" : o.format), o);
    const int bpp = world.display.bytesPerPixel();
    std::vector<uint8_t> frame(static_cast<size_t>(o.width) * static_cast<size_t>(o.height) * static_cast<size_t>(bpp));
    const SprSurface s{frame.data(), static_cast<uint32_t>(o.width), 0, o.height, 0, o.width};
    // Each time comes from the frame's index, so rounding errors do not add up: frame 30 is at 0.5
    // s. No frame is skipped although only the last is kept, because the rate in the bar and the
    // refusals build up along the way.
    for (int i = 0; i < o.frames; ++i) {
        const double t = i * kScriptedStep;
        world.advance(t, world.scene.scriptedPointer(t));
        world.scene.compose(s);
    }
    const Snapshot last = snapshotOf(world.display, frame.data(), o.width * bpp, o.width, o.height);
    report(world, &last, o.screenshot);
    return 0;
}

// The text is built here, before unwinding destroys any SDL objects, so SDL_GetError still
// describes the call that failed.
[[noreturn]] void sdlFailed(const char *what) { throw std::runtime_error(std::string(what) + ": " + SDL_GetError()); }

// Takes the destroy function as a template argument, so the deleter stores nothing. unique_ptr
// does not call it for a null pointer, which lets the result of a failed SDL_Create call be
// wrapped first and tested afterwards.
template <class T, void (*Destroy)(T *)>
struct SdlDeleter {
    void operator()(T *p) const { Destroy(p); }
};
using WindowPtr = std::unique_ptr<SDL_Window, SdlDeleter<SDL_Window, SDL_DestroyWindow>>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter<SDL_Renderer, SDL_DestroyRenderer>>;
using TexturePtr = std::unique_ptr<SDL_Texture, SdlDeleter<SDL_Texture, SDL_DestroyTexture>>;

// The format for --format auto: the window's own when the library draws it.
Uint32 windowFormat(SDL_Window *window) {
    const Uint32 f = SDL_GetWindowPixelFormat(window);
    return f == SDL_PIXELFORMAT_RGB565 || f == SDL_PIXELFORMAT_RGB555 ? f : kFourBytePixels;
}

int runWindow(const Options &o) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) sdlFailed("SDL_Init");
    // Declared after SDL_Init has succeeded and before the window, renderer and texture: locals
    // die in reverse order, so SDL_Quit runs after all three are destroyed, on a thrown exception
    // too.
    struct Quit {
        ~Quit() { SDL_Quit(); }
    } quit;
    // A texture takes its scale quality when it is created, so the hint has to be set before
    // SDL_CreateTexture.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    const WindowPtr window(SDL_CreateWindow("sprbank SDL host", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                            o.width, o.height, 0));
    if (!window) sdlFailed("SDL_CreateWindow");
    // The format has to be settled after the window exists, since auto asks it, and before the
    // World, whose banks are converted to it. The texture and the read-back below use the same
    // value.
    const Uint32 format = o.format == "auto" ? windowFormat(window.get()) : formatNamed(o.format);
    World world(format, o);
    const bool scripted = o.frames > 0;
    // A scripted run goes as fast as it can; a live one waits for the display.
    const RendererPtr renderer(SDL_CreateRenderer(window.get(), -1, scripted ? 0 : SDL_RENDERER_PRESENTVSYNC));
    if (!renderer) sdlFailed("SDL_CreateRenderer");
    const TexturePtr texture(SDL_CreateTexture(renderer.get(), format, SDL_TEXTUREACCESS_STREAMING, o.width, o.height));
    if (!texture) sdlFailed("SDL_CreateTexture");

    const int bpp = world.display.bytesPerPixel();
    std::vector<uint8_t> own(o.buffer ? static_cast<size_t>(o.width) * static_cast<size_t>(o.height) * static_cast<size_t>(bpp) : 0);
    std::optional<Snapshot> last;
    const Uint64 start = SDL_GetPerformanceCounter();
    const auto elapsed = [&] {
        return static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(SDL_GetPerformanceFrequency());
    };
    // A live run ends when the window is closed, after one more frame: the
    // one a screenshot shows.
    bool closing = false;
    int frame = 0;
    for (bool lastFrame = false; !lastFrame; ++frame) {
        // Events are drained before lastFrame is decided, so a close request makes this very pass
        // the last one. Polling also refreshes the mouse position read below. A scripted run polls
        // too but ignores closing.
        for (SDL_Event e; SDL_PollEvent(&e);)
            if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE)) closing = true;
        // With --frames 3 the pass with frame 2 is the last, and the loop's increment then leaves
        // frame at 3, the count printed at the end.
        lastFrame = scripted ? frame == o.frames - 1 : closing;
        // The scripted branch uses the same times and pointer path as runWithoutWindow, which is
        // what makes the two runs' checksums comparable.
        const double t = scripted ? frame * kScriptedStep : elapsed();
        Pointer pointer;
        if (scripted) pointer = world.scene.scriptedPointer(t);
        else SDL_GetMouseState(&pointer.x, &pointer.y);
        world.advance(t, pointer);

        // The surface's pitch counts pixels; SDL's counts bytes.
        if (o.buffer) {
            const SprSurface s{own.data(), static_cast<uint32_t>(o.width), 0, o.height, 0, o.width};
            world.scene.compose(s);
            if (SDL_UpdateTexture(texture.get(), nullptr, own.data(), o.width * bpp) != 0) sdlFailed("SDL_UpdateTexture");
        } else {
            void *pixels = nullptr;
            int pitchBytes = 0;
            // Locked memory need not still hold the previous frame. compose does not depend on it,
            // because it begins by copying the floor over the full width and height.
            if (SDL_LockTexture(texture.get(), nullptr, &pixels, &pitchBytes) != 0) sdlFailed("SDL_LockTexture");
            // Rows may be padded: 1536 bytes at 2 bytes per pixel become a pitch of 768 pixels
            // even for a 640-pixel window. A remainder cannot be expressed in whole pixels, so it
            // ends the run.
            if (pitchBytes % bpp != 0) throw std::runtime_error("texture rows are not a whole number of pixels apart");
            const SprSurface s{pixels, static_cast<uint32_t>(pitchBytes / bpp), 0, o.height, 0, o.width};
            world.scene.compose(s);
            SDL_UnlockTexture(texture.get());
        }
        SDL_RenderCopy(renderer.get(), texture.get(), nullptr, nullptr);
        // What the window shows, read back before it is presented.
        if (lastFrame) {
            std::vector<uint8_t> shown(static_cast<size_t>(o.width) * static_cast<size_t>(o.height) * static_cast<size_t>(bpp));
            // SDL_RenderPresent leaves the back buffer's contents undefined, so the reading has to
            // happen first. The pixels are asked for in the scene's format, so snapshotOf widens
            // them just as it does those of a buffer.
            if (SDL_RenderReadPixels(renderer.get(), nullptr, format, shown.data(), o.width * bpp) != 0)
                sdlFailed("SDL_RenderReadPixels");
            last = snapshotOf(world.display, shown.data(), o.width * bpp, o.width, o.height);
        }
        SDL_RenderPresent(renderer.get());
    }
    const double seconds = elapsed();
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer.get(), &info);
    std::printf("%d frames in %.2f s (%.0f per second), mode %s, renderer %s\n", frame, seconds,
                seconds > 0 ? frame / seconds : 0.0, world.display.name().c_str(), info.name);
    report(world, last ? &*last : nullptr, o.screenshot);
    return 0;
}

// Prints size and checksum before it looks at the pixels, so a pixel outside the picture ends the
// run only after them. parse has limited coordinates to 0 to 65535, so only the upper bounds need
// testing.
int inspect(const Options &o) {
    const Snapshot shot = readPng(o.inspect);
    std::printf("size %d %d\nchecksum %08x\n", shot.width, shot.height, checksum(shot));
    for (const auto &[x, y] : o.pixels) {
        if (x >= shot.width || y >= shot.height) throw std::runtime_error("pixel outside the picture");
        const uint8_t *p = shot.at(x, y);
        std::printf("pixel %d,%d %d %d %d\n", x, y, p[0], p[1], p[2]);
    }
    return 0;
}

}  // namespace
}  // namespace host

int main(int argc, char **argv) {
    try {
        const host::Options o = host::parse(argc, argv);
        // --help wins over --inspect, and --inspect over the options that run the scene.
        if (o.help) {
            std::fputs(host::kUsage, stdout);
            return 0;
        }
        if (!o.inspect.empty()) return host::inspect(o);
        return o.window ? host::runWindow(o) : host::runWithoutWindow(o);
    } catch (const host::UsageError &e) {
        std::fprintf(stderr, "sdl_host: %s (--help lists the options)\n", e.what());
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "sdl_host: %s\n", e.what());
        return 2;
    }
}
