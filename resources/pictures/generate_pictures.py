#!/usr/bin/env python3
"""Builds the station's named picture set from Material Design Icons glyphs.

Every picture is a 48x48 SVG composed of a coloured badge and one or two
glyphs. Colours follow the alarm colours nurses know: red for high priority,
yellow for medium, cyan for low and technical, dimmed variants for alarms
that are taken or closed.

Usage:
  generate_pictures.py                      regenerate from the vendored glyphs
  generate_pictures.py --from-package DIR   first copy the glyphs used from an
                                            unpacked @mdi/svg package (DIR holds
                                            svg/ and LICENSE)

Output: generated/<NAME>.svg and pictures.qrc beside this script.
"""
import argparse
import pathlib
import re
import shutil
import sys

HERE = pathlib.Path(__file__).resolve().parent
GLYPHS = HERE / "mdi"
OUT = HERE / "generated"

RED, YELLOW, CYAN = "#FF0000", "#FFD400", "#00E5FF"
ORANGE, BLUE, GREEN = "#FF8C00", "#1E63FF", "#00C853"
GREY, WHITE, BLACK = "#8A8A8A", "#FFFFFF", "#000000"


def badge(fill, glyphs, stroke=None, shape="round"):
    return {"badge": fill, "stroke": stroke or (WHITE if fill in (RED, BLUE, ORANGE, GREEN) else BLACK),
            "shape": shape, "glyphs": glyphs}


def plain(glyphs):
    return {"badge": None, "glyphs": glyphs}


def g(name, colour, size=30, x=None, y=None):
    """A glyph of `size` px centred at (x, y) of the 48 px canvas."""
    return (name, colour, size, 24 if x is None else x, 24 if y is None else y)


def marks(count, colour):
    """IEC-style priority marks: one to three exclamation marks."""
    step = 10
    first = 24 - step * (count - 1) / 2
    return [g("exclamation-thick", colour, 24, first + i * step) for i in range(count)]


def with_corner(base, colour, glyph):
    """A device glyph with a round status mark at its lower right."""
    return {"badge": None, "glyphs": [g(base, WHITE, 38, 20, 20)],
            "corner": (colour, glyph)}


def faded(picture):
    dim = dict(picture)
    dim["faded"] = True
    return dim


SEVERITY = {
    "ALARM_HIGH_ON": badge(RED, marks(3, WHITE)),
    "ALARM_MEDIUM_ON": badge(YELLOW, marks(2, BLACK)),
    "ALARM_LOW_ON": badge(CYAN, marks(1, BLACK)),
    "ALARM_TECH_ON": badge(CYAN, [g("wrench", BLACK, 28)]),
    "ALARM_SYS_ON": badge(CYAN, [g("server-network", BLACK, 28)]),
    "SYS": badge(RED, [g("lan-disconnect", WHITE, 30)]),
}

PUMP_STATE = {
    "START": (GREEN, "play"), "STOP": (YELLOW, "stop"), "PURGE": (CYAN, "water"),
    "OFF": (GREY, "power"), "ERROR": (RED, "alert"), "BOLUS": (CYAN, "fast-forward"),
    "OFFLINE": (GREY, "lan-disconnect"), "STANDBY": (YELLOW, "pause"),
    "MANUALBOLUS": (CYAN, "fast-forward"), "FREEHANDSBOLUS": (CYAN, "chevron-double-right"),
    "NOTPRESENT": (GREY, "help"),
}

