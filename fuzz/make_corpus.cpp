// Writes the seed corpus of the fuzz targets: banks made by the bank writer
// in every format, palette and encoding, plain, with stored positions and as
// SPW banks with their member counts, each behind a fuzz input head.
// Usage: sprbank_make_corpus DIRECTORY
#include "fuzz_input.h"
#include "support/random_bank.h"
#include "sprbank/bank_writer.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    sprtest::Random rng(20240601);
    int written = 0;
    for (const sprtest::FormatCombo &combo : sprtest::plainWorkerCombos()) {
        for (const char *variant : {"", "Stored", "Spw"}) {
            sprtest::RandomBankOptions options;
            options.storedPositions = variant == std::string("Stored");
            options.spw = variant == std::string("Spw");
            options.maxWidth = 40;
            options.maxHeight = 6;
            sprbank::BankDesc desc = sprtest::randomBank(rng, combo.format, combo.palette, combo.encoding, options);
            // Now and then a 4-byte palette marked as converted.
            if (combo.palette == sprbank::PaletteKind::FourByte && variant[0] == '\0') desc.extraFlags = 0x0400;
            std::vector<uint32_t> counts;
            for (const auto &group : desc.groups) counts.push_back(static_cast<uint32_t>(group.size()));
            const std::vector<uint8_t> input =
                sprfuzz::makeFuzzInput(rng.bits(), counts, sprbank::buildBank(desc));
            const std::string path = dir + "/" + sprtest::comboName(combo) + variant + ".in";
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char *>(input.data()), static_cast<std::streamsize>(input.size()));
            if (!out) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
            ++written;
        }
    }
    std::printf("%d inputs written to %s\n", written, dir.c_str());
    return 0;
}
