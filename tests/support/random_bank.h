// Random sprite and bank descriptions for the test suites, reproducible from
// the seed of the generator handed in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sprbank/bank_writer.h"
#include "support/random.h"

namespace sprtest {

// Varied lines of runs of every kind the encoding has: long runs (past what
// one control byte holds) when the sprite is wide enough, empty lines, lines
// stopping short of the right edge, random alphas, levels, indices and
// colours of the format's width, and a hot spot that may lie outside the
// sprite. Stored positions are random too (used only by banks that keep them).
sprbank::SpriteDesc randomSprite(Random &rng, sprbank::PixelFormat format, sprbank::LineEncoding encoding,
                                 uint16_t width, uint16_t height);

struct RandomBankOptions {
    bool storedPositions = false;
    bool spw = false;        // groups of members instead of slots
    uint16_t maxWidth = 300; // a few sprites get wider than 128 when this allows
    uint16_t maxHeight = 12;
};

// A random palette (when the format has one) and several sprites, some slots
// or members left empty; SPW banks now and then hold an empty group.
sprbank::BankDesc randomBank(Random &rng, sprbank::PixelFormat format, sprbank::PaletteKind palette,
                             sprbank::LineEncoding encoding, const RandomBankOptions &options = {});

// A bank format that plain drawing serves, and the targets it has workers on.
struct FormatCombo {
    sprbank::PixelFormat format;
    sprbank::PaletteKind palette;
    sprbank::LineEncoding encoding;
    bool on16Bit;    // a worker in the 16-bit table
    bool onFourByte; // a worker in the 4-byte table
};

// The twelve formats with plain workers.
std::vector<FormatCombo> plainWorkerCombos();

// A short readable name, fit for a parameterised test ("Index8Pal4Alpha").
std::string comboName(const FormatCombo &combo);

}  // namespace sprtest
