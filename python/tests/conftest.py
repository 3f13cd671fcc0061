"""Shared fixtures: the repository's test images, and the sprbank command
(SPRBANK_TOOL) that draws with the C library for comparison."""
import os
import subprocess
from pathlib import Path

import numpy as np
import pytest

ROOT = Path(__file__).resolve().parents[2]
ICONS = sorted((ROOT / "tests" / "data").glob("*.png"))


@pytest.fixture(scope="session")
def tool():
    path = os.environ.get("SPRBANK_TOOL")
    if not path:
        pytest.skip("SPRBANK_TOOL names no sprbank command to compare with")

    def run(*args):
        done = subprocess.run([path, *map(str, args)], capture_output=True, text=True)
        assert done.returncode == 0, done.stderr
        return done

    return run


def png(path) -> np.ndarray:
    from PIL import Image

    with Image.open(path) as im:
        return np.asarray(im.convert("RGBA"))
