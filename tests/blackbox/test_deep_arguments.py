"""Arguments nested far deeper than any page sends are refused with an error text, for the
program's own commands and for the shell's, and the program goes on answering."""

import unittest

from driver import Driver

DEPTH = 100_000


class DeepArguments(unittest.TestCase):
    def test_refused_with_an_error_text(self):
        driver = Driver("--hidden")
        self.addCleanup(driver.close)
        deep = "[" * DEPTH + "]" * DEPTH
        cases = [
            ("lcu_request", '{"method":"POST","path":"/x","body":%s}' % deep),
            ("plugin:updater|check", '{"timeout":1000,"extra":%s}' % deep),
            ("plugin:process|restart", '{"extra":%s}' % deep),
        ]
        for number, (command, args) in enumerate(cases, start=1000):
            with self.subTest(command):
                # Written by hand: Python's own JSON encoder stops far short of this depth.
                driver.proc.stdin.write('{"call":{"id":%d,"window":"main","cmd":"%s","args":%s}}\n'
                                        % (number, command, args))
                driver.proc.stdin.flush()
                answer = driver.wait_for(lambda l, n=number: l.get("answer", {}).get("id") == n,
                                         timeout=10)["answer"]
                self.assertEqual(answer.get("error"), f"the arguments of command {command} are "
                                 "nested deeper than 512 levels", answer)
                self.assertTrue(driver.call("log_path", {}, timeout=10)["ok"])


if __name__ == "__main__":
    unittest.main()
