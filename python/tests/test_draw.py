"""Drawing through the package: the same pixels as the C library (through the
sprbank command), frames of every layout, clip rectangles, refusals, and
threads."""
import threading

import numpy as np
import pytest

import sprbank
from conftest import ICONS, png

# (family method, its arguments after the number and its options, the command's words)
FAMILIES = [
    ("draw", (), {}, ["--effect", "plain"]),
    ("draw_trs50", (), {}, ["--effect", "trs50"]),
    ("draw_trs", (12,), {}, ["--effect", "trs:12"]),
    ("draw_alpha", (), {}, ["--effect", "alpha"]),
    ("draw_light", (8, 4, 2), {}, ["--effect", "ecl:8,4,2"]),
    ("draw_shadow", (10, 20, 31), {}, ["--effect", "omb:10,20,31"]),
    ("draw_zoom", (70, 31), {}, ["--zoom", "70x31"]),
    ("draw", (), {"mirror": "x"}, ["--mirror", "x"]),
    ("draw", (), {"mirror": "y", "size": (23, 50)}, ["--mirror", "y", "--zoom", "23x50"]),
    ("draw", (), {"effect": "trs50", "mirror": "xy"}, ["--effect", "trs50", "--mirror", "xy"]),
    ("draw", (), {"effect": ("trs", 12), "size": (70, 31)}, ["--effect", "trs:12", "--zoom", "70x31"]),
    ("draw", (), {"effect": "alpha", "mirror": "x", "size": (9, 90)}, ["--effect", "alpha", "--mirror", "x", "--zoom", "9x90"]),
    ("draw", (), {"effect": ("light", 8, 4, 2), "mirror": "y"}, ["--effect", "ecl:8,4,2", "--mirror", "y"]),
    ("draw", (), {"effect": ("shadow", 10, 20, 31), "mirror": "xy", "size": (90, 70)},
     ["--effect", "omb:10,20,31", "--mirror", "xy", "--zoom", "90x70"]),
]
MIRRORS = [None, "x", "y", "xy"]
BACKGROUND = (0x20, 0x40, 0x60)
W, H, AT, CLIP = 80, 60, (37, 29), (5, 3, 71, 50)


@pytest.mark.parametrize("mode", sprbank.MODES)
def test_every_family_draws_what_the_c_library_draws(tool, tmp_path, mode):
    bank = sprbank.sample_bank(mode)
    path = tmp_path / "sample.spr"
    bank.save(path)
    sprbank.init(mode)
    for number in (0, 3):
        for method, args, options, words in FAMILIES:
            out = tmp_path / "drawn.png"
            tool("render", path, number, *words, "--mode", mode, "--background", "#204060", "--size", f"{W}x{H}",
                 "--at", "%d,%d" % AT, "--clip", "%d,%d,%d,%d" % CLIP, "-o", out)
            frame = sprbank.new_frame(W, H, colour=BACKGROUND)
            assert getattr(bank, method)(frame, *AT, number, *args, clip=CLIP, **options)
            np.testing.assert_array_equal(sprbank.to_rgba(frame, mode), png(out), err_msg=f"{method} {number} {options}")


