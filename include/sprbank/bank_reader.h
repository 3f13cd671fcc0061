// Reading a bank back into descriptions: its header, and each sprite's lines
// as runs, decoded by the library's own line decoder with every read checked
// against the bank's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include <sprbank.h>

#include "sprbank/bank_writer.h"
#include "sprbank/image_encoder.h"

namespace sprbank {

// A bank that is cut short or breaks the layout rules; what() says where.
class BankError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct BankInfo {
    size_t size = 0;  // bytes
    uint32_t flags = 0;
    uint32_t formatKey = 0;
    PixelFormat format = PixelFormat::Index8;
    PaletteKind palette = PaletteKind::None;
    LineEncoding encoding = LineEncoding::Simple;
    bool spw = false;
    bool storedPositions = false;
    bool paletteConverted = false;  // flag 0x0400
    uint32_t count = 0;             // slots, or groups of an SPW bank
};

class BankReader {
public:
    // Copies the bank and reads its header. Throws BankError when the header
    // or slot index is cut short, or when the flags name no pixel format,
    // palette and line encoding that go together.
    explicit BankReader(std::span<const uint8_t> bank);

    const BankInfo &info() const { return info_; }
    // The palette area: 512 or 1024 bytes, empty for colour banks.
    std::span<const uint8_t> palette() const;

    // Sprite `number` of an ordinary bank; nullopt for an empty slot. Throws
    // BankError for a number out of range, an SPW bank, or a record whose
    // line table, control codes or run data leave the bank, whose runs are
    // wider than the sprite, or whose alphas or levels exceed 31.
    std::optional<SpriteDesc> sprite(uint32_t number) const;
    // Where it lies: the offset its slot names (of the stored position and
    // record, in banks with flag 0x0800); nullopt for an empty slot. Slots
    // naming one offset share one sprite, so a caller may read it once.
    std::optional<size_t> spriteOffset(uint32_t number) const;

    // The members of group `group` of an SPW bank. Group sizes are not
    // stored: a group's table is taken to end where the first of its records,
    // the next group table or the bank begins, whichever comes first (found
    // for all groups at once when the reader is made, in time linear in the
    // bank's size).
    std::vector<std::optional<SpriteDesc>> group(uint32_t group) const;
    // The number of entries group() takes group `group`'s table to hold.
    uint32_t groupSize(uint32_t group) const;
    // One member, as group(group)[member] without reading the others; and
    // the offset of its record, shared by every entry naming that record.
    // Throws BankError as sprite() does, and for a member at or past
    // groupSize(group).
    std::optional<SpriteDesc> member(uint32_t group, uint32_t member) const;
    std::optional<size_t> memberOffset(uint32_t group, uint32_t member) const;

    // The whole bank as a description; the bank writer lays it out again as
    // the same bytes when the bank came from it.
    BankDesc desc() const;

    // Encoder options matching the bank for a given target, for
    // decodeSprite (shadow is left off).
    EncodeOptions options(Target target) const;

private:
    SpriteDesc readRecord(size_t at, const char *what, uint32_t index) const;
    size_t groupTable(uint32_t group) const;  // checks the group; 0 for an empty one

    std::vector<uint8_t> bytes_;  // the bank plus zero padding, so a decoder
                                  // reading one byte past the end stays inside
    BankInfo info_;
    size_t slotsAt_ = 0;
    std::vector<uint64_t> groupSizes_;  // SPW banks: entries per group (kPastEnd: table past the end)
};

// Checks a bank with the library's validator (see SprBank_Validate). SPW
// banks store no member counts: each group is checked as far as groupSize()
// takes its table to reach. memberCounts, when given, receives the member
// count of each group that was checked (empty for other banks).
SprCheck checkBank(std::span<const uint8_t> bank, std::vector<uint32_t> *memberCounts = nullptr);

}  // namespace sprbank
