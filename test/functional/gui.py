"""The GUI scenarios' display: a private virtual X server with a window
manager, the GUI program's nodes on it, and what a person would do and see.

    from gui import GuiScenario

    def run(scenario, display):
        node = scenario.add_gui_node(display)     # Quorvella-qt on the display
        node.start(["-server"])
        wid = display.wait_for_window(node, "Quorvella - Wallet")
        display.key(wid, "alt+F4")                # openbox closes the window
        ...

    if __name__ == "__main__":
        GuiScenario.main(run)

Each display is an Xvfb that picks its own free display number (-displayfd),
with openbox, so that windows are activated and take keyboard focus. The GUI
processes get a private HOME, XDG_CONFIG_HOME (the settings store) and
XDG_RUNTIME_DIR, so no run sees another's settings. Windows are found with
xdotool, photographed with ImageMagick's import and read back with tesseract;
a system tray (trayer) is started on request; the packages are in
contrib/install-deps.sh --test.
"""

import os
import shutil
import socket
import subprocess
import threading
import time

from framework import NODE_ENV, Scenario, TestFailure, TestNode, check, free_port, wait_until

PROGRAM = "Quorvella-qt"
# Seconds a GUI node of a sanitizer build may take to start. Its malloc
# unwinds every stack fully (see Display), which makes the start-up's
# allocations many times slower: importing the fixture chain took 132 s
# there against 15 s with the sanitizers' default unwinding, on a loaded
# machine.
SANITIZED_START_TIMEOUT = 600
# The main window on the test network, once the node runs.
MAIN_WINDOW = "Quorvella - Wallet [testnet]"


class SlowRelay:
    """A relay on 127.0.0.1 to a node's peer port that passes at most rate
    bytes a second towards the side that connects to it. A sync through it
    takes seconds whatever the build's speed (the fixture chain is about
    600 kB), so that the status bar's progress can be seen while it lasts.

        relay = SlowRelay(peer.port)
        node = scenario.add_node(connect=["127.0.0.1:%d" % relay.port])
        ...
        relay.close()
    """

    def __init__(self, target_port, rate=150_000):
        self.target_port = target_port
        self.rate = rate
        self.port = free_port()
        self.listener = socket.create_server(("127.0.0.1", self.port))
        threading.Thread(target=self._accept, daemon=True).start()

    def close(self):
        self.listener.close()

    def _accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            try:
                upstream = socket.create_connection(("127.0.0.1", self.target_port), timeout=10)
                upstream.settimeout(None)
            except OSError:
                client.close()  # the peer is not up yet: the node tries again
                continue
            threading.Thread(target=self._pipe, args=(client, upstream, None), daemon=True).start()
            threading.Thread(target=self._pipe, args=(upstream, client, self.rate), daemon=True).start()

    @staticmethod
    def _pipe(source, sink, rate):
        try:
            while True:
                data = source.recv(4096)
                if not data:
                    break
                sink.sendall(data)
                if rate:
                    time.sleep(len(data) / rate)
        except OSError:
            pass
        finally:
            for end in (source, sink):
                try:
                    end.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass


