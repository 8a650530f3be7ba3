# What the module's tests run on: the program, the disks of every test
# builder (the fuzz seeds of the build) and the shipped sample, as the build's
# test registration names them (cmake/python_module.cmake).
import json
import os
import pathlib
import subprocess

import pytest


def _required(variable):
    value = os.environ.get(variable)
    if not value:
        pytest.exit(f"{variable} is not set: run the tests through ctest", returncode=2)
    return value


@pytest.fixture(scope="session")
def tool():
    return _required("D88UNPACK_TOOL")


@pytest.fixture(scope="session")
def source_dir():
    return pathlib.Path(_required("D88UNPACK_SOURCE_DIR"))


def disks():
    """Every test builder's disk and the sample, sorted by name."""
    seeds = pathlib.Path(_required("D88UNPACK_SEEDS"))
    sample = pathlib.Path(_required("D88UNPACK_SOURCE_DIR")) / "examples" / "sample.d88"
    return sorted(seeds.iterdir()) + [sample]


def json_objects(output):
    """The objects of -j's lines, in order, their keys in order."""
    return [json.loads(line) for line in output.decode("utf-8").splitlines() if line]


def run(tool, *arguments, cwd=None):
    return subprocess.run([tool, *map(str, arguments)], capture_output=True, cwd=cwd)
