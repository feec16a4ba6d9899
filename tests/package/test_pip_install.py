# The package as pip installs it into a fresh virtual environment, offline:
# the build tools and NumPy come from the system's packages, the extension
# from the build folder named by MILVASTRIN_CMAKE_BUILD_DIR (or a new one).

import json
import os
import pathlib
import subprocess
import sys

SOURCE = pathlib.Path(__file__).resolve().parents[2]
TOOL = os.environ.get("MILVASTRIN_CLI")


def test_pip_installs_the_package_offline_into_a_venv(tmp_path):
    assert TOOL, "MILVASTRIN_CLI must name the milvastrin-cli to compare with"
    venv = tmp_path / "venv"
    # The system's pip, seen through the system site packages, installs into
    # the venv: quicker than a copy of pip in every test venv.
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", "--without-pip", venv],
                   check=True)
    python = venv / "bin" / "python"
    env = {**os.environ, "PIP_NO_INDEX": "1", "PIP_DISABLE_PIP_VERSION_CHECK": "1"}
    env.pop("PYTHONPATH", None)
    installed = subprocess.run(
        [python, "-m", "pip", "install", "--no-build-isolation", "--no-index", str(SOURCE)],
        capture_output=True, text=True, env=env)
    assert installed.returncode == 0, installed.stdout + installed.stderr

    shown = subprocess.run([python, "-m", "pip", "show", "milvastrin"], capture_output=True,
                           text=True, env=env, check=True).stdout
    version = subprocess.run([TOOL, "--version"], capture_output=True, text=True,
                             check=True).stdout.split()[-1]
    assert "Version: " + version in shown.splitlines()

    # Imported from the venv, not from the source or build folders.
    check = """
import importlib.metadata, json, os, sys
import milvastrin
folder = os.path.dirname(milvastrin.__file__)
result = milvastrin.run(sys.argv[1], "H", {"A": ("Cisplatin", "100; 10; 1; 0.1")}, seed=1)
print(json.dumps({"folder": folder, "version": milvastrin.__version__,
                  "metadata": importlib.metadata.version("milvastrin"),
                  "files": sorted(os.listdir(folder)), "result": result.to_dict()}))
"""
    plate = SOURCE / "examples" / "genesis_export.txt"
    out = subprocess.run([python, "-c", check, str(plate)], capture_output=True, text=True,
                         env=env, cwd=tmp_path)
    assert out.returncode == 0, out.stderr
    seen = json.loads(out.stdout)
    assert seen["folder"].startswith(str(venv))
    assert seen["version"] == seen["metadata"] == version
    assert {"py.typed", "_milvastrin.pyi", "__init__.py"} <= set(seen["files"])
    expected = subprocess.run([TOOL, plate, "--control", "H", "--compound",
                               "A=Cisplatin@100; 10; 1; 0.1", "--seed", "1", "--format", "json"],
                              capture_output=True, text=True, check=True).stdout
    assert seen["result"] == json.loads(expected)
