// Running the encoder's per-sprite work on every core, with a progress bar.
#pragma once

#include "sprbank/image_encoder.h"

namespace tool {

// A ForEach that spreads the jobs over `threads` threads (0: one per core)
// and, when stderr is a terminal and there are many jobs, draws a progress
// bar there for each pass.
sprbank::ForEach parallelForEach(unsigned threads = 0);

}  // namespace tool
