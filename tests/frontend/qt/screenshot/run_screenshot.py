#!/usr/bin/python3
"""Starts korvhost on a free loopback port, writes an initialisation file pointing at it, and
runs the screenshot program under xvfb-run with a window manager (openbox) started in the same
X server. Exit 77 (skipped) when xvfb-run or openbox is missing.

run_screenshot.py <korvhost> <korvane_screenshot> <Korvane.ini> <data folder> <out folder> [<camera plug-in>]
The camera plug-in, when given, is laid into the server's plug-in folder.
"""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_listening(port, process, limit=30.0):
    end = time.monotonic() + limit
    while time.monotonic() < end and process.poll() is None:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=0.5):
                return True
        except OSError:
            time.sleep(0.1)
    return False


def main():
    korvhost, program, ini, data, out = sys.argv[1:6]
    plugin = sys.argv[6] if len(sys.argv) > 6 else None
    for tool in ("xvfb-run", "openbox"):
        if shutil.which(tool) is None:
            print(tool + " is missing")
            return 77
    os.makedirs(out, exist_ok=True)
    port = free_port()
    with tempfile.TemporaryDirectory() as work:
        if plugin:
            os.makedirs(os.path.join(work, "plugins"))
            shutil.copy(plugin, os.path.join(work, "plugins", os.path.basename(plugin)))
        env = dict(os.environ, KORVHOST_SYSDIR=data)
        server = subprocess.Popen([korvhost, str(port), "NativeByteOrder", "100", "0", "EchoOff",
                                   "noautostartscript", "nodebug"], cwd=work, env=env,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        try:
            if not wait_listening(port, server):
                print("korvhost did not start")
                return 1
            lines = []
            with open(ini) as source:
                for line in source.read().splitlines():
                    if line.startswith("hostname="):
                        line = "hostname=127.0.0.1"
                    elif line.startswith("portnumber="):
                        line = "portnumber=%d" % port
                    elif line.startswith("startup="):
                        line = "startup=no"
                    lines.append(line)
            with open(os.path.join(work, "Korvane.ini"), "w") as target:
                target.write("\n".join(lines) + "\n")
            # The X platform's D-Bus library keeps a buffer to the end; the sanitizer build
            # must not count it as ours.
            suppressions = os.path.join(work, "lsan.supp")
            with open(suppressions, "w") as supp:
                supp.write("leak:libdbus-1.so\n")
            lsan = os.environ.get("LSAN_OPTIONS", "")
            lsan = (lsan + ":" if lsan else "") + "suppressions=" + suppressions
            env = dict(env, QT_QPA_PLATFORM="xcb", LSAN_OPTIONS=lsan)
            # The window manager starts first and runs until the program has ended.
            session = ('openbox >"$WORK/openbox.log" 2>&1 & wm=$!; '
                       'for i in 1 2 3 4 5 6 7 8 9 10; do sleep 0.2; done; '
                       '"$@"; status=$?; kill $wm; exit $status')
            env = dict(env, WORK=work)
            run = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1024x768x24", "/bin/sh", "-c", session, "sh",
                                  program, "--ini", os.path.join(work, "Korvane.ini"), "--work", work + "/",
                                  "--out", out], env=env, timeout=150)
            return run.returncode
        finally:
            server.kill()
            server.wait()


if __name__ == "__main__":
    sys.exit(main())
