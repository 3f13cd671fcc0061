// Reading a bank: flags, palette area, slots, the format key, and the sprite
// lookups that open every call, each family with its own order of tests.
#pragma once

#include "bank/format_key.h"
#include "core/load.h"

#include <sprbank.h>

#include <cstdint>

namespace sprbank {

inline constexpr int32_t kStoredPositionX = INT32_MIN;

// Bytes of palette area implied by the flags: 512 under flag 0x0004 or
// 0x0008, 512 more under 0x0008.
constexpr uint32_t paletteBytesOf(uint32_t flags) {
    const uint32_t first = (flags & (SPR_FLAG_PALETTE16 | SPR_FLAG_PALETTE32)) ? 512u : 0u;
    return first + ((flags & SPR_FLAG_PALETTE32) ? 512u : 0u);
}

class BankView {
public:
    explicit BankView(const void *bank)
        : base_(static_cast<const uint8_t *>(bank)), flags_(load32(base_)),
          slots_(base_ + 8 + paletteBytesOf(flags_)), count_(load32(slots_ - 4)) {}

    const uint8_t *base() const { return base_; }
    uint32_t flags() const { return flags_; }
    bool has(uint32_t flag) const { return (flags_ & flag) != 0; }
    // The palette area starts right after the flags word, with or without a palette.
    const uint8_t *palette() const { return base_ + 4; }
    uint32_t count() const { return count_; }
    const uint8_t *slots() const { return slots_; }
    uint32_t slotOffset(uint32_t number) const { return load32(slots_, 4 * static_cast<size_t>(number)); }
    uint32_t formatKey() const { return kFormatKeys[(flags_ & kKeyFlags) >> 1]; }
    FormatKey keyParts() const { return FormatKey::ofValue(formatKey()); }

private:
    const uint8_t *base_;
    uint32_t flags_;
    const uint8_t *slots_;
    uint32_t count_;
};

// The fixed fields of a sprite record and where its lines lie.
struct RecordView {
    const uint8_t *p;

