#!/usr/bin/python3
"""Catalogues every container under DIR with Dask, into OUTDIR.

    catalogue_dask.py [--workers N | --scheduler ADDRESS] [--partitions P] DIR OUTDIR

The regular files under DIR, their paths sorted, are cut into P runs of
consecutive paths (by default 2 a worker thread), a dask.bag of one run a
partition; each partition's task maps its paths through d88.catalogue_json
(the objects that `d88unpack -l -j -v` prints, each with "container" the
file's path under DIR) and writes their JSON lines into one file,
OUTDIR/000000.jsonl, 000001.jsonl, ...: the files joined in the order of
their names hold the bytes that `d88unpack -m -l -j -v` prints, run in DIR
over those paths. A file that is no container, or that cannot be read, gives
no lines (as -m prints none for it); a container cut short gives what is
there.

With --workers N (the default: the machine's cores) the work runs on a local
cluster of N worker processes; with --scheduler ADDRESS on the cluster whose
scheduler listens there (tcp://HOST:PORT), whose workers must import d88 and
see DIR and OUTDIR at the same paths (a shared file system).
"""
import argparse
import ctypes
import os
import sys
import uuid

import dask.bag
from dask.distributed import Client, LocalCluster, WorkerPlugin, futures_of

import d88


def container_paths(root):
    """Every regular file under `root` (a symbolic link to one too; folders
    that links name are not entered), as sorted paths relative to it."""
    paths = []

    def walk(folder, prefix):
        with os.scandir(folder) as entries:
            for entry in entries:
                if entry.is_dir(follow_symlinks=False):
                    walk(entry.path, prefix + entry.name + os.sep)
                elif entry.is_file():
                    paths.append(prefix + entry.name)

    walk(root, "")
    return sorted(paths)


def write_partition(root, outdir, number, relatives):
    """Writes OUTDIR/NNNNNN.jsonl (NNNNNN: `number`): the JSON lines of the
    containers at `relatives` under `root`, in their order, as the program
    prints them, each naming its container by its path under `root`. A file
    that is no container or cannot be read gives no line. Returns [number]:
    a bag's partition."""
    with open(os.path.join(outdir, f"{number:06d}.jsonl"), "wb") as out:
        for relative in relatives:
            try:
                out.write(d88.catalogue_json(os.path.join(root, relative), strict=False,
                                             container=relative))
            except (d88.NotAContainer, OSError):
                pass
    return [number]


class AdaptiveMalloc(WorkerPlugin):
    """Gives a worker back the C library's own choice of when memory is
    mapped apart and when it is returned. Dask's nannies start workers with
    MALLOC_TRIM_THRESHOLD_ set, which in glibc also fixes the size from which
    an allocation is mapped on its own at 128 KiB: every container's buffers
    (its sector image, the reader's pieces: a few hundred KB) are then mapped,
    faulted in page by page and unmapped anew, which more than doubles what a
    container costs and has the workers queue in the kernel. The thresholds
    set are the highest that glibc's adaptive ones reach."""

    name = "d88-adaptive-malloc"

    def setup(self, worker):
        try:
            mallopt = ctypes.CDLL(None).mallopt
        except (AttributeError, OSError):
            return  # not glibc: nothing to give back
        mallopt(-3, 32 << 20)  # M_MMAP_THRESHOLD
        mallopt(-1, 64 << 20)  # M_TRIM_THRESHOLD


def partition_runs(paths, count):
    """`paths` cut into at most `count` runs of consecutive paths, as
    evenly as whole runs allow: (number from 0, paths) each."""
    size = -(-len(paths) // max(1, min(count, len(paths))))
    return [(number, paths[start:start + size])
            for number, start in enumerate(range(0, len(paths), size))]


def local_cluster(workers):
    """A cluster of `workers` worker processes on this machine, one thread
    each."""
    return LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                        dashboard_address=None)


def prepare(client):
    """Readies the workers of `client`'s cluster, and those that join it
    later, for catalogue()."""
    client.register_worker_plugin(AdaptiveMalloc(), name=AdaptiveMalloc.name)


def write_joined_partition(root, outdir, number, joined):
    """write_partition() of the paths in `joined`, a string of them each
    ended by a NUL (which no path holds)."""
    return write_partition(root, outdir, number, joined.split("\0")[:-1])


def catalogue_bag(root, outdir, runs):
    """A dask.bag of one partition a run of `runs`: computing a partition
    writes the run's file (write_partition), and it holds the run's number.
    Each partition is one task whose message carries its run as one string:
    a bag of the paths themselves (dask.bag.from_sequence) has Dask send each
    path as a frame of its own and hash every path, and adds a task a
    partition that holds the paths before the one that reads them; and a
    task's tuple of paths is walked path by path, when the graph is sent,
    for keys and futures that a string cannot be."""
    name = "catalogue-" + uuid.uuid4().hex
    tasks = {(name, number): (write_joined_partition, root, outdir, number,
                              "".join(relative + "\0" for relative in relatives))
             for number, relatives in runs}
    return dask.bag.Bag(tasks, name, len(runs))


def catalogue(client, root, outdir, partitions=0):
    """Catalogues every container under `root` into `outdir` on the cluster of
    `client`, in `partitions` files (default: 2 a worker thread)."""
    paths = container_paths(root)
    if not paths:
        return
    threads = sum(client.nthreads().values()) or 1
    runs = partition_runs(paths, partitions or threads * 2)
    os.makedirs(outdir, exist_ok=True)
    written = client.persist(catalogue_bag(root, outdir, runs))
    client.gather(futures_of(written))  # the runs' numbers alone come back, or an error


def main(arguments):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--workers", type=int, help="worker processes of a local cluster")
    where.add_argument("--scheduler", help="the address of a running cluster's scheduler")
    parser.add_argument("--partitions", type=int, default=0,
                        help="partitions of the bag (default: 2 a worker thread)")
    parser.add_argument("dir")
    parser.add_argument("outdir")
    options = parser.parse_args(arguments)
    root = os.path.abspath(options.dir)
    outdir = os.path.abspath(options.outdir)
    if options.scheduler:
        with Client(options.scheduler) as client:
            client.wait_for_workers(1, timeout=120)
            prepare(client)
            catalogue(client, root, outdir, options.partitions)
        return 0
    workers = options.workers or os.cpu_count() or 1
    with local_cluster(workers) as cluster, Client(cluster) as client:
        prepare(client)
        catalogue(client, root, outdir, options.partitions)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
