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
  cluster of one worker stays ready while a cluster of every size is
  started, readied and warmed (a run over the collection) in turn, then
  timed in two pairs of runs, one worker's run right before each of N's:
  each share is the median of its pairs' ratios, so that it compares runs
  seconds apart (this machine's speed for one process moves by half over
  minutes). Beside each, the same
  work without Dask (the recipe's partitions written by a pool of N
  processes, paired so with a pool of one): what the machine gives N
  processes. The script itself, run as a user runs it, is timed once with
  1 worker and one a core.

The containers are copies of the build's fuzz seeds (every test builder's
disk) and the sample, cycled, in DIR (default /dev/shm). Medians of R runs.
"""
import argparse
import contextlib
import functools
import multiprocessing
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


def timed(work, clear):
    """The seconds one run of `work` takes, `clear` run before and after."""
    clear()
    begun = time.perf_counter()
    work()
    seconds = time.perf_counter() - begun
    clear()
    return seconds


@contextlib.contextmanager
def recipe_runner(catalogue_dask, many, out, workers, started):
    """The recipe's local cluster of `workers`, started, readied and warmed by
    a run over `many` (a worker's first run over the collection is slower by
    a tenth than those after): yields a function that times one run of its
    catalogue over `many` into `out`. The seconds the start took are added
    to `started` under `workers`."""
    from dask.distributed import Client

    begun = time.perf_counter()
    with catalogue_dask.local_cluster(workers) as cluster, Client(cluster) as client:
        catalogue_dask.prepare(client)
        started.setdefault(workers, []).append(time.perf_counter() - begun)
        clear = functools.partial(shutil.rmtree, out, ignore_errors=True)
        def run():
            return timed(lambda: catalogue_dask.catalogue(client, str(many), str(out)), clear)

        run()
        yield run


@contextlib.contextmanager
def pool_runner(catalogue_dask, many, out, workers):
    """The same work without Dask: yields a function that times one run in
    which the files are listed, cut into the runs the recipe makes for
    `workers` one-thread workers, and each run's file is written by one of
    `workers` processes of a pool; warmed as the recipe's cluster is."""
    def work(root):
        runs = catalogue_dask.partition_runs(catalogue_dask.container_paths(root), workers * 2)
        os.makedirs(out, exist_ok=True)
        pool.starmap(functools.partial(catalogue_dask.write_partition, root, str(out)), runs,
                     chunksize=1)

    # The pool's processes inherit what the clusters' nannies set in this
    # process's environment; they are given the C library's thresholds back
    # as the recipe gives its workers.
    ready = catalogue_dask.AdaptiveMalloc().setup
    clear = functools.partial(shutil.rmtree, out, ignore_errors=True)
    with multiprocessing.get_context("spawn").Pool(workers, ready, (None,)) as pool:
        def run():
            return timed(lambda: work(str(many)), clear)

        run()
        yield run


def paired(one, many_workers, pairs):
    """`pairs` pairs of runs, one of `one` then one of `many_workers`, each
    pair back to back: the seconds of each of the second runs, and each
    pair's ratio of the first run's seconds to the second's."""
    seconds, ratios = [], []
    for _ in range(pairs):
        alone = one()
        together = many_workers()
        seconds.append(together)
        ratios.append(alone / together)
    return seconds, ratios


def scaling(catalogue_dask, many, work, counts, rounds):
    """For each count of workers N: the speeds (containers a second) of the
    recipe and of the pool, and their shares, over `rounds` rounds. In each
    round a cluster of one worker and a pool of one process stay ready while
    every count is measured in turn: its cluster (and pool) started, then
    timed in two pairs of runs, one worker's run right before each of N's,
    so that each share compares runs a few seconds apart, whatever the
    machine's speed does over minutes. Also the load averages around each
    count's measures and the clusters' starts."""
    containers = sum(1 for path in many.rglob("*") if path.is_file())
    out = work / "out"
    found = {n: {"recipe": [], "recipe share": [], "pool": [], "pool share": [], "load": []}
             for n in counts}
    started = {}
    for _ in range(rounds):
        with recipe_runner(catalogue_dask, many, out, 1, started) as recipe_one, \
                pool_runner(catalogue_dask, many, out, 1) as pool_one:
            for workers in counts:
                before = os.getloadavg()[0]
                ideal = min(workers, os.cpu_count() or 1)
                with contextlib.ExitStack() as stack:
                    recipe = recipe_one if workers == 1 else stack.enter_context(
                        recipe_runner(catalogue_dask, many, out, workers, started))
                    seconds, ratios = paired(recipe_one, recipe, 2)
                found[workers]["recipe"] += [containers / t for t in seconds]
                found[workers]["recipe share"] += [r / ideal for r in ratios]
                with contextlib.ExitStack() as stack:
                    pool = pool_one if workers == 1 else stack.enter_context(
                        pool_runner(catalogue_dask, many, out, workers))
                    seconds, ratios = paired(pool_one, pool, 2)
                found[workers]["pool"] += [containers / t for t in seconds]
                found[workers]["pool share"] += [r / ideal for r in ratios]
                found[workers]["load"].append(f"{before:.1f}-{os.getloadavg()[0]:.1f}")
    return found, started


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
        found, started = scaling(catalogue_dask, many, work, counts, options.rounds)
        print(f"\nDask recipe, {options.many} containers, on its local clusters of one-thread "
              f"workers; {cores} cores; {options.rounds} rounds over every size, each timed in "
              "two pairs of runs, one worker's run right before N's; beside it the same "
              "partitions written by a pool of N processes without Dask, timed so against one "
              "process:")
        print("  workers  containers/s  share (bound >= 0.6)   pool: containers/s  share"
              "   load")
        for workers in counts:
            row = found[workers]
            print(f"  {workers:7d}  {statistics.median(row['recipe']):12.0f}"
                  f"  {statistics.median(row['recipe share']):5.2f}"
                  f"{statistics.median(row['pool']):33.0f}"
                  f"  {statistics.median(row['pool share']):5.2f}   {' '.join(row['load'])}")
        one = sorted(found[1]["recipe"])
        print("  (containers/s: the median of the count's runs; share: the median over its "
              "pairs of one worker's seconds against N's, over min(N, cores); at 1, two runs "
              "of the one worker back to back, which shows how alike two runs are; load: the "
              "machine's 1-minute load average before and after each round's measures of a "
              "size)")
        print(f"  one worker's runs: {one[0]:.0f} to {one[-1]:.0f} containers/s; "
              "the clusters' start, not timed, took "
              f"{max(max(times) for times in started.values()):.1f} s at most")
        whole = whole_script(source, many, work, [counts[0], counts[-1]], build)
        for workers, seconds in whole.items():
            print(f"  the script itself, {workers} worker{'s' if workers > 1 else ''}, with the interpreter's and the "
                  f"cluster's start: {seconds:.2f} s, {options.many / seconds:.0f} containers/s")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
