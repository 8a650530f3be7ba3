#!/usr/bin/python3
"""The Python module's speed beside the program's, measured in one run.

    python_bench.py [--build DIR] [--work DIR] [--containers N] [--many M] [--runs R]

- Catalogue: d88.catalogue over N containers (default 1,000) in one process,
  against `d88unpack -m -l -j` (and -m -l -j -v, the same objects) over the
  same containers; the ratio beside its bound of 1.5. The same catalogue in 4
  threads, as the lock the module releases allows.
- Dask: examples/catalogue_dask.py's work over M containers (default 10,000)
  on local clusters of 1, 2, 4, ... workers: containers a second, and each
  speed against one worker's times min(N, cores), beside its bound of 0.6.
  The clusters are started and warmed before they are timed.

The containers are copies of the build's fuzz seeds (every test builder's
disk) and the sample, cycled, in DIR (default /dev/shm). Medians of R runs.
"""
import argparse
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor


def median_time(runs, work):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def make_collection(root, disks, count):
    paths = []
    for k in range(count):
        disk = disks[k % len(disks)]
        folder = root / f"{k // 1000:03d}"
        folder.mkdir(parents=True, exist_ok=True)
        path = folder / f"{k:05d}-{disk.name}"
        shutil.copyfile(disk, path)
        paths.append(path)
    return paths


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--work", default="/dev/shm" if os.path.isdir("/dev/shm") else None)
    parser.add_argument("--containers", type=int, default=1000)
    parser.add_argument("--many", type=int, default=10000)
    parser.add_argument("--runs", type=int, default=5)
    options = parser.parse_args()
    build = pathlib.Path(options.build).resolve()
    sys.path.insert(0, str(build / "python"))
    source = pathlib.Path(__file__).resolve().parent.parent
    sys.path.insert(0, str(source / "examples"))
    import d88
    import catalogue_dask
    from dask.distributed import Client, LocalCluster

    tool = build / "d88unpack"
    disks = []
    for disk in sorted((build / "fuzz-seeds").iterdir()) + [source / "examples" / "sample.d88"]:
        try:
            d88.catalogue(disk)
            disks.append(disk)
        except (d88.NotAContainer, d88.CutShort):
            pass
    cores = os.cpu_count() or 1
    print(f"machine: {cores} cores; containers: copies of {len(disks)} test disks, "
          f"{sum(d.stat().st_size for d in disks) // len(disks)} bytes on average")

    work = pathlib.Path(tempfile.mkdtemp(prefix="d88-python-bench-", dir=options.work))
    try:
        paths = make_collection(work / "one", disks, options.containers)
        names = [str(p) for p in paths]
        environment = dict(os.environ)
        environment.pop("D88UNPACK", None)

        def program(*flags):
            subprocess.run([str(tool), "-m", *flags, *names], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, env=environment)

        def module():
            for name in names:
                d88.catalogue(name)

        def module_threads():
            with ThreadPoolExecutor(4) as pool:
                list(pool.map(d88.catalogue, names, chunksize=16))

        module()  # the page cache warmed
        plain = median_time(options.runs, lambda: program("-l", "-j"))
        verbose = median_time(options.runs, lambda: program("-l", "-j", "-v"))
        alone = median_time(options.runs, module)
        threads = median_time(options.runs, module_threads)
        count = len(names)
        print(f"\ncatalogue of {count} containers, one process (medians of {options.runs}):")
        print(f"  d88unpack -m -l -j      {plain:8.3f} s  {count / plain:9.0f} containers/s")
        print(f"  d88unpack -m -l -j -v   {verbose:8.3f} s  {count / verbose:9.0f} containers/s")
        print(f"  d88.catalogue           {alone:8.3f} s  {count / alone:9.0f} containers/s")
        print(f"  d88.catalogue, 4 threads{threads:8.3f} s  {count / threads:9.0f} containers/s")
        print(f"  module / -m -l -j       {alone / plain:8.2f}   (bound: <= 1.5)")
        print(f"  module / -m -l -j -v    {alone / verbose:8.2f}")
        print(f"  1 thread / 4 threads    {alone / threads:8.2f}   (the lock released: up to 4)")

        many = work / "many"
        make_collection(many, disks, options.many)
        counts = [1]
        while counts[-1] * 2 <= cores:
            counts.append(counts[-1] * 2)
        if counts[-1] != cores:
            counts.append(cores)
        print(f"\nDask recipe, {options.many} containers, local clusters "
              f"(one thread a worker; medians of {max(1, options.runs // 2)}):")
        print("  workers  containers/s  against 1 worker x min(N, cores)  (bound: >= 0.6)")
        speeds = {}
        for workers in counts:
            with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                              dashboard_address=None) as cluster, Client(cluster) as client:
                out = work / f"out-{workers}"
                catalogue_dask.catalogue(client, str(many / "000"), str(out), 0)  # warmed

                def once():
                    shutil.rmtree(out, ignore_errors=True)
                    catalogue_dask.catalogue(client, str(many), str(out), 0)

                seconds = median_time(max(1, options.runs // 2), once)
            speeds[workers] = options.many / seconds
            share = speeds[workers] / (speeds[1] * min(workers, cores))
            print(f"  {workers:7d}  {speeds[workers]:12.0f}  {share:8.2f}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
