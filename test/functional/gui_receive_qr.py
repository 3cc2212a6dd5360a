#!/usr/bin/env python3
"""Quorvella-qt's QR code of a new receiving address, driven from the
keyboard: on the receive page New Address makes a labelled address, Show QR
Code opens its dialog, and Save As writes the PNG to the file typed into the
save dialog. zbarimg reads back exactly the URI the dialog shows (copied
from it through the clipboard), and the GUI node's RPC knows the URI's
address as the wallet's own, with its label."""

import os
import shutil
import subprocess

from framework import check, check_equal, wait_until
from gui import MAIN_WINDOW, GuiScenario
from gui_passphrase import focus
from gui_start_stop import close_and_wait

LABEL = "bakery"


def clipboard(display):
    """The clipboard's text, as another program on the display reads it."""
    return display.tool("python3", "-c", "import tkinter; root = tkinter.Tk(); root.withdraw(); "
                        "print(root.clipboard_get(), end='')")


def wait_closed(display, node, name):
    wait_until(lambda: not any(title == name for _, title in display.windows(node)), 30, "%r closed" % name)


def run(scenario):
    check(shutil.which("zbarimg") is not None, "zbarimg is missing (contrib/install-deps.sh --test)")
    display = scenario.display
    node = scenario.add_gui_node()
    node.start(["-server"], wait=False)
    node.wait_for_start(["-server"])
    wid = display.wait_for_window(node, MAIN_WINDOW)

    # Receive coins (Alt+3), New Address (Alt+N): the editor asks for a label.
    display.key(wid, "alt+3")
    display.key(wid, "alt+n")
    editor = display.wait_for_window(node, "New receiving address", timeout=30)
    display.tool("xdotool", "type", "--delay", "20", LABEL)
    display.key(editor, "Return")
    wait_closed(display, node, "New receiving address")

    # Show QR Code (Alt+Q) of the new row, which the page selected.
    before = {w for w, _ in display.windows(node)}
    display.key(wid, "alt+q")
    dialog, title = display.wait_for_new_window(node, before)
    # Once the dialog holds the keyboard (a slow build activates it late),
    # its URI field has the focus: select it all and copy it.
    focus(display, dialog)
    display.key(dialog, "ctrl+a", "ctrl+c")
    shown = clipboard(display)
    check(shown.endswith("?label=" + LABEL), "the dialog shows a URI with the label: %r" % shown)

    saved = scenario.path("address.png")
    display.key(dialog, "alt+s")
    chooser = display.wait_for_window(node, "Save QR Code", timeout=30)
    display.tool("xdotool", "type", "--delay", "20", saved)
    display.key(chooser, "Return")
    wait_until(lambda: os.path.exists(saved) and os.path.getsize(saved) > 0, 30, "the saved PNG")
    read = subprocess.run(["zbarimg", "--raw", "-q", saved], capture_output=True, text=True, timeout=60)
    check_equal(read.returncode, 0, "zbarimg finds a code in the PNG")
    check_equal(read.stdout.rstrip("\n"), shown, "the code's text")

    # The dialog is titled with its address.
    address = shown.split(":", 1)[1].split("?", 1)[0]
    check_equal(title, address, "the dialog's title")
    known = node.rpc("validateaddress", address)
    check(known["isvalid"] and known["ismine"], "the address is the wallet's own: %r" % known)
    check_equal(known.get("account"), LABEL, "the address's label")

    display.key(dialog, "Escape")
    wait_closed(display, node, address)
    check_equal(close_and_wait(scenario, node, wid), 0, "exit code after closing the window")


if __name__ == "__main__":
    GuiScenario.main(run)