    uint32_t width() const { return load16(p, 0); }
    uint32_t height() const { return load16(p, 2); }
    int32_t hotX() const { return loadS16(p, 4); }
    int32_t hotY() const { return loadS16(p, 6); }
    // Line offsets count from the end of the line table.
    const uint8_t *dataBase() const { return p + 8 + 4 * static_cast<size_t>(height()); }
    const uint8_t *line(uint32_t row) const { return dataBase() + load32(p, 8 + 4 * static_cast<size_t>(row)); }
};

// A sprite found by a lookup: its record and the position to draw it at.
struct FoundSprite {
    const uint8_t *record = nullptr;
    int32_t x = 0, y = 0;
};

// What a lookup answers when it stops early. Pass, for onSpw only: the family
// does not test flag 0x0001 and reads an SPW bank's slots like any other.
enum class Answer : uint8_t { Number, Zero, One, Pass };

// The order of tests and result codes of one family's sprite lookup.
struct LookupRules {
    bool spwBeforeSlot;     // test flag 0x0001 before the slot (else after)
    Answer onSpw;           // result for an SPW bank
    Answer onEmpty;         // result for an empty slot
    bool needsAlphaRuns;    // flag 0x0010 clear answers 0
};

inline constexpr LookupRules kDrawLookup{false, Answer::Zero, Answer::One, false};
inline constexpr LookupRules kMaskLookup{true, Answer::Number, Answer::One, true};
inline constexpr LookupRules kCollisionLookup{true, Answer::Number, Answer::Number, false};
// The queries only tell whether there is a sprite; their result is not used.
inline constexpr LookupRules kQueryLookup{false, Answer::Pass, Answer::Zero, false};

inline int32_t answerOf(Answer a, uint32_t number) {
    switch (a) {
    case Answer::Number: return static_cast<int32_t>(number);
    case Answer::Zero: return SPR_RESULT_NOT_SERVED;
    case Answer::One: return SPR_RESULT_DONE;
    case Answer::Pass: return SPR_RESULT_NOT_SERVED;
    }
    return SPR_RESULT_NOT_SERVED;
}

// Record of a non-empty slot, stepping over the stored position; applies the
// stored-position rule to (x, y).
inline FoundSprite slotSprite(const BankView &bank, uint32_t offset, int32_t x, int32_t y) {
    const uint8_t *slot = bank.slots() + offset;
    if (!bank.has(SPR_FLAG_STORED_POS)) return {slot, x, y};
    if (x == kStoredPositionX) {
        x = load16(slot, 0);
        y = load16(slot, 2);
    }
    return {slot + 4, x, y};
}

// Finds sprite `number`. Returns true with `found` set, or false with the
// family's early result in `result`.
inline bool findSprite(const BankView &bank, uint32_t number, int32_t x, int32_t y, const LookupRules &rules,
                       FoundSprite &found, int32_t &result) {
    if (number >= bank.count()) {
        result = static_cast<int32_t>(number);
        return false;
    }
    const bool spw = bank.has(SPR_FLAG_SPW);
    if (spw && rules.spwBeforeSlot) {
        result = answerOf(rules.onSpw, number);
        return false;
    }
    const uint32_t offset = bank.slotOffset(number);
    if (offset == 0) {
        result = answerOf(rules.onEmpty, number);
        return false;
    }
    if (spw && rules.onSpw != Answer::Pass) {
        result = answerOf(rules.onSpw, number);
        return false;
    }
    if (rules.needsAlphaRuns && !bank.has(SPR_FLAG_ALPHA_RUNS)) {
        result = SPR_RESULT_NOT_SERVED;
        return false;
    }
    found = slotSprite(bank, offset, x, y);
    return true;
}

// The order of tests of one family's member lookup in an SPW bank.
struct MemberRules {
    bool refusesHalving;  // flag 0x0200 answers 0 before anything else
};

// Drawing and the zone query; collision refuses halving banks first.
inline constexpr MemberRules kDrawMemberLookup{false};
inline constexpr MemberRules kCollisionMemberLookup{true};

// The record of member `member` of group `group` (below the count) of an
// SPW bank, or null for an empty member. A group whose first-level slot is
// 0 has no table: its members are empty.
inline const uint8_t *memberRecord(const BankView &bank, uint32_t group, uint32_t member) {
    const uint32_t tableOffset = bank.slotOffset(group);
    if (tableOffset == 0) return nullptr;
    const uint8_t *table = bank.slots() + tableOffset;
    const uint32_t entry = load32(table, 4 * static_cast<size_t>(member));
    return entry == 0 ? nullptr : table + entry;
}

// Finds member `member` of group `group` of an SPW bank, placed at (0, 0).
inline bool findMember(const BankView &bank, uint32_t group, uint32_t member, FoundSprite &found,
                       int32_t &result, const MemberRules &rules = kDrawMemberLookup) {
    if (rules.refusesHalving && bank.has(SPR_FLAG_HALVING_SHADE)) {
        result = SPR_RESULT_NOT_SERVED;  // SPR_RESULT_NO_HIT: only the collision test refuses these
        return false;
    }
    // Flag 0x0001 clear: the slots hold records, not group tables.
    if (group >= bank.count() || !bank.has(SPR_FLAG_SPW)) {
        result = static_cast<int32_t>(group);
        return false;
    }
    const uint8_t *record = memberRecord(bank, group, member);
    if (record == nullptr) {
        result = SPR_RESULT_NOT_SERVED;  // SPR_RESULT_NO_HIT for the collision test
        return false;
    }
    found = {record, 0, 0};
    return true;
}

// The lookups of the calls with options, each failure with a result of its
// own, tested in this order: the number or group (SPR_OUT_OF_RANGE), the
// bank's kind and, by `drawable`, its format in the current mode
// (SPR_CANNOT_DRAW), the slot or member (SPR_EMPTY). SPR_DRAWN with `found`
// set otherwise.
inline int32_t findToDraw(const BankView &bank, uint32_t number, int32_t x, int32_t y, bool drawable,
                          FoundSprite &found) {
    if (number >= bank.count()) return SPR_OUT_OF_RANGE;
    if (bank.has(SPR_FLAG_SPW) || !drawable) return SPR_CANNOT_DRAW;
    const uint32_t offset = bank.slotOffset(number);
    if (offset == 0) return SPR_EMPTY;
    found = slotSprite(bank, offset, x, y);
    return SPR_DRAWN;
}

// Members of an SPW bank are placed at (0, 0).
inline int32_t findMemberToDraw(const BankView &bank, uint32_t group, uint32_t member, bool drawable,
                                FoundSprite &found) {
    if (group >= bank.count()) return SPR_OUT_OF_RANGE;
    if (!bank.has(SPR_FLAG_SPW) || !drawable) return SPR_CANNOT_DRAW;
    const uint8_t *record = memberRecord(bank, group, member);
    if (record == nullptr) return SPR_EMPTY;
    found = {record, 0, 0};
    return SPR_DRAWN;
}

}  // namespace sprbank
