// Times the comparison workloads with sprbank loaded at run time by name:
// sprbank.dll through LoadLibrary and GetProcAddress on Windows (under Wine
// this measures the DLL), the shared library through dlopen and dlsym
// elsewhere. Built both ways, the one program draws the same banks at the
// same places, so bench/dll-compare can set the two sets of figures side by
// side. The banks are built with the static authoring library (or read from
// files another run saved: the encoder's palettes come out differently where
// floating point does, and the comparison is of the same banks); every
// drawing call goes to the loaded library.
//
//   sprbank_dll_bench [--library NAME] [--min-time SECONDS] [--repetitions N]
//                     [--filter TEXT] [--save-banks DIR | --load-banks DIR]
//   sprbank_dll_bench [--library NAME] --kernels
//
// Prints a first line naming the library and its run kernels
// (SprDll_Kernels), then one line per workload and bank format it measures
// (those whose "<workload>/key<key>" contains TEXT): the name, the best rate
// in megapixels per second (each repetition measures every row for
// --min-time seconds), and checksums of the bank and of the frame after one
// pass of drawing, which match wherever the library draws the same pixels.
// With --kernels it prints the kernels' name alone.
#include "../workload_banks.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

using namespace workloads;

// A library opened by name, and its functions looked up by name.
class Library {
public:
    explicit Library(const char *name) {
#ifdef _WIN32
        handle_ = LoadLibraryA(name);
#else
        handle_ = dlopen(name, RTLD_NOW | RTLD_LOCAL);
#endif
    }
    ~Library() {
        if (handle_ == nullptr) return;
#ifdef _WIN32
        FreeLibrary(handle_);
#else
        dlclose(handle_);
#endif
    }
    Library(const Library &) = delete;
    Library &operator=(const Library &) = delete;

    bool isOpen() const { return handle_ != nullptr; }

    // Why the last open or lookup failed.
    static std::string lastError() {
#ifdef _WIN32
        return "error " + std::to_string(GetLastError());
#else
        const char *e = dlerror();
        return e != nullptr ? e : "unknown error";
#endif
    }

    // Sets fn to the function called `name`; false when there is none.
    template <class Fn>
    bool find(const char *name, Fn &fn) const {
#ifdef _WIN32
        const FARPROC p = GetProcAddress(handle_, name);
        // Through the generic function pointer type, which any other converts to.
        fn = reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(p));
#else
        void *p = dlsym(handle_, name);
        fn = reinterpret_cast<Fn>(p);
#endif
        return p != nullptr;
    }

private:
#ifdef _WIN32
    HMODULE handle_;
#else
    void *handle_;
#endif
};

struct Options {
    const char *library = SPRBANK_LIBRARY_NAME;
    double minTime = 0.2;  // seconds per measurement
    int repetitions = 5;
    std::string filter;
    std::string saveBanks, loadBanks;  // directories, "" for none
    bool kernelsOnly = false;
};

bool parse(int argc, char **argv, Options &o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--kernels") {
            o.kernelsOnly = true;
            continue;
        }
        if (i + 1 >= argc) return false;
        const char *value = argv[++i];
        char *end = nullptr;
        if (arg == "--library") o.library = value;
        else if (arg == "--filter") o.filter = value;
        else if (arg == "--save-banks") o.saveBanks = value;
        else if (arg == "--load-banks") o.loadBanks = value;
        else if (arg == "--min-time") o.minTime = std::strtod(value, &end);
        else if (arg == "--repetitions") o.repetitions = static_cast<int>(std::strtol(value, &end, 10));
        else return false;
        if (end != nullptr && (*end != '\0' || end == value)) return false;
    }
    return o.minTime >= 0 && o.repetitions > 0 && (o.saveBanks.empty() || o.loadBanks.empty());
}

bool writeFile(const std::string &path, const std::vector<uint8_t> &bytes) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written;
}

// The file's bytes; empty when it cannot be read.
std::vector<uint8_t> readFile(const std::string &path) {
    std::vector<uint8_t> bytes;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return bytes;
    uint8_t chunk[65536];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    if (std::ferror(f) != 0) bytes.clear();
    std::fclose(f);
    return bytes;
}

uint64_t fnv1a(const void *data, size_t size) {
    uint64_t h = 0xcbf29ce484222325u;
    for (size_t i = 0; i < size; ++i) h = (h ^ static_cast<const uint8_t *>(data)[i]) * 0x100000001b3u;
    return h;
}