PUMP_ALARM_GLYPH = {
    "AbnormalFlow_06": "water-alert", "AffClip_06": "paperclip", "AirInLine_06": "chart-bubble",
    "DoorOpen_06": "door-open", "DripSensor_06": "eyedropper", "Empty_06": "water-off",
    "Flow_Rate_VTBI_06": "speedometer", "FreeFlow_06": "chevron-double-down",
    "Infusion_Completed_06": "check-circle", "LinkInterruption_06": "lan-disconnect",
    "Low_Battery_06": "battery-alert", "LowerOcclusion_06": "arrow-collapse-down",
    "Nearly_Empty_Infusion_06": "timer-sand-empty", "Nearly_Empty_Syringe_06": "timer-sand",
    "No_Flow_Rate_06": "speedometer-slow", "No_VTBI_06": "numeric-0-box",
    "Occlusion_06": "arrow-collapse-vertical", "PlungerDetection_06": "needle",
    "Pressure_Change_06": "gauge", "Shutdown_Notice": "power",
    "SliderDetection_06": "arrow-left-right", "Start_Reminder_06": "timer-play",
    "Syringe_Unknown_06": "help", "SyringeDetection_06": "needle", "SyringeEmpty_06": "needle-off",
    "UpperOcclusion_06": "arrow-collapse-up",
}


def picture_set():
    pics = dict(SEVERITY)
    # Alarm rows name the severity pictures without the _ON suffix and ask for
    # dimmed variants of rows that are taken or closed.
    for level in ("HIGH", "MEDIUM", "LOW", "TECH"):
        pics["ALARM_" + level] = SEVERITY["ALARM_" + level + "_ON"]
        pics["ALARM_" + level + "_FADED"] = faded(SEVERITY["ALARM_" + level + "_ON"])
    pics["SYS_FADED"] = faded(SEVERITY["SYS"])
    pics.update({
        "HELP": badge(ORANGE, [g("hand-back-right", WHITE, 28)]),
        "BLUE_CODE": badge(BLUE, [g("heart-pulse", WHITE, 30)]),
        "EMPTY": plain([]),
        "NONE": plain([]),
        "BED_OK": with_corner("bed", GREEN, "check-bold"),
        "BED_OK_1": plain([g("bed", GREEN, 40)]),
        "BED_WARNING": with_corner("bed", YELLOW, "alert"),
        "BED_ERROR": with_corner("bed", RED, "close-thick"),
        "BED_OFFLINE": with_corner("bed", GREY, "lan-disconnect"),
        "GATEWAY_OK": with_corner("router-network", GREEN, "check-bold"),
        "GATEWAY_WARNING": with_corner("router-network", YELLOW, "alert"),
        "GATEWAY_WATING": with_corner("router-network", CYAN, "timer-sand"),
        "GATEWAY_ERROR": with_corner("router-network", RED, "close-thick"),
        "ALARM_TIC": plain([g("check-bold", GREEN, 36)]),
        "ALARM_TIC_OFF": plain([g("check-all", GREY, 36)]),
        "ALARM_OFF": plain([g("bell-off", GREY, 34)]),
        "VISIBILITY_SHOW": plain([g("eye", WHITE, 40)]),
        "VISIBILITY_HIDE": plain([g("eye-off", WHITE, 40)]),
        # On a dark disc of its own: a bare white magnifier is lost on the
        # yellow and cyan tile headers.
        "DETAIL": badge(BLACK, [g("magnify-plus", WHITE, 32)], stroke=WHITE),
        "REFRESH": plain([g("refresh", WHITE, 40)]),
        "CHANGE_VIDEO": plain([g("video-switch", WHITE, 40)]),
        "REQUEST_TAKE_CHARGE": badge(GREEN, [g("account-check", WHITE, 30)], shape="square"),
        "REQUEST_HELP": badge(ORANGE, [g("account-alert", WHITE, 30)], shape="square"),
    })
    for state, (colour, glyph) in PUMP_STATE.items():
        if state not in ("STANDBY", "MANUALBOLUS", "FREEHANDSBOLUS", "NOTPRESENT"):
            pics["PUMP_" + state] = with_corner("iv-bag", colour, glyph)
    for state in ("START", "STOP", "STANDBY", "PURGE", "MANUALBOLUS", "FREEHANDSBOLUS",
                  "ERROR", "NOTPRESENT"):
        colour, glyph = PUMP_STATE[state]
        pic = with_corner("iv-bag", colour, glyph)
        pic["wifi"] = True
        pics["PUMP_" + state + "_WIFI"] = pic
    for name, glyph in PUMP_ALARM_GLYPH.items():
        pics[name] = badge(ORANGE, [g(glyph, BLACK, 30)], stroke=BLACK, shape="square")
    return pics


