// Well-formed banks shaped to make careless readers slow or greedy: many
// groups sharing one group table, many slots sharing one record, records as
// tall and wide as a header can say. Built byte by byte, small to describe
// however large they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sprtest {

// An SPW bank (palette indices, 2-byte palette, flag 0x0020 lines) of
// `groups` groups whose slots all name one table of `members` entries, each
// naming one 1x1 sprite placed after the table.
std::vector<uint8_t> sharedGroupTableBank(uint32_t groups, uint32_t members);

// Where the shared table of sharedGroupTableBank begins.
inline size_t sharedGroupTableAt(uint32_t groups) { return 4 + 512 + 4 + 4 * size_t{groups}; }

// An ordinary bank (palette indices, 2-byte palette, flag 0x0020 lines) of
// `slots` slots all naming one width x height record whose lines are empty.
std::vector<uint8_t> sharedRecordBank(uint32_t slots, uint16_t width, uint16_t height);

}  // namespace sprtest
