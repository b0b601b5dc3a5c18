"""Joins the preview renders in build/model-previews/ into one picture, docs/images/models.png,
small enough to commit (cells of 240 x 180)."""

import os
import sys

import bpy
import numpy as np

# no __pycache__ beside the scripts
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(__file__))
import common as C  # noqa: E402

ORDER = ["room", "window", "door", "desk", "drawer", "chair", "bed", "clutter", "torch", "key",
         "matchbox", "note", "ceiling-crawler", "behind-you", "behind-you-face", "window-figure",
         "ending-figure", "ending-drag", "hand-open", "hand-grip"]
CELL_W, CELL_H, COLS = 240, 180, 5


def main():
    names = [n for n in ORDER if os.path.exists(os.path.join(C.PREVIEW_DIR, n + ".png"))]
    rows = (len(names) + COLS - 1) // COLS
    sheet = np.zeros((rows * CELL_H, COLS * CELL_W, 4), dtype=np.float32)
    sheet[..., 3] = 1.0
    for i, name in enumerate(names):
        img = bpy.data.images.load(os.path.join(C.PREVIEW_DIR, name + ".png"))
        img.scale(CELL_W, CELL_H)
        px = np.array(img.pixels[:], dtype=np.float32).reshape(CELL_H, CELL_W, 4)
        r, c = divmod(i, COLS)
        # Blender's pixel rows run bottom-up: the first cell goes at the top
        y0 = (rows - 1 - r) * CELL_H
        sheet[y0:y0 + CELL_H, c * CELL_W:(c + 1) * CELL_W] = px
    out = bpy.data.images.new("models", COLS * CELL_W, rows * CELL_H, alpha=False)
    out.pixels[:] = sheet.ravel()
    path = os.path.join(C.ROOT, "docs", "images", "models.png")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    out.filepath_raw = path
    out.file_format = "PNG"
    out.save()
    print("contact sheet:", path, len(names), "previews")


if __name__ == "__main__":
    main()
