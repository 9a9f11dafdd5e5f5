#!/usr/bin/env python3
"""Keeps src/app/ in its area folders and the control accessors under their names.

The workbench's actions live in one folder per area, src/app/<area>/, with the Qt side of the area
in src/app/<area>/qt/; workbench-wide pieces (the workbench record, the loop state, the long step)
sit in src/app/common/, which every area may use. Which area may include which other one is
checked by cmake/check_folder_order.cmake.

Run from anywhere: python3 scripts/app_areas.py
  1. moves every file still lying at src/app/<name> or src/app/qt/<name> into its area folder by
     the tables below (a file of an unknown stem is reported and left where it is);
  2. rewrites each mention of a moved file ("app/<name>", "app/qt/<name>", in includes and in
     comments) under src/, tests/, bench/ and fuzz/ to its area path;
  3. renames the control accessors to their present names and drops the fallback argument the
     readers no longer take.
Running it again on a converted tree changes nothing. Exit status 1 when a file has no area.
"""
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
APP = os.path.join(ROOT, "src", "app")
TREES = ("src", "tests", "bench", "fuzz")
EXTS = (".h", ".cpp", ".hpp", ".inc", ".txt", ".cmake")

# File stem -> area. The .h and .cpp of a stem (and its qt/ files) go together.
AREAS = {
    # Workbench-wide: the record and its parts, the loop's state and the steps it calls, the
    # control table's assembly, the long step, the function trace, the multisession state.
    "common": """workbench base_state process_containers shell_state shell_mirrors mirrors
        loop_state pipeline_hooks control_areas page_names long_step trace multisession""",
    # Choosing and loading a file: header pass, decode steps, time base, the loop that serves a
    # loaded split, the split and store boxes.
    "load": """load_pipeline main_loop file_selection header_pass file_decode_step
        logger_decode_step decode_job keller_range decode_controls input_controls store_controls
        split_controls time_base progress resync view_after_load sphere_mesh""",
    # The view: hand input, wheel, keys, panels, settings menus, selector, frames, the in-view
    # traces' window, the visualisation rebuild, colour maps and the 2D colour scheme.
    "view": """view_input view_drag view_keys view_wheel view_animation menu_wheel panel_actions
        panel_wheel settings_menu_actions frame_menu_actions vis_selector vis_rebuild vis_controls
        frame_request render_state_builder trace_window_actions colour_map_actions
        colour_map_controls colour_scheme_actions colour_scheme_dialog""",
    # Derived channels as the window runs them, their boxes and the differential channels.
    "channels": """channel_controls channel_handlers channel_settings derived_channels
        differential_actions differential_controls channel_axes""",
    # Bookmarks and marked events on the workbench, and their bands.
    "annotate": """bookmark_actions bookmark_controls bookmark_indicator bookmark_io
        marked_events_actions marked_events_bookmarks marked_events_colours marked_events_controls
        band_heights""",
    # GPS, dead reckoning and tracks.
    "tracks": """gps_actions gps_controls gps_display_actions gps_environ_actions
        gps_track_controls dr_panel_actions dr_scene_labels track_actions track_menu_actions
        turning_point_actions gps_fix_table_window gps_track_view""",
    # Magnetometer calibration, rotation correction and the time/date/offsets file.
    "calibration": """mag_calibration_actions mag_calibration_controls rotation_actions
        rotation_controls tdo_actions""",
    # Saving and exporting: the save, batch runs, by days, event ranges, multisession tables,
    # bookmark exports.
    "export": """save save_choice_controls raw_export batch_export event_range_export
        export_by_days export_control export_control_controls export_controls multisession_tables
        bookmark_export bookmark_multisession""",
    # Instruments beside the logger: wave files and their triggers, sonification, live serial
    # capture and the links to running copies and TCP peers.
    "instruments": """audio_actions audio_controls sonify_actions instruments_state serial_actions
        serial_controls serial_port_window link_actions link_controls link_messages""",
    # The behaviour builder: its page's controls and actions, the whole-file search, rule-set files.
    "rules": """rules_actions rules_controls rules_search rules_files""",
    # The program's frame: window chrome, start-up and reset, the controls of areas not built
    # yet, help, splash, the loop's timer driver, the wiring of every area's pipeline steps.
    "shell": """shell shell_controls layout_controls startup reset resolution_template help_window
        pictures splash_window splash_state loop_driver settings_file_actions""",
}

# Single files whose area differs from their stem's: the pipeline steps are declared for all
# (common) and wired to every area's functions in the shell.
FILE_AREAS = {
    "pipeline_hooks.cpp": "shell",
}

# Control accessors: old name -> (new name, argument count kept; None keeps every argument).
ACCESSORS = {
    "set_text_if": ("set_control_text", None),
    "set_enabled_if": ("set_control_enabled", None),
    "set_visible_if": ("set_control_visible", None),
    "set_checked_if": ("set_control_checked", None),
    "set_value_if": ("set_control_value", None),
    "control_text_or": ("control_text", 2),
    "control_checked_or": ("control_checked", 2),
}
# The accessors' own declarations are written by hand.
ACCESSOR_SKIP = {os.path.join("src", "controls", "control_access.h")}

