"""A real korvhost for the script tests: started from the built binary in a scratch directory on
a free loopback port, standard input closed, output kept in files."""

import os
import socket
import subprocess
import sys
import tempfile
import time

KORVHOST, KORVSH = sys.argv[1], sys.argv[2]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Korvhost:
    def __init__(self, *arguments):
        self.directory = tempfile.TemporaryDirectory(prefix="korvsh-test-")
        self.out = open(os.path.join(self.directory.name, "stdout.txt"), "w+")
        self.process = subprocess.Popen([KORVHOST, *arguments], cwd=self.directory.name,
                                        stdin=subprocess.DEVNULL, stdout=self.out, stderr=subprocess.STDOUT)

    def output(self):
        self.out.flush()
        with open(self.out.name) as f:
            return f.read()

    def wait_until_listening(self, port, limit=30):
        end = time.monotonic() + limit
        while time.monotonic() < end and self.process.poll() is None:
            try:
                socket.create_connection(("127.0.0.1", port), timeout=1).close()
                return True
            except OSError:
                time.sleep(0.05)
        return False

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        self.out.close()
        self.directory.cleanup()


def korvsh(lines, *arguments):
    """Runs korvsh with `lines` on its standard input; its exit status, output and errors."""
    run = subprocess.run([sys.executable, KORVSH, *arguments], input="".join(l + "\n" for l in lines),
                         capture_output=True, text=True, timeout=60)
    return run.returncode, run.stdout, run.stderr
