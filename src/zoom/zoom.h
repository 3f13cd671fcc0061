// Drawing a found sprite at a size through a call's rows: the sampling
// walker for the bank's lines, chosen once per call.
#pragma once

#include "draw/draw.h"
#include "draw/run_writer.h"

#include <sprbank.h>

#include <cstdint>

namespace sprbank {

// Scales the sprite of `record` to zoomWidth x zoomHeight (1..65535 each;
// any other size draws nothing), places it by its scaled hot spot at (x, y),
// mirrored by the SPR_MIRROR_X and SPR_MIRROR_Y bits of `mirror`, clips it
// and draws the sampled runs through `rows`. The format must be one
// plainFormat accepts.
void drawAtSize(const RunRows<Target16> &rows, BankFormat format, const uint8_t *record, const SprSurface &s,
                int32_t x, int32_t y, int32_t zoomWidth, int32_t zoomHeight, uint32_t mirror);
void drawAtSize(const RunRows<Target32> &rows, BankFormat format, const uint8_t *record, const SprSurface &s,
                int32_t x, int32_t y, int32_t zoomWidth, int32_t zoomHeight, uint32_t mirror);

}  // namespace sprbank
