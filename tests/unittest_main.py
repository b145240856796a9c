"""Runs Python unittest suites for CTest (as `python3 -m unittest` does, the arguments the same)
and tells CTest more than passed or failed: exit 0 when every case passed, 77 (the tests'
SKIP_RETURN_CODE) when none failed but some were skipped, each named with its reason, and 1 when
a case failed or no case ran at all. Under CI (CI=true), which installs and builds everything the
suites need, a skipped case is a failure: what it lacked is missing there."""

import os
import sys
import unittest

SKIPPED = 77


def main(argv):
    sys.path.insert(0, os.getcwd())
    program = unittest.main(module=None, argv=["unittest"] + argv, exit=False)
    result = program.result
    if not result.wasSuccessful():
        return 1
    if result.testsRun == 0:
        print("unittest_main: no test ran", file=sys.stderr)
        return 1
    if result.skipped:
        ci = os.environ.get("CI") == "true"
        print(f"unittest_main: {len(result.skipped)} of {result.testsRun} skipped"
              f"{', which fails under CI' if ci else ''}:", file=sys.stderr)
        for case, reason in result.skipped:
            print(f"  {case.id()}: {reason}", file=sys.stderr)
        return 1 if ci else SKIPPED
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
