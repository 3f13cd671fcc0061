// The module sprbank._sprbank: the display mode, frames as NumPy arrays, and
// the translation of the library's refusals into the package's exceptions.
#include "binding.h"

#include <sprbank/display.h>
#include <sprbank/files/options.h>
#include <sprbank/files/png.h>
#include <sprbank/validate.h>

#include <mutex>

namespace sprbank::python {

std::shared_mutex &libraryLock() {
    // A function-local static is built once, on first use, even when threads race to it, so each
    // part of the module gets the same lock.
    static std::shared_mutex lock;
    return lock;
}

std::optional<Target> &currentMode() {
    static std::optional<Target> mode;
    return mode;
}

// The mode comes back by value, so it stays usable after the caller lets go of libraryLock().
Target requireMode(const char *what) {
    if (!currentMode()) throw NoMode(std::string(what) + " needs a display mode: call sprbank.init(mode) first");
    return *currentMode();
}

const char *modeName(Target mode) {
    return mode == Target::Rgb565 ? "565" : mode == Target::Rgb555 ? "555" : "32";
}

namespace {

const char *kindName(PixelKind k) {
    return k == PixelKind::U16 ? "uint16 (H, W)" : k == PixelKind::U32 ? "uint32 (H, W)" : "uint8 (H, W, 4)";
}

void init(const std::string &mode) {
    // Parsed before the lock is taken, so a mode name that is refused leaves the library and
    // currentMode() untouched.
    const Target target = parseTarget(mode);
    const SprDisplayConfig cfg = displayConfig(target);
    py::gil_scoped_release nogil;
    // Declared after nogil and so destroyed before it: the lock is released before the GIL is
    // taken back. A thread that waited for the GIL while holding this lock could deadlock with one
    // that holds the GIL and waits for the lock.
    const std::unique_lock lock(libraryLock());
    // The lightening and shadow tables are built for the channels of the mode
    // they were first used in: forget them before a new mode.
    SprDll_Free();
    if (SprDll_Init("PentiumII", &cfg, nullptr) != SPR_INIT_OK) throw std::runtime_error("SprDll_Init refused its configuration");
    // Set only once SprDll_Init has accepted the configuration, and still under the exclusive lock
    // that readers of the mode rely on.
    currentMode() = target;
}

py::object mode() {
    // Copied out under the shared lock; the Python string is made afterwards, when the GIL is held
    // again.
    std::optional<Target> m;
    {
        py::gil_scoped_release nogil;
        const std::shared_lock lock(libraryLock());
        m = currentMode();
    }
    return m ? py::object(py::str(modeName(*m))) : py::object(py::none());
}

// The pixels are read by the mode given here, not by the mode of the last init, so requireMode()
// plays no part.
py::array toRgba(const py::array &frame, const std::string &mode) {
    const Target target = parseTarget(mode);
    const FrameView f = frameView(frame, false);
    requireKind(f, target);
    Image image;
    {
        py::gil_scoped_release nogil;
        image = displayImage(target, f.pixels, static_cast<uint32_t>(f.width), static_cast<uint32_t>(f.height), f.pitch);
    }
    py::array_t<uint8_t> out({f.height, f.width, int32_t{4}});
    // An empty frame has no bytes to copy, and an empty vector's data() may be null, which memcpy
    // does not allow.
    if (!image.rgba.empty()) std::memcpy(out.mutable_data(), image.rgba.data(), image.rgba.size());
    return out;
}

py::array newFrame(int32_t width, int32_t height, const std::tuple<uint8_t, uint8_t, uint8_t> &colour,
                   const std::optional<std::string> &mode) {
    if (width < 0 || height < 0) throw py::value_error("frame sizes must not be negative");
    Target target{};
    if (mode) {
        target = parseTarget(*mode);
    } else {
        py::gil_scoped_release nogil;
        const std::shared_lock lock(libraryLock());
        // Only this branch reads the shared mode and so needs the lock. If init was never called,
        // NoMode unwinds through the lock and then the GIL release, so it is translated with the
        // GIL held.
        target = requireMode("new_frame without a mode");
    }
    const uint32_t pixel = displayPixel(target, std::get<0>(colour), std::get<1>(colour), std::get<2>(colour));
    // Widened before multiplying: 70000 x 70000 is 4,900,000,000 pixels, which 32 bits cannot
    // hold.
    const size_t n = size_t(width) * size_t(height);
    // The array types match what requireKind() accepts: uint32 for the 32-bit mode, uint16 for the
    // other two.
    if (target == Target::Bgra32) {
        py::array_t<uint32_t> out({height, width});
        std::fill_n(out.mutable_data(), n, pixel);
        return out;
    }
    py::array_t<uint16_t> out({height, width});
    std::fill_n(out.mutable_data(), n, static_cast<uint16_t>(pixel));
    return out;
}

py::object noIndex(uint32_t v) { return v == SPR_CHECK_NO_INDEX ? py::object(py::none()) : py::object(py::int_(v)); }

// Looks the class up by name in sprbank._errors, builds the instance and sets it as the pending
// Python error. It needs the GIL.
void raise(const char *name, const py::tuple &args) {
    const py::object cls = py::module_::import("sprbank._errors").attr(name);
    PyErr_SetObject(cls.ptr(), cls(*args).ptr());
}

// An exception that matches no handler leaves this function again, and pybind11 then offers it to
// the next translator; that is how py::value_error still becomes ValueError.
void translate(std::exception_ptr p) {
    try {
        if (p) std::rethrow_exception(p);
    } catch (const CheckFailed &e) {
        const SprCheck &c = e.check;
        // These are positional arguments, so their order must agree with the constructor of
        // BankError in sprbank._errors.
        raise("BankError", py::make_tuple(c.code, checkCodeName(c.code), c.offset, noIndex(c.slot), noIndex(c.member),
                                          noIndex(c.line), std::string(c.message)));
    } catch (const DrawRefused &e) {
        raise("DrawError", py::make_tuple(std::string(e.what()), e.result));
    } catch (const NoMode &e) {
        raise("ModeError", py::make_tuple(std::string(e.what())));
    } catch (const FileError &e) {
        raise("InputError", py::make_tuple(std::string(e.what())));
    }
}

}  // namespace

FrameView frameView(const py::array &frame, bool writeable) {
    FrameView f;
    const auto nd = frame.ndim();
    // isinstance tests the dtype without converting. A converted copy would not do, since the view
    // must point at the caller's own pixels for drawing to show up there.
    if (py::isinstance<py::array_t<uint16_t>>(frame) && nd == 2) f.kind = PixelKind::U16;
    else if (py::isinstance<py::array_t<uint32_t>>(frame) && nd == 2) f.kind = PixelKind::U32;
    else if (py::isinstance<py::array_t<uint8_t>>(frame) && nd == 3 && frame.shape(2) == 4) f.kind = PixelKind::U8x4;
    else
        throw py::type_error("a frame is a NumPy array of uint16 (H, W) for the 16-bit modes, or uint32 (H, W) or "
                             "uint8 (H, W, 4) for mode 32, in native byte order; got " +
                             std::string(py::str(frame.dtype())) + " of shape " +
                             std::string(py::str(py::tuple(py::cast(std::vector<py::ssize_t>(
                                 frame.shape(), frame.shape() + nd))))));
    if (writeable && !frame.writeable()) throw py::value_error("the frame is read-only");
    const py::ssize_t bytes = f.kind == PixelKind::U16 ? 2 : 4;
    const py::ssize_t h = frame.shape(0), w = frame.shape(1);
    if (h > INT32_MAX || w > INT32_MAX) throw py::value_error("the frame is larger than 2^31 - 1 pixels each way");
    if (f.kind == PixelKind::U8x4 && frame.strides(2) != 1)
        throw py::value_error("the 4 bytes of each pixel of a uint8 (H, W, 4) frame must be adjacent");
    // With a single column the stride is never stepped over, so its value does not matter; the
    // same holds below for the row stride of a single row.
    if (w > 1 && frame.strides(1) != bytes)
        throw py::value_error("the pixels of a frame row must be adjacent (column stride " +
                              std::to_string(frame.strides(1)) + " bytes, not " + std::to_string(bytes) + ")");
    py::ssize_t pitch = w;
    if (h > 1) {
        const py::ssize_t rows = frame.strides(0);
        // A 640-wide uint16 slice of an 800-wide frame has rows 1600 bytes apart, giving a pitch
        // of 800. A frame flipped top to bottom has a negative stride and is refused.
        if (rows < 0 || rows % bytes != 0 || rows / bytes < w || rows / bytes > UINT32_MAX)
            throw py::value_error("frame rows " + std::to_string(rows) + " bytes apart cannot be described by a pitch "
                                  "in pixels (a whole number of " + std::to_string(bytes) + "-byte pixels, at least "
                                  "the width, rows top to bottom)");
        pitch = rows / bytes;
    }
    // The const is cast away for frames to be drawn into; a caller that writes must have passed
    // writeable as true, or a read-only array gets through.
    f.pixels = const_cast<void *>(frame.data());
    if (reinterpret_cast<uintptr_t>(f.pixels) % static_cast<uintptr_t>(bytes) != 0)
        throw py::value_error("the frame's pixels are not aligned to " + std::to_string(bytes) + " bytes");
    f.width = static_cast<int32_t>(w);
    f.height = static_cast<int32_t>(h);
    f.pitch = static_cast<uint32_t>(pitch);
    return f;
}

void requireKind(const FrameView &f, Target mode) {
    const bool wide = mode == Target::Bgra32;
    // Both 4-byte kinds serve mode 32. The two 16-bit modes share uint16, so a 555 frame cannot be
    // told from a 565 one here.
    if (wide != (f.kind != PixelKind::U16))
        throw py::type_error(std::string("mode ") + modeName(mode) + " draws " +
                             (wide ? "uint32 (H, W) or uint8 (H, W, 4)" : "uint16 (H, W)") + " frames, not " +
                             kindName(f.kind));
}

Clip clipOf(const py::object &clip, const FrameView &f) {
    if (clip.is_none()) return {0, 0, f.width, f.height};
    const auto c = clip.cast<std::tuple<int32_t, int32_t, int32_t, int32_t>>();
    const Clip r{std::get<0>(c), std::get<1>(c), std::get<2>(c), std::get<3>(c)};
    // Together the comparisons bound all four values from both sides. An empty clip passes: in a
    // 640 x 480 frame (640, 0, 640, 480) is accepted and (0, 0, 641, 480) is not.
    if (r.left < 0 || r.top < 0 || r.left > r.right || r.top > r.bottom || r.right > f.width || r.bottom > f.height)
        throw py::value_error("clip (" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
                              std::to_string(r.right) + ", " + std::to_string(r.bottom) +
                              ") must lie within the frame of " + std::to_string(f.width) + " x " +
                              std::to_string(f.height) + ": 0 <= left <= right <= width, 0 <= top <= bottom <= height");
    return r;
}

SprSurface surfaceOf(const FrameView &f, const Clip &c) {
    // SprSurface is filled top, bottom, left, right, unlike Clip's order. It borrows the array's
    // pixels, so the array must outlive it.
    return SprSurface{f.pixels, f.pitch, c.top, c.bottom, c.left, c.right};
}

}  // namespace sprbank::python

PYBIND11_MODULE(_sprbank, m) {
    using namespace sprbank::python;
    m.doc() = "sprbank: run-length-encoded sprites drawn into NumPy frames (compiled part)";
    py::register_exception_translator(&translate);
    m.attr("STORED_POSITION") = py::int_(SPR_STORED_POSITION);
    m.def("init", &init, py::arg("mode"));
    m.def("mode", &mode);
    m.def("kernels", [] { return std::string(SprDll_Kernels()); });
    m.def("to_rgba", &toRgba, py::arg("frame"), py::arg("mode"));
    // Colour and mode can be given by keyword only; the default colour is black.
    m.def("new_frame", &newFrame, py::arg("width"), py::arg("height"), py::kw_only(),
          py::arg("colour") = std::make_tuple(uint8_t{0}, uint8_t{0}, uint8_t{0}), py::arg("mode") = py::none());
    bindBank(m);
    bindBuild(m);
}
