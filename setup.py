"""Builds the Python package gridtally as a wheel: the same CMake project the
commands are built with configures, builds the module and installs its component
(the compiled core and the package's Python and typing files) into setuptools'
build folder. Offline, with the setuptools and wheel the system has:

    pip wheel --no-build-isolation --no-index --no-deps -w DIR .
"""
import os
import re
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = os.path.dirname(os.path.abspath(__file__))
# Builds at most this many jobs at once, as the project's own builds do.
BUILD_JOBS = os.environ.get("GRIDTALLY_BUILD_JOBS", "2")


def project_version():
    """The VERSION of CMakeLists.txt's project(), the one place it is written."""
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        match = re.search(r"^project\(GridTally VERSION ([0-9.]+)", f.read(), re.MULTILINE)
    if match is None:
        raise RuntimeError("no project(GridTally VERSION ...) in CMakeLists.txt")
    return match.group(1)


class CMakeBuild(build_ext):
    """Runs CMake for the one extension, gridtally._core, and installs the
    component `python` (the whole package) where setuptools collects the wheel."""

    def build_extension(self, ext):
        build = os.path.abspath(os.path.join(self.build_temp, "cmake"))
        # The package lands at <prefix>/gridtally: the folder that holds the
        # extension's package is the prefix.
        prefix = os.path.dirname(os.path.dirname(os.path.abspath(self.get_ext_fullpath(ext.name))))
        subprocess.check_call([
            "cmake", "-S", ROOT, "-B", build, "-G", "Ninja",
            "-DCMAKE_BUILD_TYPE=Release",
            f"-DPython_EXECUTABLE={sys.executable}",
            "-DGRIDTALLY_BUILD_TESTS=OFF", "-DGRIDTALLY_PACKAGE=OFF", "-DGRIDTALLY_INSTALL=ON",
            "-DGRIDTALLY_BUILD_PYTHON=ON", "-DGRIDTALLY_PYTHON_INSTALL_DIR=.",
        ])
        subprocess.check_call(["cmake", "--build", build, "--target", "gridtally_python", "-j", BUILD_JOBS])
        subprocess.check_call(["cmake", "--install", build, "--component", "python", "--prefix", prefix])
        if not os.path.exists(self.get_ext_fullpath(ext.name)):
            raise RuntimeError(f"CMake did not build {ext.name} (are pybind11 and NumPy installed?)")


setup(
    version=project_version(),
    # The sources are CMake's; setuptools only names the extension.
    ext_modules=[Extension("gridtally._core", sources=[])],
    packages=[],
    cmdclass={"build_ext": CMakeBuild},
    options={"build": {"build_base": "build/setuptools"}},
    zip_safe=False,
)
