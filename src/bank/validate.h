// The bank check behind SprBank_Validate and SprBank_ValidateSpw, with the
// order in which it visits records made a choice, so that tests can hold the
// bit-set way against the plain sorting way.
#pragma once

#include <sprbank.h>

#include <cstddef>
#include <cstdint>

namespace sprbank::detail {

// How each record named by a slot (or group and member) is checked once, in
// the order of the first slot naming it. Marked: a mark in the check's byte
// marks where each record that passed begins (no extra memory, linear time).
// Sorted: every (slot, member) pair collected, sorted and de-duplicated
// (memory and time grow with the pairs); a reference for tests.
enum class RecordOrder { Marked, Sorted };

int32_t validate(const void *bank, size_t size, const uint32_t *memberCounts, uint32_t groupCount, SprCheck *report,
                 RecordOrder order) noexcept;

}  // namespace sprbank::detail
