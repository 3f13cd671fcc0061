"""Banks through the package: the validator's findings as BankError fields,
the display mode as explicit state, queries and palette operations with the
C calls' results."""
import json
import subprocess
import sys

import numpy as np
import pytest

import sprbank
from conftest import ICONS, png


def test_a_bank_is_checked_first_and_the_findings_are_raised_with_their_fields():
    good = sprbank.sample_bank("565").to_bytes()  # flags 0x0074: 2-byte palette, slots from byte 520
    flagged = bytearray(good)
    flagged[1] |= 0x10
    cases = [
        (good[:100], "SPR_CHECK_TRUNCATED", 4, None),
        (bytes(flagged), "SPR_CHECK_UNKNOWN_FLAGS", 0, None),
        (good[:530], "SPR_CHECK_SLOT_TABLE", None, None),
        (good[:len(good) // 2], None, None, int),
    ]
    for data, name, offset, slot in cases:
        with pytest.raises(sprbank.BankError) as e:
            sprbank.Bank(data)
        err = e.value
        assert name is None or err.code_name == name, err
        assert offset is None or err.offset == offset, err
        assert slot is None or isinstance(err.slot, slot), err
        assert err.code > 0 and err.message and str(err.offset) in str(err) and err.code_name in str(err)
    assert len(sprbank.Bank(bytearray(good))) == len(sprbank.Bank(memoryview(good)))


def test_spw_banks_are_checked_with_the_member_counts_given(tmp_path):
    (tmp_path / "spw.json").write_text('{"spw": true, "sprites": [%s]}' % ", ".join(
        '{"image": "%s", "group": %d}' % (icon, i % 2) for i, icon in enumerate(ICONS)))
    data = sprbank.build_manifest(tmp_path / "spw.json").to_bytes()
    assert sprbank.Bank(data, members=[2, 2]).members(1) == 2
    with pytest.raises(sprbank.BankError) as e:
        sprbank.Bank(data, members=[2])
    assert e.value.code_name == "SPR_CHECK_GROUP_COUNT"


def test_drawing_before_a_mode_is_chosen_is_refused():
    script = """
import numpy as np, sprbank
assert sprbank.mode() is None
bank = sprbank.sample_bank("565")
try:
    bank.draw(np.zeros((4, 4), np.uint16), 0, 0, 0)
except sprbank.ModeError as e:
    print(e)
sprbank.init("555")
print(sprbank.mode())
"""
    out = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, check=True).stdout
    assert out.splitlines() == ["drawing needs a display mode: call sprbank.init(mode) first", "555"]
    with pytest.raises(ValueError, match="expected 565, 555 or 32"):
        sprbank.init("24")


def test_info_tells_what_the_command_tells(tool, tmp_path):
    bank = sprbank.sample_bank("32")
    bank.save(tmp_path / "s.spr")
    theirs = json.loads(tool("info", "--json", tmp_path / "s.spr").stdout)
    ours = bank.info()
    for key, their_key in [("size", "size"), ("flags", "flags"), ("format_key", "formatKey"), ("format", "format"),
                           ("palette_converted", "paletteConverted"), ("encoding", "encoding"), ("spw", "spw"),
                           ("stored_positions", "storedPositions"), ("count", "count")]:
        assert ours[key] == theirs[their_key], key
    assert str(ours["palette"]) == theirs["palette"]
    for mine, their in zip(ours["sprites"], theirs["sprites"]):
        assert (mine["width"], mine["height"]) == (their["width"], their["height"])
        assert mine["hot"] == (their["hotX"], their["hotY"])
        assert mine["runs"] == their["runs"] and mine["pixels"] == their["pixels"]


def test_queries_answer_as_the_c_calls():
    sprbank.init("565")
    bank = sprbank.sample_bank("565")
    w, h = bank.sprite_size(0)
    hx, hy = bank.hot_spot(0)
    assert bank.zone(100, 100, 0, clip=(0, 0, 640, 480)) == (100 - hx, 100 - hy, w, h)
    assert bank.zone(hx - 5, 0, 0, clip=(0, 0, 640, 480))[2] == w - 5
    assert bank.zone(-1000, 0, 0, clip=(0, 0, 640, 480))[2:] == (0, 0)
    copy = bank.copy()
    copy.set_hot_spot(0, -7, 9)
    assert copy.hot_spot(0) == (-7, 9) and bank.hot_spot(0) == (hx, hy)
    assert bank.hit((100, 100), 100 + w // 2 - hx, 100 + h // 2 - hy, 0) and not bank.hit((0, 0), 500, 500, 0)


def palette_of(bank):
    return np.frombuffer(bank.save_palette(), np.uint16)


def with_palette(bank, entries):
    bank.restore_palette(np.asarray(entries, np.uint16).tobytes())
    return bank


@pytest.mark.parametrize("tint, expected", [((31, 0, 0), 0xF000), ((255, 255, 255), 0xF79E), ((0, 0, 0), 0)])
def test_tinting_keeps_each_entrys_brightness(tint, expected):
    sprbank.init("565")
    bank = with_palette(sprbank.sample_bank("565"), [0xFFFF] * 256)
    bank.tint_palette(1, *tint)
    assert list(palette_of(bank)[254:]) == [0xFFFF, expected]


def test_palette_operations_give_the_c_calls_results():
    sprbank.init("565")
    bank = sprbank.sample_bank("565")
    white = np.full(256, 0xFFFF, np.uint16).tobytes()
    bank.darken_palette(0, source=white)
    assert (palette_of(bank) == 0xF79E).all()
    with_palette(bank, [0x7FFF, 0x1234] * 128).convert_palette555()
    assert list(palette_of(bank)[:2]) == [0xFFDF, 0x2454]
    saved = bank.save_palette()
    bank.darken_palette(31)
    assert (palette_of(bank) == 0).all()
    bank.restore_palette(saved)
    assert bank.save_palette() == saved
    for call, message in [(lambda: bank.darken_palette(0, source=b"\0" * 1024), "source of 1024 bytes"),
                          (lambda: bank.darken_palette(32), "0..31"),
                          (lambda: bank.tint_palette(0, 1, 1, 1), "1..256"),
                          (lambda: bank.convert_palette16(), "converts a 4-byte palette"),
                          (lambda: bank.convert_555_to_565(), "16-bit colours")]:
        with pytest.raises(ValueError, match=message):
            call()


def test_a_converted_four_byte_palette_draws_what_the_command_draws(tool, tmp_path):
    bank = sprbank.build([png(i) for i in ICONS], format="index8", palette=4, target="565")
    bank.save(tmp_path / "p4.spr")
    tool("render", tmp_path / "p4.spr", 1, "--mode", "565", "--background", "#808080", "-o", tmp_path / "p4.png")
    sprbank.init("565")
    bank.convert_palette16()
    assert bank.info()["palette_converted"]
    with pytest.raises(ValueError, match="already converted"):
        bank.convert_palette16()
    w, h = bank.sprite_size(1)
    frame = sprbank.new_frame(w, h, colour=(128, 128, 128))
    bank.draw(frame, *bank.hot_spot(1), 1)
    np.testing.assert_array_equal(sprbank.to_rgba(frame, "565"), png(tmp_path / "p4.png"))
