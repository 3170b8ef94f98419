"""korvhost refuses a port word that is not a number: it prints the usage and ends with a
non-zero status instead of serving on the default port."""

import subprocess
import sys
import unittest

from korvhost_harness import Korvhost

USAGE = ("usage: korvhost <port> <byteorder> <timeout> <maxhissize> <EchoOn|EchoOff> "
         "<autoStartScript|noautostartscript> <(no)debug>")


class PortWord(unittest.TestCase):
    def test_a_word_that_is_no_number_prints_the_usage(self):
        for arguments in (["--help"], ["abc"], ["-h"], ["2066x"], ["--help", "NetworkByteOrder"], [""]):
            with self.subTest(arguments=arguments):
                server = Korvhost(*arguments)
                try:
                    # A server would still be running here; one that refused has ended.
                    try:
                        status = server.process.wait(30)
                    except subprocess.TimeoutExpired:
                        self.fail("korvhost %s serves instead of refusing" % arguments)
                    self.assertEqual(status, 1)
                    # The first line names the vector target korvhost runs; then the usage.
                    target, _, rest = server.output().partition("\n")
                    self.assertRegex(target, r"^vector target: [A-Z0-9_]+")
                    self.assertEqual(rest, USAGE + "\n")
                finally:
                    server.close()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