STEM_AREA = {stem: area for area, stems in AREAS.items() for stem in stems.split()}


def area_of(name):
    if name in FILE_AREAS:
        return FILE_AREAS[name]
    return STEM_AREA.get(os.path.splitext(name)[0])


def in_git():
    try:
        subprocess.run(["git", "-C", ROOT, "rev-parse", "--is-inside-work-tree"], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return True
    except (OSError, subprocess.CalledProcessError):
        return False


def move(src, dst, git):
    os.makedirs(os.path.dirname(dst), exist_ok=True)
    if os.path.exists(dst):
        sys.exit(f"both {os.path.relpath(src, ROOT)} and {os.path.relpath(dst, ROOT)} exist: merge them by hand")
    if git:
        r = subprocess.run(["git", "-C", ROOT, "mv", src, dst], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        if r.returncode == 0:
            return
    os.rename(src, dst)


def move_files():
    """Moves the loose files of src/app/ and src/app/qt/; returns the names left without area."""
    git = in_git()
    unplaced = []
    for sub in ("", "qt"):
        folder = os.path.join(APP, sub)
        if not os.path.isdir(folder):
            continue
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            if not os.path.isfile(path):
                continue
            area = area_of(name)
            if area is None:
                unplaced.append(os.path.relpath(path, ROOT))
                continue
            move(path, os.path.join(APP, area, sub, name), git)
            print(f"moved src/app/{sub + '/' if sub else ''}{name} -> src/app/{area}/{sub + '/' if sub else ''}{name}")
        if sub and os.path.isdir(folder) and not os.listdir(folder):
            os.rmdir(folder)
    return unplaced


def area_paths():
    """Old path under app/ -> new path under app/, for every file now in an area folder."""
    paths = {}
    for area in AREAS:
        for sub in ("", "qt"):
            folder = os.path.join(APP, area, sub)
            if not os.path.isdir(folder):
                continue
            for name in os.listdir(folder):
                if os.path.isfile(os.path.join(folder, name)):
                    old = f"{sub}/{name}" if sub else name
                    paths[old] = f"{area}/{old}"
                    stem, _ = os.path.splitext(old)
                    paths.setdefault(stem + ".*", f"{area}/{stem}.*")
    return paths


MENTION = re.compile(r"(?<![A-Za-z0-9_./-])((?:src/)?app/)((?:qt/)?[A-Za-z0-9_]+\.(?:h|cpp|\*))")


def rewrite_paths(text, paths):
    def repl(m):
        new = paths.get(m.group(2))
        return m.group(1) + new if new else m.group(0)
    return MENTION.sub(repl, text)


def call_args(text, open_at):
    """Top-level argument spans of the call whose '(' is at open_at, and the index after ')'."""
    depth, i, start, spans = 0, open_at, open_at + 1, []
    while i < len(text):
        c = text[i]
        if c in "\"'":
            q = c
            i += 1
            while i < len(text) and text[i] != q:
                i += 2 if text[i] == "\\" else 1
        elif c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                spans.append((start, i))
                return spans, i + 1
        elif c == "," and depth == 1:
            spans.append((start, i))
            start = i + 1
        i += 1
    return None, None


def rename_accessors(text):
    for old, (new, keep) in ACCESSORS.items():
        word = re.compile(r"\b" + old + r"\b")
        out, at = [], 0
        for m in word.finditer(text):
            if m.start() < at:
                continue
            out.append(text[at:m.start()])
            out.append(new)
            at = m.end()
            j = at
            while j < len(text) and text[j] in " \t":
                j += 1
            if keep is None or j >= len(text) or text[j] != "(":
                continue
            spans, end = call_args(text, j)
            if spans is None or len(spans) <= keep:
                continue
            out.append(text[at:spans[keep - 1][1]] + ")")
            at = end
        out.append(text[at:])
        text = "".join(out)
    return text


def source_files():
    for tree in TREES:
        for base, _, names in os.walk(os.path.join(ROOT, tree)):
            for name in names:
                if name.endswith(EXTS):
                    yield os.path.join(base, name)


def main():
    unplaced = move_files()
    paths = area_paths()
    for path in source_files():
        rel = os.path.relpath(path, ROOT)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        new = rewrite_paths(text, paths)
        if rel not in ACCESSOR_SKIP:
            new = rename_accessors(new)
        if new != text:
            with open(path, "w", encoding="utf-8") as f:
                f.write(new)
            print(f"rewrote {rel}")
    if unplaced:
        print("no area for these files; add their stems to AREAS in scripts/app_areas.py:", file=sys.stderr)
        for p in unplaced:
            print("  " + p, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
