"""Builds the extension _milvastrin with the project's CMake for pip.

Environment:
  MILVASTRIN_CMAKE_BUILD_DIR  the CMake build folder (default build/python-package);
                              one already configured is only built, not configured
  MILVASTRIN_CMAKE_ARGS       more arguments of the configure step
  CMAKE_BUILD_PARALLEL_LEVEL  jobs of the build (default: the processors)
"""

import os
import re
import shlex
import shutil
import subprocess
import sys
import sysconfig

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

SOURCE = os.path.dirname(os.path.abspath(__file__))


def tool_version():
    # The version the tool prints, so that milvastrin.__version__ and pip agree.
    with open(os.path.join(SOURCE, "src", "model", "assay_model.h"), encoding="utf-8") as header:
        return re.search(r'kVersionText = "([^"]+)"', header.read()).group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build_dir = os.path.abspath(os.environ.get("MILVASTRIN_CMAKE_BUILD_DIR")
                                    or os.path.join(SOURCE, "build", "python-package"))
        if not os.path.exists(os.path.join(build_dir, "CMakeCache.txt")):
            self.configure(build_dir)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 1)
        subprocess.run(["cmake", "--build", build_dir, "--target", "_milvastrin", "-j", jobs],
                       check=True)
        built = os.path.join(build_dir, "python", "milvastrin",
                             "_milvastrin" + sysconfig.get_config_var("EXT_SUFFIX"))
        if not os.path.exists(built):
            sys.exit("the build made no %s: is the folder's Python %s?" % (built, sys.executable))
        target = self.get_ext_fullpath(ext.name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(built, target)

    def configure(self, build_dir):
        args = ["cmake", "-S", SOURCE, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release",
                "-DMILVASTRIN_TESTS=OFF", "-DMILVASTRIN_BENCH=OFF",
                "-DPython3_EXECUTABLE=" + sys.executable]
        if shutil.which("ninja"):
            args += ["-G", "Ninja"]
        if shutil.which("ccache"):
            args.append("-DCMAKE_CXX_COMPILER_LAUNCHER=ccache")
        try:
            import pybind11
        except ImportError:
            pass  # Debian's pybind11-dev is found by CMake itself
        else:
            args.append("-Dpybind11_DIR=" + pybind11.get_cmake_dir())
        args += shlex.split(os.environ.get("MILVASTRIN_CMAKE_ARGS", ""))
        subprocess.run(args, check=True)


setup(
    version=tool_version(),
    ext_modules=[Extension("milvastrin._milvastrin", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
)