def test_spw_members_draw_what_the_c_library_draws(tool, tmp_path):
    manifest = tmp_path / "spw.json"
    manifest.write_text('{"format": "color16", "spw": true, "sprites": [%s]}' % ", ".join(
        '{"image": "%s", "group": %d, "hot": [-3, -2]}' % (icon, i // 2) for i, icon in enumerate(ICONS)))
    tool("build", "-m", manifest, "-o", tmp_path / "spw.spr")
    bank = sprbank.Bank.open(tmp_path / "spw.spr")
    assert bank.spw and bank.members(0) == 2
    sprbank.init("565")
    tool("render", tmp_path / "spw.spr", 1, "--member", 1, "--mode", "565", "--size", "60x40", "-o", tmp_path / "m.png")
    frame = sprbank.new_frame(60, 40)
    assert bank.draw_member(frame, 1, 1)
    np.testing.assert_array_equal(sprbank.to_rgba(frame, "565"), png(tmp_path / "m.png"))
    # Mirrored round a hot spot inside the member, with the origin at the frame's corner.
    manifest.write_text(manifest.read_text().replace("[-3, -2]", "[20, 12]"))
    tool("build", "-m", manifest, "-o", tmp_path / "inside.spr")
    inside = sprbank.Bank.open(tmp_path / "inside.spr")
    for options, words in [({"mirror": "x"}, ["--mirror", "x"]),
                           ({"effect": ("shadow", 3, 9, 27), "mirror": "xy", "size": (31, 17)},
                            ["--effect", "omb:3,9,27", "--mirror", "xy", "--zoom", "31x17"])]:
        tool("render", tmp_path / "inside.spr", 1, "--member", 1, *words, "--mode", "565", "--size", "60x40",
             "--background", "#204060", "--at", "0,0", "-o", tmp_path / "o.png")
        drawn = sprbank.new_frame(60, 40, colour=BACKGROUND)
        assert inside.draw_member(drawn, 1, 1, **options)
        assert (drawn != sprbank.new_frame(60, 40, colour=BACKGROUND)).any()
        np.testing.assert_array_equal(sprbank.to_rgba(drawn, "565"), png(tmp_path / "o.png"), err_msg=str(options))
    for options in ({}, {"mirror": "x"}):
        with pytest.raises(IndexError, match="member 2 out of range"):
            bank.draw_member(frame, 1, 2, **options)
    left, top, width, height = bank.member_zone(1, 1, clip=(0, 0, 60, 40))
    drawn = np.argwhere(frame != 0)
    assert width and height and (drawn.min(0) >= (top, left)).all() and (drawn.max(0) < (top + height, left + width)).all()
    y, x = drawn[len(drawn) // 2]
    assert bank.member_hit((int(x), int(y)), 1, 1) and not bank.member_hit((left + width, top), 1, 1)


def test_the_package_draws_with_the_run_kernels_the_command_names(tool):
    assert tool("--version").stdout.endswith(", run kernels %s\n" % sprbank.kernels())


def reference(mode, method="draw", number=2, args=(), clip=None):
    """The sprite drawn into a frame of its own, as the base for the layout tests."""
    sprbank.init(mode)
    bank = sprbank.sample_bank(mode)
    frame = sprbank.new_frame(W, H, colour=BACKGROUND)
    getattr(bank, method)(frame, *AT, number, *args, clip=clip)
    return bank, frame


@pytest.mark.parametrize("mode", sprbank.MODES)
def test_frames_inside_larger_arrays_take_their_pitch_from_the_strides(mode):
    bank, expected = reference(mode)
    for rows, columns in [(slice(7, 7 + H), slice(11, 11 + W)), (slice(None, None, 3), slice(5, 5 + W))]:
        big = np.full((3 * H, W + 19), 0x5A5A, expected.dtype)
        view = big[rows, columns]
        view[...] = sprbank.new_frame(W, H, colour=BACKGROUND, mode=mode)
        assert bank.draw(view, *AT, 2)
        np.testing.assert_array_equal(view, expected)
        outside = np.ones(big.shape, bool)
        outside[rows, columns] = False
        assert (big[outside] == 0x5A5A).all()


def test_four_byte_frames_as_bytes_equal_frames_of_words():
    bank, expected = reference("32")
    frame = sprbank.new_frame(W, H, colour=BACKGROUND).view(np.uint8).reshape(H, W, 4)
    bank.draw(frame, *AT, 2)
    np.testing.assert_array_equal(frame.view(np.uint32).reshape(H, W), expected)
    np.testing.assert_array_equal(sprbank.to_rgba(frame, "32"), sprbank.to_rgba(expected, "32"))


@pytest.mark.parametrize("clip", [(0, 0, W, H), (5, 3, 71, 50), (40, 30, 41, 31), (20, 20, 20, 40), (0, 0, 0, 0)])
def test_a_clip_rectangle_limits_the_drawing_and_nothing_else(clip):
    _, whole = reference("565", "draw_zoom", 1, (90, 70))
    _, clipped = reference("565", "draw_zoom", 1, (90, 70), clip)
    left, top, right, bottom = clip
    inside = np.zeros(whole.shape, bool)
    inside[top:bottom, left:right] = True
    background = sprbank.new_frame(W, H, colour=BACKGROUND)
    np.testing.assert_array_equal(clipped[inside], whole[inside])
    np.testing.assert_array_equal(clipped[~inside], background[~inside])


def test_wrong_frames_and_clips_are_refused_with_what_is_wrong():
    sprbank.init("565")
    bank = sprbank.sample_bank("565")
    frame = sprbank.new_frame(W, H)
    readonly = frame.copy()
    readonly.flags.writeable = False
    odd = np.zeros(2 * W * H + 1, np.uint8)[1:].view(np.uint16).reshape(H, W)
    cases = [
        (np.zeros((H, W), np.float32), TypeError, "uint16 \\(H, W\\) for the 16-bit modes"),
        (np.zeros(W, np.uint16), TypeError, "shape \\(80,\\)"),
        (np.zeros((H, W, 3), np.uint8), TypeError, "uint8 \\(H, W, 4\\)"),
        (np.zeros((H, W), ">u2"), TypeError, "native byte order"),
        (np.zeros((H, W), np.uint32), TypeError, "mode 565 draws uint16 \\(H, W\\) frames, not uint32"),
        (np.zeros((H, W, 4), np.uint8), TypeError, "mode 565 draws uint16 \\(H, W\\) frames, not uint8"),
        (frame[:, ::2], ValueError, "pixels of a frame row must be adjacent"),
        (frame[::-1], ValueError, "cannot be described by a pitch"),
        (np.zeros((H, W), np.uint16).T, ValueError, "adjacent"),
        (readonly, ValueError, "read-only"),
        (odd, ValueError, "not aligned"),
    ]
    for bad, error, message in cases:
        with pytest.raises(error, match=message):
            bank.draw(bad, 10, 10, 0)
    for clip in [(-1, 0, 10, 10), (0, 0, W + 1, H), (10, 0, 5, 10), (0, 0, 10, H + 1)]:
        with pytest.raises(ValueError, match="must lie within the frame"):
            bank.draw(frame, 10, 10, 0, clip=clip)
    np.testing.assert_array_equal(frame, 0)


def test_refusals_raise_with_the_reason(tmp_path):
    sprbank.init("32")
    colours = sprbank.build([png(ICONS[0])], format="color32", target="32")
    frame = sprbank.new_frame(W, H)
    with pytest.raises(sprbank.DrawError, match="AFF_SPRTRS50 does not draw this bank's format in mode 32") as e:
        colours.draw_trs50(frame, 10, 10, 0)
    assert e.value.result == 0
    with pytest.raises(IndexError, match="sprite 1 out of range \\(1 slots\\)"):
        colours.draw(frame, 10, 10, 1)  # the C call answers 1 here, as for a drawn sprite
    with pytest.raises(ValueError, match="opacity 32 is not 0..31"):
        colours.draw_trs(frame, 10, 10, 0, 32)
    (tmp_path / "spw.json").write_text('{"spw": true, "sprites": [{"image": "%s"}]}' % ICONS[0])
    spw = sprbank.build_manifest(tmp_path / "spw.json")
    for call in (lambda: spw.draw(frame, 0, 0, 0), lambda: spw.hit((0, 0), 0, 0, 0)):
        with pytest.raises(sprbank.DrawError, match="an SPW bank holds groups"):
            call()
    with pytest.raises(sprbank.DrawError, match="not an SPW bank"):
        colours.draw_member(frame, 0, 0)


def test_empty_slots_draw_nothing_and_say_so(tmp_path):
    (tmp_path / "m.json").write_text('{"sprites": [{"image": "%s", "slot": 2}]}' % ICONS[0])
    bank = sprbank.build_manifest(tmp_path / "m.json", target="565")
    sprbank.init("565")
    frame = sprbank.new_frame(W, H)
    assert not bank.draw(frame, 10, 10, 0) and bank.draw(frame, 10, 10, 2)
    assert bank.hot_spot(1) is None and bank.sprite_size(1) == (0, 0) and not bank.hit((10, 10), 10, 10, 1)


def test_threads_drawing_into_their_own_frames_give_the_serial_result():
    sprbank.init("565")
    bank = sprbank.sample_bank("565")
    calls = [(m, a, o, n) for m, a, o, _ in FAMILIES for n in range(len(bank))]

    def compose(frame, seed):
        rng = np.random.default_rng(seed)
        for _ in range(40):
            method, args, options, number = calls[rng.integers(len(calls))]
            getattr(bank, method)(frame, int(rng.integers(-20, 100)), int(rng.integers(-20, 80)), number, *args,
                                  **options)

    serial = [sprbank.new_frame(W, H, colour=BACKGROUND) for _ in range(8)]
    for seed, frame in enumerate(serial):
        compose(frame, seed)
    parallel = [sprbank.new_frame(W, H, colour=BACKGROUND) for _ in range(8)]
    threads = [threading.Thread(target=compose, args=(f, s)) for s, f in enumerate(parallel)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for a, b in zip(serial, parallel):
        np.testing.assert_array_equal(a, b)


@pytest.mark.parametrize("size", [None, (70, 31)])
def test_mirrored_hits_are_the_hits_reflected_around_the_hot_spot(size):
    sprbank.init("565")
    bank = sprbank.sample_bank("565")
    x, y = AT
    # Unscaled hits through SPR_COLLISION, scaled ones through SprHit.
    plain = {(px, py) for px in range(W) for py in range(H) if bank.hit((px, py), x, y, 1, size=size)}
    assert plain
    for mirror in MIRRORS[1:]:
        reflect = lambda px, py: (2 * x - px if "x" in mirror else px, 2 * y - py if "y" in mirror else py)
        hits = {(px, py) for px in range(W) for py in range(H) if bank.hit((px, py), x, y, 1, mirror=mirror, size=size)}
        assert hits == {reflect(px, py) for px, py in plain if 0 <= reflect(px, py)[0] < W and 0 <= reflect(px, py)[1] < H}


@pytest.mark.parametrize("method, args, options, words", [f for f in FAMILIES if f[2]])
def test_zones_with_options_cover_what_the_options_draw(method, args, options, words):
    sprbank.init("565")
    bank = sprbank.sample_bank("565")
    frame = sprbank.new_frame(W, H, colour=BACKGROUND)
    assert bank.draw(frame, *AT, 3, clip=CLIP, **options)
    left, top, width, height = bank.zone(*AT, 3, clip=CLIP, **options)
    changed = np.argwhere(frame != sprbank.new_frame(W, H, colour=BACKGROUND))
    assert len(changed) and (changed.min(0) >= (top, left)).all() and (changed.max(0) < (top + height, left + width)).all()
    assert CLIP[0] <= left and CLIP[1] <= top and left + width <= CLIP[2] and top + height <= CLIP[3]


def test_options_refused_raise_with_the_reason(tmp_path):
    sprbank.init("565")
    bank = sprbank.sample_bank("565")
    frame = sprbank.new_frame(W, H)
    cases = [
        ({"effect": "glow"}, ValueError, "effect 'glow': expected plain, trs50"),
        ({"effect": "trs"}, ValueError, "effect 'trs': expected"),
        ({"effect": ("trs", 32)}, ValueError, "opacity 32 is not 0..31"),
        ({"effect": ("light", 1, 2)}, ValueError, "effect \\('light', 1, 2\\)"),
        ({"effect": ("shadow", 1, -2, 3)}, ValueError, "green -2 is not 0..31"),
        ({"effect": ("trs", 1.5)}, TypeError, "opacity: expected an integer"),
        ({"effect": 3}, TypeError, "effect 3"),
        ({"mirror": "z"}, ValueError, "mirror 'z': expected 'x', 'y' or 'xy'"),
        ({"size": (0, 5)}, ValueError, "size 0 x 5: sides are 1..65535"),
        ({"size": (70000, 5)}, ValueError, "size 70000 x 5: sides are 1..65535"),  # the library's SPR_BAD_OPTIONS
        ({"size": (5,)}, TypeError, "expected \\(width, height\\)"),
        ({"size": ("5", 5)}, TypeError, "width: expected an integer"),
    ]
    for options, error, message in cases:
        for call in (lambda: bank.draw(frame, 10, 10, 0, **options), lambda: bank.hit((10, 10), 10, 10, 0, **options),
                     lambda: bank.zone(10, 10, 0, clip=(0, 0, W, H), **options)):
            with pytest.raises(error, match=message):
                call()
    np.testing.assert_array_equal(frame, 0)
    colours = sprbank.build([png(ICONS[0])], format="color32", target="32")
    with pytest.raises(sprbank.DrawError, match="SprDraw does not draw this bank's format in mode 565") as e:
        colours.draw(frame, 10, 10, 0, mirror="x")
    assert e.value.result == -3  # SPR_CANNOT_DRAW
    for call in (lambda: colours.draw(frame, 10, 10, 1, mirror="x"), lambda: colours.hit((0, 0), 0, 0, 1, size=(4, 4)),
                 lambda: colours.zone(0, 0, 1, clip=(0, 0, W, H), mirror="y")):
        with pytest.raises(IndexError, match="sprite 1 out of range \\(1 slots\\)"):
            call()
    (tmp_path / "spw.json").write_text('{"spw": true, "sprites": [{"image": "%s"}]}' % ICONS[0])
    spw = sprbank.build_manifest(tmp_path / "spw.json")
    for call in (lambda: spw.draw(frame, 0, 0, 0, mirror="x"), lambda: spw.hit((0, 0), 0, 0, 0, size=(3, 3))):
        with pytest.raises(sprbank.DrawError, match="an SPW bank holds groups"):
            call()
    (tmp_path / "m.json").write_text('{"sprites": [{"image": "%s", "slot": 1}]}' % ICONS[0])
    holes = sprbank.build_manifest(tmp_path / "m.json", target="565")
    assert not holes.draw(frame, 10, 10, 0, effect="trs50") and not holes.hit((10, 10), 10, 10, 0, mirror="x")
    assert holes.zone(10, 10, 0, clip=(0, 0, W, H), size=(5, 5)) == (0, 0, 0, 0)
    np.testing.assert_array_equal(frame, 0)
