"""Type hints of the compiled part of the sprbank package (re-exported by
sprbank itself)."""
from os import PathLike
from typing import Optional, Sequence, Tuple, TypedDict, Union

import numpy as np
import numpy.typing as npt

Frame = Union[npt.NDArray[np.uint16], npt.NDArray[np.uint32], npt.NDArray[np.uint8]]
Clip = Tuple[int, int, int, int]
Effect = Union[str, Tuple[str, int], Tuple[str, int, int, int]]
"""plain, trs50 or alpha; ("trs", opacity); ("light", red, green, blue) or
("shadow", red, green, blue): levels 0..31."""
Mirror = str  # "x", "y" or "xy"
Size = Tuple[int, int]
Path = Union[str, PathLike]

STORED_POSITION: int
"""x for the position stored in the bank (banks with stored positions)."""

def init(mode: str) -> None:
    """Chooses the display mode, "565", "555" or "32" (SprDll_Init), for
    every later call. Waits for calls running in other threads. The
    lightening and shadow tables are rebuilt for the new mode."""

def mode() -> Optional[str]:
    """The mode of the last init(), or None."""

def kernels() -> str:
    """The run kernels that draw (SprDll_Kernels): "avx512", "avx2", "sse2",
    "neon", "simd128" or "scalar"."""

def to_rgba(frame: Frame, mode: str) -> npt.NDArray[np.uint8]:
    """A frame of `mode` pixels as uint8 (H, W, 4) RGBA: channels widened to
    8 bits, alpha 255 (as `sprbank render` writes its PNG)."""

def new_frame(width: int, height: int, *, colour: Tuple[int, int, int] = (0, 0, 0),
              mode: Optional[str] = None) -> Union[npt.NDArray[np.uint16], npt.NDArray[np.uint32]]:
    """A frame of the current mode (or of `mode`): uint16 (height, width)
    for "565" and "555", uint32 for "32", filled with the 8-bit colour
    rounded to the mode's channels."""

class SpriteInfo(TypedDict):
    width: int
    height: int
    hot: Tuple[int, int]
    stored: Optional[Tuple[int, int]]
    runs: dict   # skip, copy, blend, shade: how many runs of each kind
    pixels: dict  # and how many pixels they cover

class BankInfo(TypedDict, total=False):
    size: int
    flags: int
    format_key: int
    format: str              # index8, color16, color32
    palette: Optional[int]   # 2 or 4 bytes per entry, None without a palette
    palette_converted: bool  # flag 0x0400
    encoding: str            # simple, alpha, halving
    spw: bool
    stored_positions: bool
    count: int               # slots, or groups of an SPW bank
    sprites: list            # one-level banks: SpriteInfo or None (empty) per slot
    groups: list             # SPW banks: per group, a list of SpriteInfo or None

