#!/usr/bin/python3
"""The Python module's speed beside the program's, measured in one run.

    python_bench.py [--build DIR] [--work DIR] [--containers N] [--many M] [--runs R]
                    [--rounds K]

- Catalogue: d88.catalogue over N containers (default 1,000) in one process,
  against `d88unpack -m -l -j` (and -m -l -j -v, the same objects) over the
  same containers; the ratio beside its bound of 1.5. The same catalogue in 4
  threads, as the lock the module releases allows.
- Dask: examples/catalogue_dask.py's catalogue over M containers (default
  10,000) on its local clusters of 1, 2, 4, ... workers and one a core:
  containers a second, and each speed against one worker's times
  min(N, cores), beside its bound of 0.6. In each of K rounds (default 3) a
  cluster of every size is started, readied and warmed in turn, then timed
  twice: the medians of all timed runs are compared. The script itself, run
  as a user runs it, is timed once with 1 worker and one a core.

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


def dask_speeds(catalogue_dask, many, work, counts, rounds):
    """For each count of workers, the speeds (containers a second) of the
    recipe's catalogue over `many`, on the recipe's local cluster: `rounds`
    rounds, in each of which a cluster of every count is started, readied
    as the recipe readies it, warmed on the first folder and timed twice."""
    from dask.distributed import Client

    containers = sum(1 for _ in many.rglob("*") if _.is_file())
    found = {n: {"speeds": [], "best": [], "load": "", "start": 0.0} for n in counts}
    for _ in range(rounds):
        for workers in counts:
            before = os.getloadavg()[0]
            start = time.perf_counter()
            with catalogue_dask.local_cluster(workers) as cluster, Client(cluster) as client:
                catalogue_dask.prepare(client)
                found[workers]["start"] = max(found[workers]["start"],
                                              time.perf_counter() - start)
                out = work / f"out-{workers}"
                catalogue_dask.catalogue(client, str(many / "000"), str(out))
                times = []
                for _ in range(2):
                    shutil.rmtree(out, ignore_errors=True)
                    begun = time.perf_counter()
                    catalogue_dask.catalogue(client, str(many), str(out))
                    times.append(time.perf_counter() - begun)
                shutil.rmtree(out, ignore_errors=True)
            found[workers]["speeds"] += [containers / t for t in times]
            found[workers]["best"].append(containers / min(times))
            found[workers]["load"] += f" {before:.1f}-{os.getloadavg()[0]:.1f}"
    return found


def whole_script(source, many, work, counts, build):
    """Seconds the recipe's script takes over `many`, run as a user runs it."""
    environment = dict(os.environ)
    environment["PYTHONPATH"] = str(build / "python")
    seconds = {}
    for workers in counts:
        out = work / f"script-{workers}"
        begun = time.perf_counter()
        subprocess.run([sys.executable, str(source / "examples" / "catalogue_dask.py"),
                        "--workers", str(workers), str(many), str(out)], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=environment)
        seconds[workers] = time.perf_counter() - begun
        shutil.rmtree(out, ignore_errors=True)
    return seconds


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--work", default="/dev/shm" if os.path.isdir("/dev/shm") else None)
    parser.add_argument("--containers", type=int, default=1000)
    parser.add_argument("--many", type=int, default=10000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--rounds", type=int, default=3)
    options = parser.parse_args()
    build = pathlib.Path(options.build).resolve()
    sys.path.insert(0, str(build / "python"))
    source = pathlib.Path(__file__).resolve().parent.parent
    sys.path.insert(0, str(source / "examples"))
    import d88
    import catalogue_dask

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
        speeds = dask_speeds(catalogue_dask, many, work, counts, options.rounds)
        print(f"\nDask recipe, {options.many} containers, local clusters of one-thread "
              f"workers; {cores} cores; {options.rounds} rounds, each starting a cluster "
              "of every size in turn, warming it and timing the recipe's catalogue twice:")
        print("  workers  containers/s (median; each round's best)  "
              "against N x 1 worker  bound  load")
        one = statistics.median(speeds[1]["speeds"])
        for workers in counts:
            median = statistics.median(speeds[workers]["speeds"])
            share = median / (one * min(workers, cores))
            rounds = " ".join(f"{s:6.0f}" for s in speeds[workers]["best"])
            print(f"  {workers:7d}  {median:12.0f}  ({rounds})  {share:8.2f}  >= 0.60"
                  f"  {speeds[workers]['load']}")
        print(f"  (load: the 1-minute load average before and after each size's runs; "
              f"cluster start-up: {max(s['start'] for s in speeds.values()):.1f} s at most, "
              "not timed)")
        whole = whole_script(source, many, work, [counts[0], counts[-1]], build)
        for workers, seconds in whole.items():
            print(f"  the script itself, {workers} worker{'s' if workers > 1 else ''}, with the interpreter's and the "
                  f"cluster's start: {seconds:.2f} s, {options.many / seconds:.0f} containers/s")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
