#!/usr/bin/env python3
"""A contact sheet of a bank: every sprite (every member of an SPW bank) drawn
by the library into one frame, one cell each, labelled with Pillow.

    contact_sheet.py game.spr -o sheet.png
    contact_sheet.py --mode 555 --cell 80 -o sample.png     # the sample bank
"""
import argparse

import numpy as np
from PIL import Image, ImageDraw

import sprbank

LABEL = 12  # pixels under each cell for the label


def natural_mode(info):
    """4-byte pixels for banks of 32-bit colours or an unconverted 4-byte
    palette, 565 for the others."""
    wide = info["format"] == "color32" or (info["palette"] == 4 and not info["palette_converted"])
    return "32" if wide else "565"


def sprites(bank):
    """(label, draw) for every sprite; draw(frame, cell box) draws it centred
    in the box, scaled down when it does not fit."""
    info = bank.info()
    if info["spw"]:
        for g, group in enumerate(info["groups"]):
            for m, sprite in enumerate(group):
                if sprite:
                    yield f"{g}.{m}", sprite, lambda f, box, g=g, m=m: bank.draw_member(f[box], g, m)
        return
    for n, sprite in enumerate(info["sprites"]):
        if sprite:
            yield str(n), sprite, lambda f, box, n=n, s=sprite: place(bank, f, box, n, s)


def place(bank, frame, box, number, sprite):
    cell = frame[box]
    ch, cw = cell.shape[:2]
    w, h = sprite["width"], sprite["height"]
    hx, hy = sprite["hot"]
    scale = min(1.0, cw / w, ch / h)
    if scale < 1:
        zw, zh = max(1, int(w * scale)), max(1, int(h * scale))
        try:
            # The zoom places the scaled hot spot: put the scaled top-left corner in the cell.
            return bank.draw_zoom(cell, (cw - zw) // 2 + hx * zw // w, (ch - zh) // 2 + hy * zh // h, number, zw, zh)
        except sprbank.DrawError:
            pass  # no zoom for this format in this mode: draw it cut to the cell
    return bank.draw(cell, (cw - w) // 2 + hx, (ch - h) // 2 + hy, number)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("bank", nargs="?", help="bank file (default: the library's sample bank)")
    parser.add_argument("-o", "--output", default="contact-sheet.png")
    parser.add_argument("--mode", choices=sprbank.MODES, help="display mode (default: what the bank is for)")
    parser.add_argument("--cell", type=int, default=64, help="cell size in pixels")
    parser.add_argument("--columns", type=int, default=8)
    args = parser.parse_args()

    bank = sprbank.Bank.open(args.bank) if args.bank else sprbank.sample_bank(args.mode or "565")
    info = bank.info()
    mode = args.mode or natural_mode(info)
    sprbank.init(mode)
    if mode != "32" and info["palette"] == 4 and not info["palette_converted"]:
        bank = bank.copy()
        bank.convert_palette16()  # 16-bit modes read a converted palette

    entries = list(sprites(bank))
    columns = max(1, min(args.columns, len(entries)))
    rows = max(1, -(-len(entries) // columns))
    pitch = args.cell + LABEL
    frame = sprbank.new_frame(columns * args.cell, rows * pitch, colour=(48, 48, 56))
    for i, (label, sprite, draw) in enumerate(entries):
        top, left = (i // columns) * pitch, (i % columns) * args.cell
        frame[top:top + args.cell, left:left + args.cell] = sprbank.new_frame(args.cell, args.cell,
                                                                              colour=(96, 104, 120))
        draw(frame, np.s_[top + 1:top + args.cell - 1, left + 1:left + args.cell - 1])

    image = Image.fromarray(sprbank.to_rgba(frame, mode))
    pen = ImageDraw.Draw(image)
    for i, (label, sprite, _) in enumerate(entries):
        top, left = (i // columns) * pitch, (i % columns) * args.cell
        pen.text((left + 2, top + args.cell), f"{label} {sprite['width']}x{sprite['height']}", fill=(220, 220, 220))
    image.save(args.output)
    print(f"{args.output}: {len(entries)} sprites in mode {mode}")


if __name__ == "__main__":
    main()
