// Building banks from RGBA arrays and from manifests, through the authoring
// library: the same options and defaults as the sprbank command.
#include "binding.h"

#include <sprbank/bank_writer.h>
#include <sprbank/files/manifest.h>
#include <sprbank/sample_bank.h>
#include <sprbank/sheet.h>

#include <pybind11/stl.h>

#include <cstring>

namespace sprbank::python {
namespace {

using Word = std::optional<std::string>;

// Only the arguments that were given are parsed and set; the others stay unset, so resolve() and
// overriddenBy() can tell a choice from its absence.
PartialOptions partialOptions(const Word &format, const Word &palette, const Word &encoding, const Word &target,
                              std::optional<bool> shadow) {
    PartialOptions o;
    if (format) o.format = parseFormat(*format);
    if (palette) o.palette = parsePalette(*palette);
    if (encoding) o.encoding = parseEncoding(*encoding);
    if (target) o.target = parseTarget(*target);
    o.shadow = shadow;
    return o;
}

Image imageOf(const py::array &array, size_t index) {
    // ensure() gives a C-contiguous array, copying if it must, so a sliced or transposed image can
    // still be taken with one memcpy. forcecast would convert other element types too, which is
    // why the check below also tests the dtype of the original array.
    const auto a = py::array_t<uint8_t, py::array::c_style | py::array::forcecast>::ensure(array);
    if (!a || a.ndim() != 3 || a.shape(2) != 4 || !py::isinstance<py::array_t<uint8_t>>(array))
        throw py::type_error("image " + std::to_string(index) + ": expected a uint8 (H, W, 4) RGBA array");
    if (a.shape(0) < 1 || a.shape(1) < 1 || a.shape(0) > 0xFFFF || a.shape(1) > 0xFFFF)
        throw py::value_error("image " + std::to_string(index) + ": sizes are 1..65535 pixels each way");
    // The shape is rows first and Image takes the width first: an array of shape (2, 3, 4) becomes
    // an image 3 wide and 2 high, 24 bytes.
    Image image(static_cast<uint32_t>(a.shape(1)), static_cast<uint32_t>(a.shape(0)));
    std::memcpy(image.rgba.data(), a.data(), image.rgba.size());
    return image;
}

// The sheet's bank with its options resolved; the encoding runs without the GIL.
py::bytes bankOf(SheetDesc &sheet, const PartialOptions &options) {
    sheet.options = options.resolve();
    std::vector<uint8_t> bank;
    {
        py::gil_scoped_release nogil;
        bank = buildBank(sheetBank(sheet));
    }
    // Made once the GIL is held again, since creating a Python object needs it; the vector is
    // declared outside the scope above so that it lasts until here.
    return py::bytes(reinterpret_cast<const char *>(bank.data()), bank.size());
}

py::bytes build(const std::vector<py::array> &images, const std::vector<std::tuple<int16_t, int16_t>> &hots,
                const Word &format, const Word &palette, const Word &encoding, const Word &target,
                std::optional<bool> shadow, bool storedPositions) {
    // The loop below indexes hots by image number with no check of its own.
    if (hots.size() != images.size()) throw py::value_error("one hot spot per image");
    SheetDesc sheet;
    sheet.storedPositions = storedPositions;
    for (size_t i = 0; i < images.size(); ++i) {
        sheet.images.push_back(imageOf(images[i], i));
        SheetSprite s;
        s.image = i;
        s.hotX = std::get<0>(hots[i]);
        s.hotY = std::get<1>(hots[i]);
        sheet.sprites.push_back(s);
    }
    return bankOf(sheet, partialOptions(format, palette, encoding, target, shadow));
}

py::bytes buildManifest(const std::string &path, const Word &format, const Word &palette, const Word &encoding,
                        const Word &target, std::optional<bool> shadow, bool storedPositions) {
    // Parsed before the manifest is read, so an option the parsers refuse is reported without
    // touching the file.
    const PartialOptions over = partialOptions(format, palette, encoding, target, shadow);
    Manifest m;
    {
        py::gil_scoped_release nogil;
        m = readManifest(path);
    }
    // The argument can only switch stored positions on; false leaves the manifest's setting as it
    // is.
    m.sheet.storedPositions = m.sheet.storedPositions || storedPositions;
    return bankOf(m.sheet, m.options.overriddenBy(over));
}

py::bytes sample(const std::string &target) {
    const EncodeOptions options = sampleOptions(parseTarget(target));
    std::vector<uint8_t> bank;
    {
        py::gil_scoped_release nogil;
        bank = sampleBank(options);
    }
    return py::bytes(reinterpret_cast<const char *>(bank.data()), bank.size());
}

}  // namespace

void bindBuild(py::module_ &m) {
    // No argument has a default, so the Python caller passes each one, with None for an option it
    // leaves open.
    m.def("_build", &build, py::arg("images"), py::arg("hots"), py::arg("format"), py::arg("palette"),
          py::arg("encoding"), py::arg("target"), py::arg("shadow"), py::arg("stored_positions"));
    m.def("_build_manifest", &buildManifest, py::arg("path"), py::arg("format"), py::arg("palette"),
          py::arg("encoding"), py::arg("target"), py::arg("shadow"), py::arg("stored_positions"));
    m.def("_sample_bank", &sample, py::arg("target"));
}

}  // namespace sprbank::python
