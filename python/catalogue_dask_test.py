# The Dask recipe (examples/catalogue_dask.py) against the program: on a
# local cluster of 2 workers, and on a scheduler and workers started on this
# machine, over copies of the test disks; its lines against what -m -l -j -v
# prints, byte for byte.
import json
import os
import shutil
import subprocess
import sys
import time

import pytest

from conftest import disks, json_objects, run


@pytest.fixture(scope="module")
def collection(tmp_path_factory):
    """Copies of the test disks in two folders, and a file that is no container."""
    root = tmp_path_factory.mktemp("collection")
    for k, disk in enumerate(disks()):
        folder = root / ("a" if k % 2 else "b") / ("deep" if k % 3 == 0 else "")
        folder.mkdir(parents=True, exist_ok=True)
        shutil.copy(disk, folder / disk.name)
    (root / "a" / "notes.txt").write_text("no container\n")
    return root


def expected_output(tool, root):
    paths = sorted(os.path.relpath(os.path.join(folder, name), root)
                   for folder, _, names in os.walk(root) for name in names)
    listed = run(tool, "-m", "-l", "-j", "-v", *paths, cwd=root)
    assert json_objects(listed.stdout)
    return listed.stdout


def recipe(source_dir, *arguments):
    script = source_dir / "examples" / "catalogue_dask.py"
    done = subprocess.run([sys.executable, str(script), *map(str, arguments)],
                          capture_output=True, timeout=300)
    assert done.returncode == 0, done.stderr.decode(errors="replace")


def written_output(outdir):
    """The partitions' files joined in the order of their names."""
    parts = sorted(p for p in outdir.iterdir() if p.suffix == ".jsonl")
    assert len(parts) > 1
    return b"".join(part.read_bytes() for part in parts)


def test_a_local_cluster_of_two_workers(tool, source_dir, collection, tmp_path):
    recipe(source_dir, "--workers", "2", collection, tmp_path / "out")
    assert written_output(tmp_path / "out") == expected_output(tool, collection)


def test_a_partition_of_every_file(tool, source_dir, collection, tmp_path):
    # Files that give no lines (no container, an image no file system reads)
    # are partitions alone: their files are empty, adding no line end.
    files = sum(len(names) for _, _, names in os.walk(collection))
    recipe(source_dir, "--workers", "2", "--partitions", files, collection, tmp_path / "out")
    parts = sorted((tmp_path / "out").iterdir())
    assert len(parts) == files
    assert any(part.stat().st_size == 0 for part in parts)
    assert written_output(tmp_path / "out") == expected_output(tool, collection)


def test_a_scheduler_on_this_machine(tool, source_dir, collection, tmp_path):
    address_file = tmp_path / "scheduler.json"
    quiet = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
    scheduler = subprocess.Popen(
        [sys.executable, "-m", "distributed.cli.dask_scheduler", "--host", "127.0.0.1",
         "--port", "0", "--no-dashboard", "--scheduler-file", str(address_file)], **quiet)
    worker = None
    try:
        deadline = time.monotonic() + 60
        while not address_file.exists() and time.monotonic() < deadline:
            time.sleep(0.1)
        time.sleep(0.2)
        address = json.loads(address_file.read_text())["address"]
        assert address.startswith("tcp://127.0.0.1:")
        worker = subprocess.Popen(
            [sys.executable, "-m", "distributed.cli.dask_worker", address, "--nworkers", "2",
             "--nthreads", "1", "--no-dashboard", "--local-directory", str(tmp_path / "w")],
            **quiet)
        recipe(source_dir, "--scheduler", address, collection, tmp_path / "out")
        assert written_output(tmp_path / "out") == expected_output(tool, collection)
    finally:
        for process in (worker, scheduler):
            if process is not None:
                process.terminate()
                try:
                    process.wait(timeout=30)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
