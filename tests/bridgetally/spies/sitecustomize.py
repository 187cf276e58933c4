"""Puts spies in place of the two modules that bridgetally imports.

Each spy writes to standard error what is done to it, and when it is released. FAULTY may name a
method, whose call then raises, or a printed value, whose line then goes to a full device.
"""

import atexit
import builtins
import os
import sys

FAULTY = os.environ["FAULTY"]
OUTPUT = os.dup(1)
FULL_DEVICE = os.open("/dev/full", os.O_WRONLY)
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
        if self.name == FAULTY:
            raise ArithmeticError(f"{self.name} failed")
        log(f"{self.name}({','.join(map(repr, arguments))})")
        return Spy(RESULTS[self.name])

    def __index__(self):
        log(f"index({self.name})")
        return 2

    def __str__(self):
        log(f"str({self.name})")
        os.dup2(FULL_DEVICE if self.name == FAULTY else OUTPUT, 1)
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


atexit.register(log, "shutdown")
sys.modules.update(builtins=Module("builtins"), datetime=Module("module"))
