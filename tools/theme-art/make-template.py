#!/usr/bin/env python3
"""Writes resources/default-template.plist, the bundled menu themes, from the tables below.

Page units: 16:9 pages are 1280 x 720, 4:3 pages 960 x 720, origin at the bottom left, y up. The
title band sits above the movie grid ("usable"), and both keep well inside the DVD frame's
overscan margins once mapped to 720 x 480 or 720 x 576.
Usage: python3 tools/theme-art/make-template.py resources/default-template.plist
"""
import plistlib
import sys

def size(w, h): return "SIZE(%d,%d)" % (w, h)
def rect(x, y, w, h): return "RECT(%d,%d,%d,%d)" % (x, y, w, h)
def colour(r, g, b): return "COLOUR(%d,%d,%d)" % (r, g, b)
def font(pixels, family): return "FONT(%g,%s)" % (pixels, family)

# Geometry shared by every theme, per variant.
GEOMETRY = {
    "16:9": dict(base=size(1280, 720), usable=rect(60, 40, 1160, 530), text=rect(140, 590, 1000, 100),
                 left=rect(40, 600, 80, 80), right=rect(1160, 600, 80, 80), background=""),
    "4:3": dict(base=size(960, 720), usable=rect(40, 40, 880, 530), text=rect(110, 590, 740, 100),
                left=rect(20, 600, 80, 80), right=rect(860, 600, 80, 80), background="-4x3"),
}

THEMES = {
    "standard": dict(
        name="Standard", index=1, type="plain",
        colour=colour(22, 34, 58), colour2=colour(44, 66, 104),
        title_font=("DejaVu Sans", 52), title_colour=colour(240, 240, 240),
        movie_font=("DejaVu Sans", 24), movie_colour=colour(200, 210, 225),
        icons=("standard-disc", "standard-disc"),
        frame=dict(type="rounded", padding=10, w1=3, w2=4, c1=colour(230, 234, 240), c2=colour(90, 110, 140),
                   colour=colour(230, 234, 240), border=colour(255, 255, 255), fill=colour(60, 80, 120),
                   select=colour(255, 200, 40))),
    "aurora": dict(
        name="Aurora", index=2, type="radial",
        colour=colour(38, 120, 128), colour2=colour(6, 16, 36),
        title_font=("Liberation Sans", 54), title_colour=colour(225, 255, 245),
        movie_font=("Liberation Sans", 24), movie_colour=colour(190, 235, 225),
        icons=("aurora-star", "aurora-star"),
        frame=dict(type="padded", padding=12, w1=2, w2=4, c1=colour(200, 255, 240), c2=colour(20, 70, 80),
                   colour=colour(200, 255, 240), border=colour(200, 255, 240), fill=colour(20, 70, 80),
                   select=colour(120, 255, 200))),
    "cinema": dict(
        name="Cinema", index=3, type="image",
        colour=colour(90, 10, 14), colour2=colour(30, 0, 4),
        title_font=("DejaVu Serif", 56), title_colour=colour(250, 220, 140),
        movie_font=("DejaVu Serif", 24), movie_colour=colour(245, 225, 180),
        icons=("cinema-reel", "cinema-reel"),
        frame=dict(type="double", padding=10, w1=3, w2=5, c1=colour(250, 215, 120), c2=colour(120, 80, 20),
                   colour=colour(250, 215, 120), border=colour(255, 235, 170), fill=colour(90, 10, 14),
                   select=colour(255, 210, 80))),
    "meadow": dict(
        name="Meadow", index=4, type="image",
        colour=colour(120, 180, 235), colour2=colour(55, 115, 45),
        title_font=("Liberation Serif", 54), title_colour=colour(30, 60, 30),
        movie_font=("Liberation Serif", 24), movie_colour=colour(250, 250, 235),
        icons=("meadow-flower", "meadow-sun"),
        frame=dict(type="rounded", padding=8, w1=3, w2=4, c1=colour(255, 255, 250), c2=colour(60, 120, 50),
                   colour=colour(255, 255, 250), border=colour(255, 255, 255), fill=colour(60, 120, 50),
                   select=colour(255, 230, 60))),
}

def variant(theme_id, theme, geometry):
    frame = theme["frame"]
    return {
        "base-size": geometry["base"],
        "usable": geometry["usable"],
        "background-type": theme["type"],
        "background-image": theme_id + "-background" + geometry["background"],
        "background-colour": theme["colour"],
        "background-colour2": theme["colour2"],
        "text": {"rect": geometry["text"], "font": font(theme["title_font"][1], theme["title_font"][0]),
                 "colour": theme["title_colour"]},
        "movietext": {"height": 40, "font": font(theme["movie_font"][1], theme["movie_font"][0]),
                      "colour": theme["movie_colour"]},
        "icons": [{"position": geometry["left"], "image": theme["icons"][0]},
                  {"position": geometry["right"], "image": theme["icons"][1]}],
        "frame": {"type": frame["type"], "padding": frame["padding"], "width-1": frame["w1"],
                  "width-2": frame["w2"], "colour-1": frame["c1"], "colour-2": frame["c2"],
                  "colour": frame["colour"], "border-colour": frame["border"],
                  "fill-colour": frame["fill"], "select-colour": frame["select"]},
    }

def main():
    templates = {}
    for theme_id, theme in THEMES.items():
        templates[theme_id] = {
            "name": theme["name"],
            "icon-large": theme_id + "-icon-large",
            "icon-small": theme_id + "-icon-small",
            "index": theme["index"],
            "16:9": variant(theme_id, theme, GEOMETRY["16:9"]),
            "4:3": variant(theme_id, theme, GEOMETRY["4:3"]),
        }
    with open(sys.argv[1], "wb") as out:
        plistlib.dump({"templates": templates}, out, fmt=plistlib.FMT_XML, sort_keys=True)

if __name__ == "__main__":
    main()
