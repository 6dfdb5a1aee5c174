'use strict';

// The stroke alphabet of the maker's wordmark: geometric capitals built from straight
// strokes and circular arcs, in a box (x, top, width, height) of centre lines.

const { PathData } = require('./geometry');

function bowl(path, x, top, reach, radius) {
  // A stroke out from the stem, round a half circle and back to the stem.
  const turn = x + reach - radius;
  path.moveTo(x, top).lineTo(turn, top);
  path.arc(turn, top + radius, radius, -90, 90, false);
  path.lineTo(x, top + 2 * radius);
}

const letters = {
  V(p, x, t, w, h) { p.polyline([[x, t], [x + w / 2, t + h], [x + w, t]]); },
  O(p, x, t, w, h) { p.ellipse(x + w / 2, t + h / 2, w / 2, h / 2); },
  B(p, x, t, w, h) {
    const upper = h * 0.235, lower = (h - 2 * upper) / 2;
    p.polyline([[x, t], [x, t + h]]);
    bowl(p, x, t, w * 0.9, upper);
    bowl(p, x, t + 2 * upper, w, lower);
  },
  R(p, x, t, w, h) {
    const radius = h * 0.27;
    p.polyline([[x, t + h], [x, t]]);
    bowl(p, x, t, w * 0.95, radius);
    p.polyline([[x + w * 0.48, t + 2 * radius], [x + w, t + h]]);
  },
  A(p, x, t, w, h) {
    p.polyline([[x, t + h], [x + w / 2, t], [x + w, t + h]]);
    const bar = 0.7; // share of the height, from the top
    p.polyline([[x + (w / 2) * (1 - bar), t + h * bar], [x + w - (w / 2) * (1 - bar), t + h * bar]]);
  },
  K(p, x, t, w, h) {
    p.polyline([[x, t], [x, t + h]]);
    p.polyline([[x + w, t], [x, t + h * 0.6]]);
    p.polyline([[x + w * 0.36, t + h * 0.39], [x + w, t + h]]);
  },
};

function wordmarkPath(plan) {
  const path = new PathData();
  for (const row of plan.rows) {
    const count = row.letters.length;
    const gap = (plan.right - plan.left - count * plan.letterWidth) / (count - 1);
    [...row.letters].forEach((letter, i) => {
      const draw = letters[letter];
      if (!draw) throw new Error(`no stroke design for the letter ${letter}`);
      draw(path, plan.left + i * (plan.letterWidth + gap), row.top, plan.letterWidth, row.bottom - row.top);
    });
  }
  return path;
}

module.exports = { wordmarkPath };
