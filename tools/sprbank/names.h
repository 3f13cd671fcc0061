// The words the command line and manifests use for formats, palettes,
// encodings and targets (from the authoring library); a word or option
// combination they refuse is a wrong command line.
#pragma once

#include "sprbank/files/options.h"

namespace tool {

using sprbank::encodingName;
using sprbank::formatName;
using sprbank::paletteName;
using sprbank::parseEncoding;
using sprbank::parseFormat;
using sprbank::parsePalette;
using sprbank::parseTarget;
using sprbank::PartialOptions;
using sprbank::targetName;

}  // namespace tool