def glyph_paths(name):
    text = (GLYPHS / (name + ".svg")).read_text()
    paths = re.findall(r'<path[^>]*\sd="([^"]+)"', text)
    if not paths:
        sys.exit("no path in glyph " + name)
    return paths


def glyph_svg(name, colour, size, cx, cy, opacity=1.0):
    scale = size / 24.0
    tx, ty = cx - size / 2, cy - size / 2
    out = []
    for d in glyph_paths(name):
        out.append('<path transform="translate(%g %g) scale(%g)" fill="%s"%s d="%s"/>'
                   % (tx, ty, scale, colour, "" if opacity == 1 else ' fill-opacity="%g"' % opacity, d))
    return "".join(out)


def dim(colour):
    """The colour at 40 % brightness: a taken alarm keeps its hue but recedes."""
    r, gr, b = (int(colour[i:i + 2], 16) for i in (1, 3, 5))
    return "#%02X%02X%02X" % (r * 4 // 10, gr * 4 // 10, b * 4 // 10)


def render(pic):
    is_faded = pic.get("faded", False)
    body = []
    if pic["badge"]:
        fill = dim(pic["badge"]) if is_faded else pic["badge"]
        stroke = GREY if is_faded else pic["stroke"]
        if pic["shape"] == "square":
            body.append('<rect x="3" y="3" width="42" height="42" rx="7" fill="%s" stroke="%s" stroke-width="2.5"/>'
                        % (fill, stroke))
        else:
            body.append('<circle cx="24" cy="24" r="21.5" fill="%s" stroke="%s" stroke-width="2.5"/>'
                        % (fill, stroke))
    for name, colour, size, cx, cy in pic["glyphs"]:
        body.append(glyph_svg(name, "#BDBDBD" if is_faded else colour, size, cx, cy))
    if "corner" in pic:
        colour, glyph = pic["corner"]
        stroke = WHITE if colour in (RED, GREEN, GREY) else BLACK
        body.append('<circle cx="36" cy="36" r="11" fill="%s" stroke="%s" stroke-width="2"/>' % (colour, BLACK))
        body.append(glyph_svg(glyph, stroke, 16, 36, 36))
    if pic.get("wifi"):
        body.append('<circle cx="38" cy="9" r="8.5" fill="%s" stroke="%s" stroke-width="1.5"/>' % (BLUE, WHITE))
        body.append(glyph_svg("wifi", WHITE, 12, 38, 9))
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">'
            + "".join(body) + "</svg>\n")


def used_glyphs(pics):
    names = {"wifi"}
    for pic in pics.values():
        names.update(glyph[0] for glyph in pic["glyphs"])
        if "corner" in pic:
            names.add(pic["corner"][1])
    return sorted(names)


def vendor(package_dir, pics):
    package_dir = pathlib.Path(package_dir)
    GLYPHS.mkdir(exist_ok=True)
    for old in GLYPHS.glob("*.svg"):
        old.unlink()
    for name in used_glyphs(pics):
        shutil.copyfile(package_dir / "svg" / (name + ".svg"), GLYPHS / (name + ".svg"))
    shutil.copyfile(package_dir / "LICENSE", HERE / "LICENSE-mdi")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--from-package", metavar="DIR")
    args = parser.parse_args()
    pics = picture_set()
    if args.from_package:
        vendor(args.from_package, pics)
    OUT.mkdir(exist_ok=True)
    for old in OUT.glob("*.svg"):
        old.unlink()
    for name, pic in sorted(pics.items()):
        (OUT / (name + ".svg")).write_text(render(pic))
    lines = ['<!DOCTYPE RCC><RCC version="1.0">', '<qresource prefix="/pictures">']
    lines += ['  <file alias="%s.svg">generated/%s.svg</file>' % (n, n) for n in sorted(pics)]
    lines += ["</qresource>", "</RCC>", ""]
    (HERE / "pictures.qrc").write_text("\n".join(lines))
    print("%d pictures from %d glyphs" % (len(pics), len(used_glyphs(pics))))


if __name__ == "__main__":
    main()
