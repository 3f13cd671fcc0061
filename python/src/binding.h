// What the parts of the Python module share: the display mode the library is
// initialised for, NumPy arrays as surfaces, the locks that keep drawing
// apart from initialisation and from changes to a bank, and the C++
// exceptions that become the package's Python exceptions.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <sprbank.h>
#include <sprbank/image_encoder.h>

#include <cstdint>
#include <optional>
#include <shared_mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace sprbank::python {

namespace py = pybind11;

// ---- Exceptions (translated in module.cpp) -------------------------------

// sprbank.BankError: the validator's report on a bank.
struct CheckFailed : std::runtime_error {
    SprCheck check;
    explicit CheckFailed(const SprCheck &c) : std::runtime_error(c.message), check(c) {}
};

// sprbank.DrawError: a drawing or collision call that does not serve the bank.
struct DrawRefused : std::runtime_error {
    int32_t result;
    DrawRefused(const std::string &what, int32_t r) : std::runtime_error(what), result(r) {}
};

// sprbank.ModeError: a call that needs sprbank.init first.
struct NoMode : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ---- The library's display mode --------------------------------------------

// SprDll_Init rewrites what every call reads: init holds the lock alone,
// every other call shares it. Taken with the GIL released.
std::shared_mutex &libraryLock();
// The mode of the last sprbank.init, or none. Read under libraryLock().
std::optional<Target> &currentMode();
// The current mode; throws NoMode naming `what` when init was never called.
Target requireMode(const char *what);

const char *modeName(Target mode);  // "565", "555", "32"

// ---- Frames -----------------------------------------------------------------

enum class PixelKind { U16, U32, U8x4 };

// A NumPy array's pixels, read while the GIL is held.
struct FrameView {
    void *pixels = nullptr;
    PixelKind kind = PixelKind::U16;
    int32_t width = 0, height = 0;
    uint32_t pitch = 0;  // in pixels
};

// Checks that `frame` is an array of display pixels whose rows a pitch in
// pixels describes: uint16 (H, W), uint32 (H, W) or uint8 (H, W, 4), native
// byte order, aligned, columns adjacent, rows apart by a whole number of
// pixels and not overlapping. Throws TypeError or ValueError saying which.
FrameView frameView(const py::array &frame, bool writeable);
// Refuses (TypeError) a frame whose pixels are not those of `mode`.
void requireKind(const FrameView &f, Target mode);

// Clip rectangle (left, top, right, bottom), right and bottom exclusive.
struct Clip {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
// None: the whole frame. Otherwise it must lie within the frame (ValueError).
Clip clipOf(const py::object &clip, const FrameView &f);
SprSurface surfaceOf(const FrameView &f, const Clip &c);

// ---- Module parts -------------------------------------------------------------

void bindBank(py::module_ &m);
void bindBuild(py::module_ &m);

}  // namespace sprbank::python
