'use strict';

// A minimal, order-preserving SVG writer: attributes come out in the order given
// and numbers in the fixed format of geometry.num, so reruns are byte-identical.

const { num } = require('./geometry');

function attributes(attrs) {
  return Object.entries(attrs)
    .filter(([, v]) => v !== undefined && v !== null)
    .map(([k, v]) => ` ${k}="${typeof v === 'number' ? num(v) : v}"`)
    .join('');
}

function element(name, attrs = {}, children = []) {
  return { name, attrs, children };
}

function render(node, depth) {
  const pad = '  '.repeat(depth);
  if (node.children.length === 0) return `${pad}<${node.name}${attributes(node.attrs)}/>\n`;
  return `${pad}<${node.name}${attributes(node.attrs)}>\n`
    + node.children.map((c) => render(c, depth + 1)).join('')
    + `${pad}</${node.name}>\n`;
}

/** The whole document: XML declaration, SVG 1.1 doctype and a root whose view box starts at 0, 0. */
function documentText([width, height], children) {
  const root = element('svg', {
    width: '100%',
    height: '100%',
    viewBox: `0 0 ${num(width)} ${num(height)}`,
    version: '1.1',
    xmlns: 'http://www.w3.org/2000/svg',
    'xmlns:xlink': 'http://www.w3.org/1999/xlink',
    'xml:space': 'preserve',
    style: 'fill-rule:evenodd;clip-rule:evenodd;',
  }, children);
  return '<?xml version="1.0" encoding="UTF-8" standalone="no"?>\n'
    + '<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" "http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd">\n'
    + render(root, 0);
}

const group = (id, children) => element('g', { id }, children);

/** A filled and/or stroked path; style keys: fill, stroke, width, cap, join, dash, rule. */
function shape(path, { fill = 'none', stroke, width, cap, join, dash, rule } = {}) {
  return element('path', {
    d: path.toString(),
    fill,
    'fill-rule': rule,
    stroke,
    'stroke-width': stroke ? width : undefined,
    'stroke-linecap': cap,
    'stroke-linejoin': join,
    'stroke-dasharray': dash ? dash.map(num).join(' ') : undefined,
  });
}

module.exports = { documentText, element, group, shape };
