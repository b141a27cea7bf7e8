#!/usr/bin/python3
"""Starts Ostrel on an X server and walks its main window and the session editor the way a
screen reader does, through AT-SPI; fails on a control that has no name.

    atspi_walk.py PATH-TO-OSTREL

Run inside a session bus of its own and an X server (dbus-run-session, xvfb-run): the
accessibility bus and its registry are started on request by that session bus.
"""

import os
import subprocess
import sys
import tempfile
import time

import pyatspi

# What a user operates or reads a value from: each must say what it is.
CONTROLS = {
    pyatspi.ROLE_PUSH_BUTTON,
    pyatspi.ROLE_TOGGLE_BUTTON,
    pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_COMBO_BOX,
    pyatspi.ROLE_TEXT,
    pyatspi.ROLE_ENTRY,
    pyatspi.ROLE_PASSWORD_TEXT,
    pyatspi.ROLE_SPIN_BUTTON,
    pyatspi.ROLE_SLIDER,
    pyatspi.ROLE_TREE,
    pyatspi.ROLE_TREE_TABLE,
    pyatspi.ROLE_TABLE,
    pyatspi.ROLE_LIST,
    pyatspi.ROLE_PAGE_TAB,
    pyatspi.ROLE_MENU,
    pyatspi.ROLE_MENU_ITEM,
    pyatspi.ROLE_CHECK_MENU_ITEM,
    pyatspi.ROLE_PROGRESS_BAR,
}

# Generous: a loaded machine may take long to start the program and the buses.
DEADLINE_SECONDS = 180
EDITOR_TITLE = "Ostrel - Session Editor"


def find_application():
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        application = desktop.getChildAtIndex(index)
        if application is not None and application.name == "Ostrel":
            return application
    return None


def windows_of(application):
    """The main window and the session editor, once both are on screen."""
    main_window = editor = None
    for index in range(application.childCount):
        window = application.getChildAtIndex(index)
        if window is None:
            continue
        if window.name == EDITOR_TITLE:
            editor = window
        elif window.name.startswith("Ostrel - ["):
            main_window = window
    return main_window, editor


def path_of(accessible):
    parts = []
    while accessible is not None and accessible.getRole() != pyatspi.ROLE_APPLICATION:
        parts.append("%s '%s'" % (accessible.getRoleName(), accessible.name))
        accessible = accessible.parent
    return " < ".join(parts)


def unnamed_controls(window):
    """Every visible control below window without a name, and how many controls there are."""
    unnamed = []
    count = 0
    stack = [window]
    while stack:
        accessible = stack.pop()
        if not accessible.getState().contains(pyatspi.STATE_VISIBLE):
            continue
        if accessible.getRole() in CONTROLS:
            count += 1
            if not accessible.name.strip():
                unnamed.append(path_of(accessible))
        # The rows of trees and tables are their contents, not controls.
        if accessible.getRole() in (pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE,
                                    pyatspi.ROLE_TABLE, pyatspi.ROLE_LIST):
            continue
        for index in range(accessible.childCount):
            child = accessible.getChildAtIndex(index)
            if child is not None:
                stack.append(child)
    return unnamed, count


def main():
    if len(sys.argv) != 2:
        print("usage: atspi_walk.py PATH-TO-OSTREL", file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory() as home:
        config = os.path.join(home, "config")
        os.makedirs(os.path.join(config, "Corvane"))
        # No tip of the day: the start goes from the splash to the main window and the
        # session editor.
        with open(os.path.join(config, "Corvane", "Ostrel.ini"), "w") as settings:
            settings.write("[Tip]\nStartUp=1\n")
        environment = dict(os.environ)
        environment.update({
            "HOME": home,
            "XDG_CONFIG_HOME": config,
            "XDG_STATE_HOME": os.path.join(home, "state"),
            # The titles below are the English ones.
            "LANGUAGE": "C",
            "LC_ALL": "C.UTF-8",
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
        })
        ostrel = subprocess.Popen([sys.argv[1]], env=environment)
        try:
            return walk(ostrel)
        finally:
            ostrel.kill()
            ostrel.wait()


def walk(ostrel):
    deadline = time.monotonic() + DEADLINE_SECONDS
    main_window = editor = None
    while time.monotonic() < deadline:
        if ostrel.poll() is not None:
            print("FAIL: Ostrel ended (status %d) before its windows showed" % ostrel.returncode)
            return 1
        application = find_application()
        if application is not None:
            main_window, editor = windows_of(application)
            if main_window is not None and editor is not None:
                break
        time.sleep(0.2)
    else:
        print("FAIL: within %d s the accessibility bus never showed Ostrel's main window "
              "and session editor (main window: %s, editor: %s)"
              % (DEADLINE_SECONDS, main_window is not None, editor is not None))
        return 1

    failed = False
    for title, window in (("main window", main_window), ("session editor", editor)):
        unnamed, count = unnamed_controls(window)
        print("%s: %d controls, %d without a name" % (title, count, len(unnamed)))
        if count == 0:
            print("FAIL: the %s shows no controls at all" % title)
            failed = True
        for path in unnamed:
            print("FAIL: no name: %s" % path)
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
