// Sprites drawn in code for the viewer's screenshot: soft balls, rings and
// stars with drop shadows, and the frames of a bouncing ball, as RGBA images
// with their hot spots.

function image(width, height, paint, hot = [width >> 1, height >> 1]) {
  const data = new Uint8Array(4 * width * height);
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x) {
      const [r, g, b, a] = paint(x + 0.5, y + 0.5);
      data.set([r, g, b, Math.max(0, Math.min(255, Math.round(a)))].map(Math.round), 4 * (y * width + x));
    }
  return { width, height, data, hotX: hot[0], hotY: hot[1] };
}

// Coverage of an edge at signed distance d (pixels inside when negative).
const cover = (d) => Math.max(0, Math.min(1, 0.5 - d));

// Paints `shape` (a signed distance) in colour `rgb`, lit from the top left,
// over a soft shadow moved by (3, 4).
function shaded(size, shape, rgb) {
  const c = size / 2;
  return image(size + 6, size + 6, (x, y) => {
    const d = shape(x - c, y - c);
    const a = cover(d);
    if (a > 0) {
      const light = 0.75 + 0.35 * Math.max(-1, Math.min(1, (c - x + c - y) / size));
      return [...rgb.map((v) => Math.min(255, v * light)), 255 * a];
    }
    const s = shape(x - c - 3, y - c - 4);
    return [0, 0, 0, 90 * cover(s / 3)];
  });
}

const ball = (r) => (x, y) => Math.hypot(x, y) - r;
const ring = (r, w) => (x, y) => Math.abs(Math.hypot(x, y) - r) - w;
// A star of `points` points: the radius runs from `outer` at each point to
// half of it between two.
function star(outer, points = 5) {
  const seg = (2 * Math.PI) / points;
  return (x, y) => {
    const a = Math.atan2(y, x) + Math.PI / 2 + 2 * Math.PI;
    const t = (a % seg) / seg;
    return Math.hypot(x, y) - outer * (0.5 + 0.5 * Math.abs(2 * t - 1) ** 1.6);
  };
}

/** The showcase's images, in slot order. */
export function showcaseImages() {
  const colours = [[239, 83, 80], [255, 167, 38], [255, 238, 88], [102, 187, 106], [66, 165, 245], [171, 71, 188], [236, 64, 122], [38, 198, 218]];
  const out = [];
  colours.forEach((c, i) => out.push(shaded(22 + 3 * i, ball(11 + 1.5 * i), c)));
  colours.forEach((c, i) => out.push(shaded(34, star(16, 4 + (i % 4)), c)));
  colours.forEach((c, i) => out.push(shaded(30, ring(11, 2 + (i % 3)), c)));
  // A bouncing ball: eight frames, squashed near the floor.
  for (let f = 0; f < 8; ++f) {
    const t = Math.abs(Math.sin((f / 8) * Math.PI));
    const squash = 1 + 0.35 * (1 - t) ** 3;
    const cy = 8 + 44 * (1 - t);
    out.push(image(40, 64, (x, y) => {
      const dx = (x - 20) / squash;
      const dy = (y - cy - 12 * (1 - 1 / squash)) * squash;
      const d = Math.hypot(dx, dy) - 12;
      if (d < 1) return [255, 120 + 80 * t, 40, 255 * cover(d)];
      const s = Math.hypot((x - 20) / (1.6 - 0.5 * t), (y - 61) * 3) - 9;
      return [0, 0, 0, 120 * (1 - 0.6 * t) * cover(s / 2)];
    }, [20, 63]));
  }
  return out;
}
