#!/usr/bin/python3
"""vistral-demo seen by a screen reader's library (pyatspi) on a private AT-SPI bus.

Run as `a11y_atspi_e2e.py <vistral-demo>`: starts its own session bus (dbus-run-session) with a
private runtime folder, the AT-SPI bus launcher and the demo under SDL's dummy video driver, then
reads the demo's tree, clicks "Sumar" through the click action and follows the focus that Tab
moves. Every process is bounded in time and stopped here. Exits 77 (skipped) when the tools or the
bus are missing, with the reason on standard error.
"""
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time

SKIP = 77
LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


def skip(reason):
    print(f"SKIP: {reason}", file=sys.stderr)
    sys.exit(SKIP)


def outer(demo):
    if not shutil.which("dbus-run-session"):
        skip("dbus-run-session is not installed")
    if not os.access(LAUNCHER, os.X_OK):
        skip(f"{LAUNCHER} is not installed")
    check = subprocess.run([sys.executable, "-c", "import pyatspi"], capture_output=True)
    if check.returncode != 0:
        skip("python3-pyatspi is not installed")
    with tempfile.TemporaryDirectory(prefix="vistral-a11y-") as runtime_dir:
        # The a11y bus puts its socket under the runtime folder; a private one keeps parallel
        # runs and the machine's own session apart.
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime_dir, HOME=runtime_dir)
        for var in ("AT_SPI_BUS_ADDRESS", "NO_AT_BRIDGE", "DISPLAY", "WAYLAND_DISPLAY"):
            env.pop(var, None)
        try:
            r = subprocess.run(
                ["dbus-run-session", "--", sys.executable, __file__, "--inside", demo],
                env=env, timeout=40)
        except subprocess.TimeoutExpired:
            print("FAIL: the test did not end within 40 s", file=sys.stderr)
            sys.exit(1)
        sys.exit(r.returncode)


class Demo:
    """The demo with its standard output read line by line on a thread."""

    def __init__(self, path):
        env = dict(os.environ, SDL_VIDEODRIVER="dummy")
        self.p = subprocess.Popen([path, "--entrada"], env=env, stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=sys.stderr, text=True)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.p.stdout:
            self.lines.put(line.strip())

    def send(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()

    def wait_line(self, want, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            try:
                if self.lines.get(timeout=0.05) == want:
                    return True
            except queue.Empty:
                pass
        return False

    def stop(self):
        self.p.kill()
        self.p.wait(timeout=5)


def wait_for(what, seconds, pump=None):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        got = what()
        if got:
            return got
        if pump:
            pump()
        time.sleep(0.02)
    return None


def inside(demo_path):
    failures = []

    def check(ok, what):
        if not ok:
            failures.append(what)
            print(f"FAIL: {what}", file=sys.stderr)

    launcher = subprocess.Popen([LAUNCHER], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    demo = None
    try:
        def bus_up():
            r = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                                "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                               capture_output=True, timeout=5)
            return r.returncode == 0

        if not wait_for(bus_up, 5):
            skip("the AT-SPI bus launcher did not answer within 5 s")

        demo = Demo(demo_path)
        import pyatspi
        from gi.repository import GLib

        ctx = GLib.MainContext.default()

        def pump():
            while ctx.iteration(False):
                pass

        def find_app():
            for app in pyatspi.Registry.getDesktop(0):
                if app is not None and app.name == "vistral-demo":
                    return app
            return None

        app = wait_for(find_app, 10)
        if app is None:
            print("FAIL: no application named vistral-demo on the bus", file=sys.stderr)
            sys.exit(1)

        def descendants(node):
            for child in node:
                if child is None:
                    continue
                yield child
                yield from descendants(child)

        def find(node, pred):
            return next((n for n in descendants(node) if pred(n)), None)

        # The first tree comes after the demo's first frame.
        wait_for(lambda: app.childCount > 0, 5, pump)
        if app.childCount != 1:
            print(f"FAIL: the application has one window ({app.childCount})", file=sys.stderr)
            sys.exit(1)
        frame = app[0]
        check(frame.getRole() == pyatspi.ROLE_FRAME, f"the window is a frame ({frame.getRoleName()})")
        check(frame.name == "vistral-demo", f"the window is titled vistral-demo ({frame.name!r})")
        fx, fy, fw, fh = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        check(fw > 0 and fh > 0, f"the window has a size ({fw}x{fh})")

        buttons = {}
        for name in ("Abrir", "Sumar"):
            b = wait_for(lambda: find(frame, lambda n: n.name == name), 5)
            check(b is not None, f"a node named {name}")
            if b is None:
                continue
            buttons[name] = b
            check(b.getRole() == pyatspi.ROLE_PUSH_BUTTON, f"{name} is a push button ({b.getRoleName()})")
            x, y, w, h = b.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            check(w > 0 and h > 0 and fx <= x and fy <= y and x + w <= fx + fw and y + h <= fy + fh,
                  f"{name}'s extents {(x, y, w, h)} lie inside the window's {(fx, fy, fw, fh)}")

        counter = find(frame, lambda n: (n.name or "").startswith("Contador: "))
        check(counter is not None, "the counter's text is read")

        if "Sumar" in buttons and counter is not None:
            before = counter.name
            action = buttons["Sumar"].queryAction()
            names = [action.getName(i) for i in range(action.nActions)]
            check("click" in names, f"Sumar offers click ({names})")
            if "click" in names:
                # The runtime ignores a request that arrives while the tree the client saw is
                # stale (between the demo's tick and its next frame); a user would press again.
                printed = False
                for _ in range(5):
                    action.doAction(names.index("click"))
                    printed = demo.wait_line("sumar", 1)
                    if printed:
                        break
                check(printed, "the click action reaches the demo: it prints sumar")
                changed = wait_for(lambda: counter.name != before, 5, pump)
                check(changed, f"the counter's name changes after the click ({before!r})")

        focused = queue.Queue()

        def on_focus(event):
            # The window holds the focus while no node does.
            if event.detail1 == 1 and event.source.getRole() != pyatspi.ROLE_FRAME:
                focused.put(event.source.name)

        pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")

        def next_focus():
            end = time.monotonic() + 5
            while time.monotonic() < end:
                pump()
                try:
                    return focused.get(timeout=0.02)
                except queue.Empty:
                    pass
            return None

        demo.send("tab")
        first = next_focus()
        check(first == "Abrir", f"Tab focuses Abrir, reported as a focus event ({first!r})")
        demo.send("tab")
        second = next_focus()
        check(second == "Sumar", f"a second Tab focuses Sumar ({second!r})")
        pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")
    finally:
        if demo is not None:
            demo.stop()
        launcher.kill()
        launcher.wait(timeout=5)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--inside":
        inside(sys.argv[2])
    elif len(sys.argv) == 2:
        outer(sys.argv[1])
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