class Display:
    """Xvfb with openbox; stopped by stop()."""

    def __init__(self, work_dir):
        self.home = os.path.join(work_dir, "gui-home")
        runtime = os.path.join(self.home, "runtime")
        os.makedirs(runtime, exist_ok=True)
        os.chmod(runtime, 0o700)
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                                      "-nolisten", "tcp"], pass_fds=[write_end], stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise TestFailure("Xvfb did not start")
                number += chunk
        self.name = ":" + number.decode().strip()
        self.env = dict(NODE_ENV)
        self.env.update({"DISPLAY": self.name, "HOME": self.home, "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
                         "XDG_DATA_HOME": os.path.join(self.home, "data"), "XDG_RUNTIME_DIR": runtime,
                         "QT_QPA_PLATFORM": "xcb", "LC_ALL": "C.UTF-8"})
        self.env.pop("QT_QPA_PLATFORM_PLUGIN_PATH", None)
        # In a sanitizer build, leak stacks unwound through the toolkit's
        # libraries (no frame pointers) reach the library that allocated.
        self.env["ASAN_OPTIONS"] = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"),
                                                          "fast_unwind_on_malloc=0"]))
        self.openbox = None
        self.tray = None
        try:
            self.start_window_manager()
        except Exception:
            self.stop()
            raise

    def start_window_manager(self):
        self.openbox = subprocess.Popen(["openbox"], env=self.tool_env(), stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        # A window manager announces itself on the root window.
        wait_until(lambda: "window id" in (self.tool("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check_rc=False)
                                           or ""), 20, "openbox on " + self.name)

    def start_tray(self):
        """A system tray (trayer) at the top right of the screen, so that
        the tray icon shows and notices become its balloons. Start it
        before the GUI program: the program looks for a tray once."""
        self.tray = subprocess.Popen(["trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
                                      "--height", "24", "--SetDockType", "true", "--expand", "true"],
                                     env=self.tool_env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # The tray manager owns the selection of screen 0's tray.
        wait_until(lambda: self.tool("xdotool", "search", "--class", "trayer", check_rc=False), 20,
                   "the system tray on " + self.name)

    def tray_icon(self, timeout=60):
        """The middle of the tray's first icon, in screen coordinates,
        once the tray holds one."""
        found = []

        def there():
            out = self.tool("xdotool", "search", "--class", "trayer", check_rc=False) or ""
            for wid in out.split():
                geometry = self.tool("xdotool", "getwindowgeometry", wid, check_rc=False) or ""
                position = [line for line in geometry.splitlines() if "Position:" in line]
                size = [line for line in geometry.splitlines() if "Geometry:" in line]
                if not position or not size:
                    continue
                x, y = position[0].split(":")[1].split("(")[0].strip().split(",")
                width, height = size[0].split(":")[1].strip().split("x")
                # An empty tray is a few pixels wide; one icon makes it grow.
                if int(width) >= 16 and int(height) >= 16:
                    found[:] = [int(x) + 12, int(y) + int(height) // 2]
                    return True
            return False
        wait_until(there, timeout, "an icon in the system tray")
        return found

    def tool_env(self):
        """The tools' environment: the display without the nodes' preloads."""
        env = dict(self.env)
        env.pop("LD_PRELOAD", None)
        # Tesseract's worker threads spin while they wait for each other:
        # on a loaded machine one reading took over two minutes with them,
        # a few seconds with one thread.
        env["OMP_THREAD_LIMIT"] = "1"
        return env

    def tool(self, *args, check_rc=True, timeout=30):
        """Runs a tool on the display; its standard output, or None when it
        failed and check_rc is off."""
        result = subprocess.run(list(args), env=self.tool_env(), capture_output=True, text=True, timeout=timeout)
        if result.returncode != 0:
            if check_rc:
                raise TestFailure("%s failed: %s" % (" ".join(args), result.stderr.strip()))
            return None
        return result.stdout

    def windows(self, node, visible_only=True):
        """The windows of the node's process, as a list of (id, name)."""
        args = ["xdotool", "search"] + (["--onlyvisible"] if visible_only else []) + ["--pid", str(node.process.pid)]
        out = self.tool(*args, check_rc=False) or ""
        found = []
        for wid in out.split():
            name = self.tool("xdotool", "getwindowname", wid, check_rc=False)
            if name is not None:
                found.append((wid, name.rstrip("\n")))
        return found

    def wait_for_window(self, node, name, timeout=120, visible_only=True):
        """The id of the node's window of that name, once there."""
        found = []

        def there():
            if node.process.poll() is not None:
                raise TestFailure("%s ended with exit code %d while waiting for its window %r"
                                  % (node.name, node.process.returncode, name))
            found[:] = [wid for wid, title in self.windows(node, visible_only) if title == name]
            return bool(found)
        wait_until(there, timeout, "the window %r of %s" % (name, node.name))
        return found[0]

    def wait_for_new_window(self, node, before, timeout=30):
        """(id, name) of the first window of the node whose id is not among
        before, once there: for windows named after what they show."""
        found = []

        def there():
            found[:] = [(wid, name) for wid, name in self.windows(node) if wid not in before]
            return bool(found)
        wait_until(there, timeout, "a new window of %s" % node.name)
        return found[0]

    def is_mapped(self, wid):
        """Whether the window is shown; a window that is gone is not."""
        info = self.tool("xwininfo", "-id", wid, check_rc=False)
        return info is not None and "Map State: IsViewable" in info

    def key(self, wid, *keys):
        """Activates the window and types the keys (xdotool names)."""
        self.tool("xdotool", "windowactivate", "--sync", wid, check_rc=False)
        self.tool("xdotool", "key", "--clearmodifiers", *keys)

    def click_at(self, wid, fraction_x, fraction_y):
        """A left click at that fraction of the window's width and height."""
        geometry = self.tool("xdotool", "getwindowgeometry", "--shell", wid)
        size = dict(line.split("=", 1) for line in geometry.split())
        self.tool("xdotool", "mousemove", "--window", wid, str(int(int(size["WIDTH"]) * fraction_x)),
                  str(int(int(size["HEIGHT"]) * fraction_y)), "click", "1")

    def screenshot(self, path, wid=None):
        """A PNG of the window, or of the whole screen."""
        self.tool("import", "-window", wid if wid else "root", path)
        return path

    def read_text(self, path):
        """What tesseract reads on the image."""
        return self.tool("tesseract", path, "-", timeout=120)

    def read_window_until(self, path, wid, wanted, timeout=30):
        """What tesseract reads on the window once the text holds every one
        of the wanted pieces (a slow build paints a new window late); the
        last reading when the time runs out."""
        deadline = time.monotonic() + timeout
        while True:
            text = self.read_text(self.screenshot(path, wid))
            if all(piece in text for piece in wanted) or time.monotonic() > deadline:
                return text
            time.sleep(0.5)

    def stop(self):
        for process in (self.tray, self.openbox, self.xvfb):
            if process is not None and process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


class GuiScenario(Scenario):
    """A scenario whose nodes may be GUI processes on a display of its own."""

    def __init__(self, build_dir, name):
        super().__init__(build_dir, name)
        self.gui_program = os.path.join(self.build_dir, PROGRAM)
        self.sanitized = self.is_sanitizer_build()
        check(os.path.exists(self.gui_program), "the GUI program is not built: " + self.gui_program)
        for tool in ("Xvfb", "openbox", "xdotool", "import", "tesseract", "xwininfo", "xprop", "trayer"):
            check(shutil.which(tool) is not None, "%s is missing (contrib/install-deps.sh --test)" % tool)
        self.display = Display(self.work_dir)

    def add_gui_node(self, fixture=False, extra_args=()):
        """A Quorvella-qt node on the display; with fixture, holding the
        fixture chain (imported at its first start) and the fixture wallet."""
        if fixture:
            node = self.add_fixture_node(extra_args, start=False)
        else:
            node = self.add_node(extra_args)
        self.make_gui(node)
        return node

    def make_gui(self, node):
        node.program = self.gui_program
        node.env = self.display.env
        if self.sanitized:
            node.start_timeout = SANITIZED_START_TIMEOUT
        return node

    def is_sanitizer_build(self):
        try:
            with open(os.path.join(self.build_dir, "CMakeCache.txt")) as cache:
                return any(line.strip() == "QUORVELLA_SANITIZE:BOOL=ON" for line in cache)
        except OSError:
            return False

    def finish(self, failed):
        try:
            return super().finish(failed)
        finally:
            self.display.stop()

    @staticmethod
    def main(run):
        Scenario.main(run, scenario_class=GuiScenario)