struct Row {
    std::string name;
    std::unique_ptr<Scene> scene;
    uint64_t bankSum, frameSum;
    double best = 0;
};

// Megapixels per second drawn over at least minTime seconds, in batches of
// passes lasting 5 ms or more: the best batch counts, so that a moment of
// other work on the machine costs a batch rather than the measurement.
double measure(Scene &scene, double minTime) {
    using Clock = std::chrono::steady_clock;
    const auto since = [](Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); };
    scene.select();
    scene.drawAll();
    const Clock::time_point start = Clock::now();
    double best = 0;
    do {
        const Clock::time_point batch = Clock::now();
        long passes = 0;
        double elapsed = 0;
        do {
            scene.drawAll();
            ++passes;
            elapsed = since(batch);
        } while (elapsed < 0.005);
        best = std::max(best, static_cast<double>(passes) * scene.megapixels() / elapsed);
    } while (since(start) < minTime);
    return best;
}

}  // namespace

int main(int argc, char **argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: %s [--library NAME] [--min-time SECONDS] [--repetitions N] [--filter TEXT]\n"
                     "          [--save-banks DIR | --load-banks DIR]\n"
                     "       %s [--library NAME] --kernels\n",
                     argv[0], argv[0]);
        return 2;
    }
    const Library lib(o.library);
    if (!lib.isOpen()) {
        std::fprintf(stderr, "cannot load %s: %s\n", o.library, Library::lastError().c_str());
        return 1;
    }
    decltype(&SprDll_Kernels) kernels = nullptr;
    if (!lib.find("SprDll_Kernels", kernels)) {
        std::fprintf(stderr, "%s lacks SprDll_Kernels: %s\n", o.library, Library::lastError().c_str());
        return 1;
    }
    if (o.kernelsOnly) {
        std::printf("%s\n", kernels());
        return 0;
    }
    Api api{};
    if (!lib.find("SprDll_Init", api.init) || !lib.find("AFF_SPR", api.plain) || !lib.find("AFF_SPRTRS50", api.half) ||
        !lib.find("AFF_SPRZOOM", api.zoom) || !lib.find("SPR_CONVPAL16", api.convertPalette16)) {
        std::fprintf(stderr, "%s lacks a drawing call: %s\n", o.library, Library::lastError().c_str());
        return 1;
    }

    std::vector<Row> rows;
    for (const Workload &w : kWorkloads)
        for (uint32_t key : w.keys) {
            Row r{std::string(w.name) + "/key" + std::to_string(key), nullptr, 0, 0};
            if (r.name.find(o.filter) == std::string::npos) continue;
            // Bank files are named like the rows, '/' turned into '-'.
            const std::string file = std::string(w.name) + "-key" + std::to_string(key) + ".bank";
            std::vector<uint8_t> bank = o.loadBanks.empty() ? bankOf(w, key) : readFile(o.loadBanks + "/" + file);
            if (bank.size() < 4) {
                std::fprintf(stderr, "cannot read %s/%s\n", o.loadBanks.c_str(), file.c_str());
                return 1;
            }
            if (!o.saveBanks.empty() && !writeFile(o.saveBanks + "/" + file, bank)) {
                std::fprintf(stderr, "cannot write %s/%s\n", o.saveBanks.c_str(), file.c_str());
                return 1;
            }
            r.scene = std::make_unique<Scene>(api, w, std::move(bank));
            if (r.scene->drawAll() != kSpritesPerIteration) {
                std::fprintf(stderr, "%s: a sprite was not drawn\n", r.name.c_str());
                return 1;
            }
            r.bankSum = fnv1a(r.scene->bank().data(), r.scene->bank().size());
            r.frameSum = fnv1a(r.scene->frame().storage.data(), r.scene->frame().storage.size() * sizeof(uint32_t));
            rows.push_back(std::move(r));
        }
    // Repetitions go round all rows, so that other work on the machine
    // slows no row more than another; each row keeps its best.
    for (int rep = 0; rep < o.repetitions; ++rep)
        for (Row &r : rows) r.best = std::max(r.best, measure(*r.scene, o.minTime));

    std::printf("# workload/key  MP/s  bank checksum  frame checksum (sprbank loaded from %s, run kernels %s)\n",
                o.library, kernels());
    for (const Row &r : rows)
        std::printf("%-16s %10.1f %016" PRIx64 " %016" PRIx64 "\n", r.name.c_str(), r.best, r.bankSum, r.frameSum);
    return 0;
}
