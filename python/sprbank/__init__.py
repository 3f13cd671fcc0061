"""sprbank: run-length-encoded sprites drawn into NumPy frames, and sprite
banks built from images.

    import numpy as np, sprbank
    sprbank.init("565")                       # the display mode: global to the library
    bank = sprbank.Bank.open("game.spr")      # checked by the validator first
    frame = sprbank.new_frame(320, 200)       # uint16 (200, 320) for 565
    bank.draw(frame, 160, 100, 3)             # sprite 3, hot spot at (160, 100)
    bank.draw(frame, 40, 100, 3, effect=("shadow", 8, 8, 8), mirror="x", size=(64, 32))
    rgba = sprbank.to_rgba(frame, "565")      # uint8 (200, 320, 4)

Display mode. The library has one display configuration, set by init(mode)
with mode "565", "555" or "32". Every drawing call checks its frame against
it: uint16 (H, W) arrays for "565" and "555", uint32 (H, W) or uint8
(H, W, 4) arrays (bytes B, G, R, 4th) for "32". init() waits for drawing
calls running in other threads, and they for it.

Frames are NumPy arrays with adjacent pixels in a row; rows may lie any whole
number of pixels apart (a slice of a larger array is a frame too). clip is
(left, top, right, bottom), right and bottom exclusive, within the frame.

Results. The drawing calls return True when the sprite was drawn (also when
the clip rectangle hides all of it) and False for an empty slot (draw_member:
an empty member, or a format the mode has no worker for). They raise
IndexError for a number, group or member out of range, DrawError when the
family does not draw this bank in the current mode, and MemoryError when the
lightening or shadow table cannot be allocated (a later call tries again).
With effect, mirror or size (draw, draw_member, hit, zone) the calls with
options answer, and refused options raise ValueError.
Drawing runs with the GIL released: threads drawing into separate frames run
in parallel.
"""

from typing import Optional, Sequence, Tuple, Union

import numpy as np

from . import _sprbank
from ._errors import BankError, DrawError, InputError, ModeError
from ._sprbank import STORED_POSITION, Bank, init, kernels, mode, new_frame, to_rgba

__all__ = [
    "Bank", "BankError", "DrawError", "InputError", "ModeError", "STORED_POSITION",
    "MODES", "build", "build_manifest", "init", "kernels", "mode", "new_frame", "sample_bank", "to_rgba",
]

MODES = ("565", "555", "32")


def _word(value) -> Optional[str]:
    return None if value is None else str(value)


def _rgba(image, index: int) -> np.ndarray:
    """A Pillow image (any mode) or an array as a uint8 (H, W, 4) RGBA array."""
    if hasattr(image, "convert") and hasattr(image, "mode"):
        image = image.convert("RGBA")
    array = np.asarray(image)
    if array.dtype != np.uint8 or array.ndim != 3 or array.shape[2] != 4:
        raise TypeError(f"image {index}: expected a uint8 (H, W, 4) RGBA array or a Pillow image, "
                        f"got {array.dtype} of shape {array.shape}")
    return array


def build(images: Sequence, *, format: Optional[str] = None, palette: Union[int, str, None] = None,
          encoding: Optional[str] = None, target: Optional[str] = None,
          hot: Union[str, Tuple[int, int], Sequence[Tuple[int, int]], None] = None,
          shadow: Optional[bool] = None, stored_positions: bool = False) -> Bank:
    """Builds a bank of one sprite per image, in slots 0, 1, 2 ..., as
    `sprbank build` does from PNG files.

    images: RGBA arrays, uint8 (H, W, 4) with straight alpha, or Pillow images.
    format: "index8", "color16" or "color32"; palette: 2 or 4 (bytes per entry,
    index8); encoding: "simple", "alpha" or "halving"; target: "565", "555" or
    "32", the display the colours and alphas are chosen for; shadow: translucent
    black becomes shade runs; stored_positions: give every slot a stored
    position (flag 0x0800). Options left out are filled in as the command
    does. hot: (x, y) for every sprite, one (x, y) per image, or "center".
    """
    arrays = [_rgba(image, i) for i, image in enumerate(images)]
    if hot is None:
        hots = [(0, 0)] * len(arrays)
    elif isinstance(hot, str):
        if hot not in ("center", "centre"):
            raise ValueError(f"hot {hot!r}: expected (x, y), a list of them, or 'center'")
        hots = [(a.shape[1] // 2, a.shape[0] // 2) for a in arrays]
    elif len(hot) == 2 and all(isinstance(v, (int, np.integer)) for v in hot):
        hots = [tuple(hot)] * len(arrays)
    else:
        hots = [tuple(h) for h in hot]
    data = _sprbank._build(arrays, hots, format, _word(palette), encoding, target, shadow, stored_positions)
    return Bank(data)


def build_manifest(path: str, *, format: Optional[str] = None, palette: Union[int, str, None] = None,
                   encoding: Optional[str] = None, target: Optional[str] = None, shadow: Optional[bool] = None,
                   stored_positions: bool = False) -> Bank:
    """Builds the bank a manifest describes (see docs/manifest.md), as
    `sprbank build --manifest` does; options given here override the
    manifest's. Raises InputError naming the entry that is wrong."""
    data = _sprbank._build_manifest(str(path), format, _word(palette), encoding, target, shadow, stored_positions)
    return Bank(data)


def sample_bank(target: str = "565") -> Bank:
    """The library's sample sprites (the demo's), encoded for a target: palette
    indices, so that every family draws them."""
    return Bank(_sprbank._sample_bank(target))