class Bank:
    """A sprite bank, checked by the library's validator before anything
    uses it (BankError with the check's code, offset, slot, member, line and
    message otherwise). SPW banks store no member counts: give them as
    `members` (one per group), or the counts the reader infers are used.
    Members beyond the counts are refused (IndexError).

    Drawing calls return True when the sprite was drawn (also when the clip
    rectangle hides it), False for an empty slot; they raise IndexError for a
    number out of range, DrawError when the family does not draw the bank in
    this mode (or for an SPW bank), MemoryError when a lightening or shadow
    table cannot be allocated, ModeError before init(), TypeError or
    ValueError for a frame that is not one of the mode's or a clip outside
    it. They run with the GIL released.

    Options. draw, draw_member, hit and zone take effect, mirror and size:
    with any of them given they call SprDraw, SprDrawMember, SprHit or
    SprGetZone, which draw (or answer for) every format plain drawing draws
    in the mode, with any effect, mirrored around the (scaled) hot spot and
    sampled to width x height (1..65535) as draw_zoom samples. Refused
    options raise ValueError (TypeError for values of the wrong type); hit
    and zone with options need init() too, and answer for every format draw
    draws."""

    def __init__(self, data: Union[bytes, bytearray, memoryview], *, members: Optional[Sequence[int]] = None) -> None: ...
    @staticmethod
    def open(path: Path, *, members: Optional[Sequence[int]] = None) -> "Bank":
        """Reads and checks a bank file (InputError when it cannot be read)."""
    def __len__(self) -> int:
        """The number of slots, or groups of an SPW bank (GET_NBSPR)."""
    @property
    def flags(self) -> int: ...
    @property
    def spw(self) -> bool: ...
    def members(self, group: int) -> int:
        """The number of members of `group` that were checked."""
    def info(self) -> BankInfo:
        """Flags, format, palette, and each sprite's size, hot spot, stored
        position and run counts (what `sprbank info` shows)."""
    def to_bytes(self) -> bytes: ...
    def save(self, path: Path) -> None: ...
    def copy(self) -> "Bank": ...

    def sprite_size(self, number: int) -> Tuple[int, int]:
        """(width, height); (0, 0) for an empty slot (GET_SPRT)."""
    def hot_spot(self, number: int) -> Optional[Tuple[int, int]]:
        """(hotX, hotY), None for an empty slot (GET_SPROFF)."""
    def set_hot_spot(self, number: int, x: int, y: int) -> None:
        """Stores a new hot spot in the bank (MOD_SPROFF)."""
    def zone(self, x: int, y: int, number: int, *, clip: Clip, effect: Optional[Effect] = None,
             mirror: Optional[Mirror] = None, size: Optional[Size] = None) -> Tuple[int, int, int, int]:
        """(left, top, width, height) the sprite covers drawn at (x, y)
        within clip; width and height 0 when nothing (GET_SPRZ; with
        options SprGetZone: all zeros when nothing)."""
    def member_zone(self, group: int, member: int, *, clip: Clip) -> Tuple[int, int, int, int]:
        """The same for an SPW member as draw_member draws it (GET_SPWZ)."""

    def draw(self, frame: Frame, x: int, y: int, number: int, *, clip: Optional[Clip] = None,
             effect: Optional[Effect] = None, mirror: Optional[Mirror] = None, size: Optional[Size] = None) -> bool:
        """Draws sprite `number` with its hot spot at (x, y) (AFF_SPR; with
        options SprDraw: e.g. effect=("shadow", 8, 8, 8), mirror="x",
        size=(64, 32))."""
    def draw_trs50(self, frame: Frame, x: int, y: int, number: int, *, clip: Optional[Clip] = None) -> bool:
        """50% transparency (AFF_SPRTRS50)."""
    def draw_trs(self, frame: Frame, x: int, y: int, number: int, opacity: int, *,
                 clip: Optional[Clip] = None) -> bool:
        """Opacity 0..31, 31 opaque (AFF_SPRTRS)."""
    def draw_alpha(self, frame: Frame, x: int, y: int, number: int, *, clip: Optional[Clip] = None) -> bool:
        """Darkens the frame by the sprite's own alpha (AFF_SPRALPHA)."""
    def draw_light(self, frame: Frame, x: int, y: int, number: int, red: int, green: int, blue: int, *,
                   clip: Optional[Clip] = None) -> bool:
        """Lightens the frame under the sprite by red, green, blue 0..31 (AFF_SPRECL)."""
    def draw_shadow(self, frame: Frame, x: int, y: int, number: int, red: int, green: int, blue: int, *,
                    clip: Optional[Clip] = None) -> bool:
        """Darkens the frame under the sprite by red, green, blue 0..31 (AFF_SPROMB)."""
    def draw_zoom(self, frame: Frame, x: int, y: int, number: int, width: int, height: int, *,
                  clip: Optional[Clip] = None) -> bool:
        """Draws the sprite scaled to width x height, 1..65535 (AFF_SPRZOOM)."""
    def draw_member(self, frame: Frame, group: int, member: int, *, clip: Optional[Clip] = None,
                    effect: Optional[Effect] = None, mirror: Optional[Mirror] = None,
                    size: Optional[Size] = None) -> bool:
        """Draws a member of an SPW bank at (0, 0) (AFF_SPW). False: the
        member is empty, or the mode has no worker for the bank's format.
        With options (SprDrawMember) False only for an empty member; a
        format the mode does not draw raises DrawError."""

    def hit(self, point: Tuple[int, int], x: int, y: int, number: int, *, effect: Optional[Effect] = None,
            mirror: Optional[Mirror] = None, size: Optional[Size] = None) -> bool:
        """Whether the point falls on a solid (copy or blend) pixel of the
        sprite drawn at (x, y) (SPR_COLLISION); False for an empty slot and
        for banks of 32-bit colours, which the test does not serve. With
        options (SprHit) mirroring and size count, the effect does not, and
        32-bit colours are served where draw draws them."""
    def member_hit(self, point: Tuple[int, int], group: int, member: int) -> bool:
        """The same for an SPW member (SPW_COLLISION)."""

    def convert_palette16(self) -> None:
        """Converts a 4-byte palette to the 16-bit mode's colours, once, before
        drawing in "565" or "555" (SPR_CONVPAL16)."""
    def convert_palette555(self) -> None:
        """Converts a 2-byte palette stored as 5-5-5 to the mode's layout (SPR_CONVPAL32)."""
    def tint_palette(self, count: int, red: int, green: int, blue: int, *,
                     source: Optional[bytes] = None) -> None:
        """Re-tints the last `count` (1..256) entries, keeping their
        brightness; source: a palette of the bank's size to start from (SPR_REPAL)."""
    def darken_palette(self, level: int, *, source: Optional[bytes] = None) -> None:
        """Darkens all 256 entries by level 0..31 (SPR_OMBREPAL)."""
    def save_palette(self) -> bytes:
        """The palette, 512 or 1024 bytes (SPR_SAVPAL)."""
    def restore_palette(self, saved: Optional[bytes] = None) -> None:
        """Puts saved colours back, or with None the reference colours of a
        converted palette (SPR_RESTOPAL)."""
    def convert_555_to_565(self) -> None:
        """Converts every pixel of a bank of 16-bit colours from 5-5-5 to 5-6-5 (CONV_SPR32_64)."""

def _build(images: Sequence[npt.NDArray[np.uint8]], hots: Sequence[Tuple[int, int]], format: Optional[str],
           palette: Optional[str], encoding: Optional[str], target: Optional[str], shadow: Optional[bool],
           stored_positions: bool) -> bytes: ...
def _build_manifest(path: str, format: Optional[str], palette: Optional[str], encoding: Optional[str],
                    target: Optional[str], shadow: Optional[bool], stored_positions: bool) -> bytes: ...
def _sample_bank(target: str) -> bytes: ...
