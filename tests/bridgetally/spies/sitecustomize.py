"""Puts spies in place of the two modules that bridgetally imports.

Each spy writes to standard error what is done to it, and when it is released. The call of the
method named by FAILING_METHOD raises.
"""

import builtins
import os
import sys

FAILING_METHOD = os.environ.get("FAILING_METHOD")
RESULTS = {
    "input": "line",
    "int": "n",
    "now": "stamp",
    "__sub__": "duration",
    "__add__": "duration",
    "__truediv__": "mean",
    "total_seconds": "seconds",
    "__mod__": "remainder",
}


def log(event):
    os.write(2, f"{event} ".encode())


class Spy:
    def __init__(self, name):
        self.name = name

    def __getattr__(self, name):
        log(f"{self.name}.{name}")
        return Spy(name)

    def __call__(self, *arguments):
        if self.name == FAILING_METHOD:
            raise ArithmeticError(f"{self.name} failed")
        log(f"{self.name}({','.join(map(repr, arguments))})")
        return Spy(RESULTS[self.name])

    def __index__(self):
        log(f"index({self.name})")
        return 2

    def __str__(self):
        log(f"str({self.name})")
        return self.name

    def __repr__(self):
        return self.name

    def __del__(self):
        log(f"~{self.name}")


class Module(Spy):
    # The import system asks for these itself, and holds on to a module until the end.
    __import__ = builtins.__import__
    __spec__ = None

    def __del__(self):
        pass


sys.modules.update(builtins=Module("builtins"), datetime=Module("module"))
