#!/usr/bin/env python3
"""Writes the labelled points of the LV2 bundle's parameters in plain values.

The plug-in's LV2 parameters take plain values (a choice's index, a switch's 0 or
1) between the lv2:minimum and lv2:maximum that the description declares. JUCE 7
labels the points of a choice in normalised values (0, 0.333, 0.667, 1 for four
choices), so a host that offers those labels sends the wrong choice; JUCE 8 writes
them in plain values. This rewrites each labelled point i of n as
minimum + i * (maximum - minimum) / (n - 1), which is what JUCE 8 writes, so the
bundle says the same whichever JUCE built it. The file is rewritten only when a
value changes.

Usage: plain-scale-points.py BUNDLE/dsp.ttl
"""
import re
import sys

NUMBER = r"(-?[0-9.]+(?:e[-+]?[0-9]+)?)"


def plain_points(block):
    minimum = re.search(r"lv2:minimum " + NUMBER, block)
    maximum = re.search(r"lv2:maximum " + NUMBER, block)
    values = list(re.finditer(r"rdf:value " + NUMBER, block))
    if minimum is None or maximum is None or len(values) < 2:
        return block

    low, high = float(minimum.group(1)), float(maximum.group(1))
    last = len(values) - 1
    pieces, position = [], 0
    for index, value in enumerate(values):
        plain = low + index * (high - low) / last
        pieces.append(block[position:value.start(1)])
        pieces.append(f"{plain:g}")
        position = value.end(1)
    pieces.append(block[position:])
    return "".join(pieces)


def main(path):
    with open(path, encoding="utf-8") as file:
        text = file.read()

    # Each subject of the description is one paragraph; parameters are the ones
    # typed lv2:Parameter.
    paragraphs = text.split("\n\n")
    fixed = "\n\n".join(plain_points(p) if "a lv2:Parameter" in p else p for p in paragraphs)

    if fixed != text:
        with open(path, "w", encoding="utf-8") as file:
            file.write(fixed)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
