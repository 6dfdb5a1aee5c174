'use strict';

// The range icons under the small knobs, drawn in a unit box: u runs 0..1 left to
// right, v runs 0..1 top to bottom. The generator fits the box inside the icon's
// place, less half the stroke on every side, so round caps end exactly at its edge.
// A stroke is { points, smooth?, dash?, width? } (width scales the common stroke).

const sample = (n, f) => Array.from({ length: n + 1 }, (_, i) => f(i / n));
const sine = (cycles, phase = 0) => sample(cycles * 12, (u) => [u, 0.5 - 0.5 * Math.sin(2 * Math.PI * (cycles * u + phase))]);

function steps(levels) {
  const points = [];
  levels.forEach((v, i) => {
    points.push([i / levels.length, v], [(i + 1) / levels.length, v]);
  });
  return points;
}

const icons = {
  sineSlow: () => [{ points: sine(1), smooth: true }],
  sineFast: () => [{ points: sine(3), smooth: true }],
  triangle: () => [{ points: [[0, 1], [0.25, 0], [0.5, 1], [0.75, 0], [1, 1]] }],
  square: () => [{ points: [[0, 1], [0, 0], [0.5, 0], [0.5, 1], [1, 1], [1, 0]] }],
  // Two channels a half cycle apart: the stereo spread at the top of the width knob.
  stereoSines: () => [
    { points: sine(1), smooth: true },
    { points: sine(1, 0.5), smooth: true, dash: [2.2, 2.6] },
  ],
  stepsSparse: () => [{ points: steps([0.55, 0, 1, 0.35]) }],
  stepsDense: () => [{ points: steps([0.6, 0.1, 0.85, 0.3, 1, 0, 0.7, 0.4]) }],
  stepsShape: () => [{ points: steps([0.35, 0, 0.8, 0.2, 1]) }],
  // The same random levels as stepsShape, rounded off: what the shape knob does to them.
  smoothRandom: () => [{ points: [[0, 0.35], [0.1, 0.33], [0.3, 0], [0.5, 0.8], [0.7, 0.2], [0.9, 1], [1, 0.95]], smooth: true }],
  dashesStacked: () => [0, 0.25, 0.5, 0.75, 1].map((v) => ({ points: [[0, v], [1, v]], width: 0.75 })),
  barsVaried: () => [[0.55, 0], [0.05], [0.4], [0.2], [0.7]].map(([top], i) => ({ points: [[0.1 + i * 0.2, 1], [0.1 + i * 0.2, top]] })),
  humpBroad: () => [{ points: [[0, 1], [0.12, 0.92], [0.3, 0.3], [0.5, 0], [0.7, 0.3], [0.88, 0.92], [1, 1]], smooth: true }],
  humpNarrow: () => [{ points: [[0, 1], [0.16, 0.99], [0.26, 0.2], [0.34, 0], [0.48, 0.45], [0.72, 0.9], [1, 1]], smooth: true }],
  lowPass: () => [{ points: [[0, 0.05], [0.3, 0.05], [0.5, 0.1], [0.7, 0.45], [0.86, 0.85], [1, 1]], smooth: true }],
  highPass: () => [{ points: [[0, 1], [0.14, 0.85], [0.3, 0.45], [0.5, 0.1], [0.7, 0.05], [1, 0.05]], smooth: true }],
  peakShallow: () => [{ points: [[0, 1], [0.5, 0], [1, 1]] }],
  archSteep: () => [{ points: [[0.08, 1], [0.1, 0.55], [0.22, 0.12], [0.5, 0], [0.78, 0.12], [0.9, 0.55], [0.92, 1]], smooth: true }],
};

module.exports = icons;
