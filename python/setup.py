"""Builds sprbank._sprbank through the project's CMake, so that the library's
sources are listed in one place (the CMakeLists.txt of the repository this
folder belongs to).

Environment: CMAKE_BUILD_PARALLEL_LEVEL (jobs, default 4), SPRBANK_WERROR=ON
(warnings as errors, as CI builds it), SPRBANK_CMAKE_ARGS (more -D options).
"""
import os
import shlex
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent.parent


class CMakeExtension(Extension):
    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        if not (ROOT / "CMakeLists.txt").is_file():
            raise RuntimeError(f"the sprbank sources are not beside this package (no {ROOT / 'CMakeLists.txt'})")
        import pybind11

        build = Path(self.build_temp).resolve() / "cmake"
        generator = ["-G", "Ninja"] if shutil.which("ninja") else []
        configure = [
            "cmake", "-S", str(ROOT), "-B", str(build), *generator,
            "-DCMAKE_BUILD_TYPE=Release",
            "-DSPRBANK_BUILD_PYTHON=ON",
            "-DSPRBANK_BUILD_TESTS=OFF",
            "-DSPRBANK_BUILD_BENCH=OFF",
            "-DSPRBANK_BUILD_TOOLS=OFF",
            f"-DSPRBANK_WERROR={os.environ.get('SPRBANK_WERROR', 'OFF')}",
            f"-DPython_EXECUTABLE={sys.executable}",
            f"-Dpybind11_DIR={pybind11.get_cmake_dir()}",
            *shlex.split(os.environ.get("SPRBANK_CMAKE_ARGS", "")),
        ]
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "4")
        subprocess.check_call(configure)
        subprocess.check_call(["cmake", "--build", str(build), "--target", "_sprbank", "-j", jobs])
        built = next((build / "python" / "sprbank").glob("_sprbank*"))
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


setup(ext_modules=[CMakeExtension("sprbank._sprbank")], cmdclass={"build_ext": CMakeBuild})
