// Manifests, read and written by the authoring library (see docs/manifest.md).
#pragma once

#include "names.h"
#include "sprbank/files/manifest.h"

namespace tool {

using sprbank::Manifest;
using sprbank::ManifestEntry;
using sprbank::ManifestHead;
using sprbank::ManifestWriter;
using sprbank::parseHexColour;
using sprbank::readManifest;
using sprbank::writeManifest;

}  // namespace tool
