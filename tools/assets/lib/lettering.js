'use strict';

// Lettering as outlines: every caption is set from the font's glyphs and written as
// path data, so the plug-in never needs the font to draw its pictures.

const opentype = require('opentype.js');
const { PathData, Bounds } = require('./geometry');

class Lettering {
  constructor(fontFile) {
    this.font = opentype.loadSync(fontFile);
    this.capHeightEm = this.font.tables.os2.sCapHeight / this.font.unitsPerEm;
  }

  /**
   * Lays the text out on a straight baseline at the origin: each glyph with its
   * commands in font-size units (y down, baseline at 0) and the pen position where it
   * starts. Tracking is in em and goes between glyphs only.
   */
  layout(text, { size, tracking = 0 }) {
    const glyphs = this.font.stringToGlyphs(text);
    const scale = size / this.font.unitsPerEm;
    const placed = [];
    let pen = 0;
    glyphs.forEach((glyph, i) => {
      const commands = glyph.getPath(0, 0, size).commands.map(toList);
      placed.push({ pen, advance: glyph.advanceWidth * scale, commands });
      pen += glyph.advanceWidth * scale;
      if (i + 1 < glyphs.length)
        pen += this.font.getKerningValue(glyph, glyphs[i + 1]) * scale + tracking * size;
    });
    const ink = new Bounds();
    for (const g of placed)
      for (const c of g.commands)
        for (let i = 1; i < c.length; i += 2) ink.add(g.pen + c[i], c[i + 1]);
    return { glyphs: placed, ink, capHeight: this.capHeightEm * size };
  }

  /**
   * Straight text, rotated by angle degrees (negative rises to the right). The anchor
   * is the point [x, y] where the given part of the text goes: align 'centre' puts the
   * middle of the ink there, 'right' the right end of the ink, 'left' its left end;
   * vertically the anchor is the middle of the capitals.
   */
  straight(text, style, { at, align = 'centre', angle = 0 }) {
    const line = this.layout(text, style);
    const ox = align === 'centre' ? (line.ink.x1 + line.ink.x2) / 2
             : align === 'right' ? line.ink.x2 : line.ink.x1;
    const oy = -line.capHeight / 2;
    const a = (angle * Math.PI) / 180, cos = Math.cos(a), sin = Math.sin(a);
    const path = new PathData();
    for (const g of line.glyphs) {
      path.commands(g.commands, (x, y) => {
        const u = g.pen + x - ox, v = y - oy;
        return [at[0] + u * cos - v * sin, at[1] + u * sin + v * cos];
      });
    }
    return path;
  }

  /**
   * Text bent round a circle, reading clockwise (left to right over the top), its
   * letters upright away from the centre. The middle of the capitals lies on radius;
   * angle (degrees, 0 along +x, clockwise on screen) is where the text's middle goes.
   */
  onArc(text, style, { centre, radius, angle }) {
    const line = this.layout(text, style);
    const middle = (line.ink.x1 + line.ink.x2) / 2;
    const path = new PathData();
    for (const g of line.glyphs) {
      // Each glyph is turned as a whole about its own middle, so its shape stays intact.
      const gMiddle = g.pen + g.advance / 2;
      const phi = (angle * Math.PI) / 180 + (gMiddle - middle) / radius;
      const radial = [Math.cos(phi), Math.sin(phi)], tangent = [-Math.sin(phi), Math.cos(phi)];
      path.commands(g.commands, (x, y) => {
        const u = x - g.advance / 2;
        const r = radius - line.capHeight / 2 - y;
        return [centre[0] + r * radial[0] + u * tangent[0], centre[1] + r * radial[1] + u * tangent[1]];
      });
    }
    return path;
  }
}

function toList(c) {
  switch (c.type) {
    case 'M': case 'L': return [c.type, c.x, c.y];
    case 'Q': return ['Q', c.x1, c.y1, c.x, c.y];
    case 'C': return ['C', c.x1, c.y1, c.x2, c.y2, c.x, c.y];
    case 'Z': return ['Z'];
    default: throw new Error(`unknown glyph command ${c.type}`);
  }
}

module.exports = { Lettering };
