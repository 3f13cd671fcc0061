"""Building banks through the package: the bytes `sprbank build` writes, and
sprites that draw back within the encoder's bound."""
import numpy as np
import pytest

import sprbank
from conftest import ICONS, png


@pytest.mark.parametrize("options, words", [
    ({}, []),
    ({"format": "index8", "target": "565", "shadow": True, "hot": "center"},
     ["--format", "index8", "--target", "565", "--shadow", "--hot", "center"]),
    ({"format": "color16", "target": "555", "encoding": "halving", "hot": (3, -4), "stored_positions": True},
     ["--format", "color16", "--target", "555", "--encoding", "halving", "--hot", "3,-4", "--stored"]),
    ({"palette": 4, "encoding": "simple"}, ["--palette", "4", "--encoding", "simple"]),
])
def test_images_build_the_bank_the_command_builds(tool, tmp_path, options, words):
    tool("build", *ICONS, *words, "-o", tmp_path / "t.spr")
    assert sprbank.build([png(i) for i in ICONS], **options).to_bytes() == (tmp_path / "t.spr").read_bytes()


def test_pillow_images_and_arrays_build_alike():
    from PIL import Image

    images = [Image.open(i) for i in ICONS]
    assert sprbank.build(images).to_bytes() == sprbank.build([png(i) for i in ICONS]).to_bytes()


def test_manifests_build_the_bank_the_command_builds(tool, tmp_path):
    sheet = np.concatenate([png(i)[:32, :32] for i in ICONS], axis=1)
    from PIL import Image

    Image.fromarray(sheet).save(tmp_path / "sheet.png")
    (tmp_path / "m.json").write_text("""{"format": "index8", "storedPositions": true, "sprites": [
        {"image": "sheet.png", "grid": {"cell": [32, 32]}, "hot": [16, 16], "stored": [5, 6]},
        {"image": "%s", "slot": 9}]}""" % ICONS[0])
    tool("build", "-m", tmp_path / "m.json", "--target", "565", "-o", tmp_path / "m.spr")
    bank = sprbank.build_manifest(tmp_path / "m.json", target="565")
    assert bank.to_bytes() == (tmp_path / "m.spr").read_bytes()
    assert len(bank) == 10 and bank.info()["sprites"][1]["stored"] == (5, 6)


def test_bad_options_and_inputs_are_refused_with_the_reason(tmp_path):
    image = [png(ICONS[0])]
    (tmp_path / "bad.json").write_text('{"sprites": [{"image": "missing.png"}]}')
    for call, error, message in [
        (lambda: sprbank.build(image, format="bmp"), ValueError, "expected index8, color16 or color32"),
        (lambda: sprbank.build(image, format="color16", target="32"), ValueError, "16-bit"),
        (lambda: sprbank.build([np.zeros((4, 4, 3), np.uint8)]), TypeError, "image 0: expected a uint8"),
        (lambda: sprbank.build(image, hot="middle"), ValueError, "center"),
        (lambda: sprbank.build_manifest(tmp_path / "bad.json"), sprbank.InputError, "missing.png"),
    ]:
        with pytest.raises(error, match=message):
            call()


def channels(frame, mode):
    """8-bit channels of display pixels, unrounded: red, green, blue."""
    p = frame.astype(np.float64)
    shifts, bits = {"565": ((11, 5, 0), (5, 6, 5)), "555": ((10, 5, 0), (5, 5, 5)), "32": ((16, 8, 0), (8, 8, 8))}[mode]
    return np.stack([(p // 2 ** s % 2 ** b) * 255 / (2 ** b - 1) for s, b in zip(shifts, bits)], axis=-1)


@pytest.mark.parametrize("format, target, encoding", [
    ("color16", "565", "alpha"), ("color16", "555", "halving"), ("color32", "32", "alpha")])
@pytest.mark.parametrize("background", [(0, 0, 0), (255, 255, 255), (40, 160, 220)])
def test_built_sprites_draw_within_the_encoders_bound(format, target, encoding, background):
    images = [png(i) for i in ICONS]
    bank = sprbank.build(images, format=format, target=target, encoding=encoding)
    sprbank.init(target)
    # 8 steps of 255 plus one channel step of the target.
    bound = np.array([8 + (255 / (2 ** b - 1) if b < 8 else 0)
                      for b in {"565": (5, 6, 5), "555": (5, 5, 5), "32": (8, 8, 8)}[target]])
    for number, image in enumerate(images):
        h, w = image.shape[:2]
        frame = sprbank.new_frame(w, h, colour=background)
        under = channels(frame, target)
        bank.draw(frame, 0, 0, number)
        alpha = image[..., 3:] / 255.0
        composite = alpha * image[..., :3] + (1 - alpha) * under
        assert (np.abs(channels(frame, target) - composite) <= bound).all(), (ICONS[number].name, target)
