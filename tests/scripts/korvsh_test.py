"""scripts/korvsh against a real korvhost in both byte orders: answers, error answers after which
the next request still works, binary commands refused locally, and the end of input."""

import re
import sys
import unittest

from korvhost_harness import Korvhost, free_port, korvsh


def without_times(text):
    return re.sub(r"\{[0-9.,]+ us\}", "{* us}", text)


class Korvsh(unittest.TestCase):
    def run_against(self, order, *options):
        port = free_port()
        server = Korvhost(str(port), order, "20")
        try:
            self.assertTrue(server.wait_until_listening(port), server.output())
            lines = ["version",
                     "create b ByteImage 2 3",
                     "nosuchcommand 1",          # an error answer: the server closes the connection
                     "setpixel b 1 0 300",        # korvsh has connected again: b is still there
                     "getpixel b 1 0",
                     "*getasint32 b",             # binary: refused without reaching the server
                     "test *echobyte",
                     "getpixel b 5 5",
                     "getwidth b",
                     "exit",
                     "getheight b"]               # never sent
            status, out, err = korvsh(lines, "127.0.0.1", str(port), *options)
            self.assertEqual(err, "")
            self.assertEqual(status, 0)
            refusal = "korvsh: commands beginning with '*' exchange binary arrays; korvsh does not speak them\n"
            self.assertEqual(without_times(out),
                             "V3.47 \n{* us}\n"
                             "{* us}\n"
                             "[CmdInterpreter::Execute] no command with name: nosuchcommand\n"
                             "{* us}\n"
                             "44{* us}\n" + refusal + refusal +
                             "[GetPixel] invalid x coordinate\n"
                             "3{* us}\n")
            status, out, err = korvsh(["stop"], "127.0.0.1", str(port), *options)
            self.assertEqual(without_times(out), "[StopServer] server is stopped\n{* us}\n")
            self.assertEqual(server.process.wait(30), 0)
        finally:
            server.close()

    def test_network_order_detected(self):
        self.run_against("NetworkByteOrder")

    def test_native_order_detected(self):
        self.run_against("NativeByteOrder")

    def test_network_order_given(self):
        self.run_against("NetworkByteOrder", "--network")

    def test_native_order_given(self):
        self.run_against("NativeByteOrder", "--native")

    def test_wrong_order_given_is_reported(self):
        port = free_port()
        server = Korvhost(str(port), "NetworkByteOrder")
        try:
            self.assertTrue(server.wait_until_listening(port), server.output())
            status, out, err = korvsh(["version"], "127.0.0.1", str(port), "--native")
            self.assertEqual(status, 1)
            self.assertEqual(out, "")
            self.assertIn("wrong byte order? see --help", err)
        finally:
            server.close()

    def test_no_server_is_reported(self):
        status, out, err = korvsh(["version", "version"], "127.0.0.1", str(free_port()))
        self.assertEqual(status, 1)
        self.assertEqual(out, "")
        self.assertEqual(err.count("Connection refused"), 2, err)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
