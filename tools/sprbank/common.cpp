// Helpers the subcommands share: loading a bank, choosing a mode, numbers.
#include "check_bank.h"
#include "commands.h"
#include "errors.h"
#include "files.h"

#include <charconv>

namespace tool {

// Turns a path into a checked bank with its reader, picks a display mode for it, and supplies the
// number parsing and counting words used by the commands. Structural problems and reader errors
// both leave as InputError with the path in front.
LoadedBank loadBank(const std::string &path) {
    std::vector<uint8_t> bytes = readFile(path);
    if (const auto problem = checkBank(bytes)) throw InputError(path + ": " + *problem);
    try {
        sprbank::BankReader reader(bytes);
        // Moving a vector hands over its buffer without relocating the bytes, so a view of them
        // taken before the move still points at the same data.
        return {std::move(bytes), std::move(reader)};
    } catch (const sprbank::BankError &e) {
        throw InputError(path + ": " + e.what());
    }
}

sprbank::Target naturalTarget(const sprbank::BankInfo &info) {
    const bool wide = info.format == sprbank::PixelFormat::Color32 ||
                      (info.palette == sprbank::PaletteKind::FourByte && !info.paletteConverted);
    return wide ? sprbank::Target::Bgra32 : sprbank::Target::Rgb565;
}

std::string plural(size_t n, const std::string &noun) {
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

std::vector<int32_t> parseNumbers(const std::string &text, size_t count, const std::string &what, char separator) {
    std::vector<int32_t> out;
    const char *p = text.data(), *end = text.data() + text.size();
    // `p <= end` lets an empty rest reach from_chars, which rejects it, so "3," fails for two
    // numbers. Values beyond 32 bits stop the loop as well, and "1,2,3" fails because text is left
    // over.
    while (p <= end && out.size() < count) {
        int32_t v = 0;
        const auto [next, ec] = std::from_chars(p, end, v);
        if (ec != std::errc()) break;
        out.push_back(v);
        p = next;
        if (out.size() < count) {
            if (p == end || *p != separator) break;
            ++p;
        }
    }
    if (out.size() != count || p != end) {
        std::string shape;
        for (size_t i = 0; i < count; ++i) shape += (i ? std::string(1, separator) : "") + "N";
        throw UsageError(what + " '" + text + "': expected " + shape);
    }
    return out;
}

}  // namespace tool
