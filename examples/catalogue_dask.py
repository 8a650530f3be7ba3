#!/usr/bin/python3
"""Catalogues every container under DIR with Dask, into OUTDIR.

    catalogue_dask.py [--workers N | --scheduler ADDRESS] [--partitions P] DIR OUTDIR

Every regular file under DIR is a path in a dask.bag, mapped through
d88.catalogue: the objects that `d88unpack -l -j -v` prints for it, each with
"container" the file's path under DIR. They are written as JSON lines, one
file per partition (OUTDIR/000000.jsonl, ...), in the order of the sorted
paths: the files joined in the order of their names hold the bytes that
`d88unpack -m -l -j -v` prints, run in DIR over those paths. A file that is no
container, or that cannot be read, gives no lines (as -m prints none for it);
a container cut short gives what is there.

With --workers N (the default: the machine's cores) the work runs on a local
cluster of N worker processes; with --scheduler ADDRESS on the cluster whose
scheduler listens there (tcp://HOST:PORT), whose workers must import d88 and
see DIR and OUTDIR at the same paths (a shared file system).
"""
import argparse
import os
import sys

import dask.bag
from dask.distributed import Client, LocalCluster

import d88


def container_paths(root):
    """Every regular file under `root`, as sorted paths relative to it."""
    paths = []
    for folder, subfolders, files in os.walk(root):
        subfolders.sort()
        for name in files:
            path = os.path.join(folder, name)
            if os.path.isfile(path):
                paths.append(os.path.relpath(path, root))
    return sorted(paths)


def catalogue_lines(root, relative):
    """The JSON lines of the container at `relative` under `root`, as the
    program prints them, each naming the container `relative`."""
    try:
        text = d88.catalogue_json(os.path.join(root, relative), strict=False,
                                  container=relative)
    except (d88.NotAContainer, OSError):
        return []
    return text.decode("utf-8").splitlines()


def catalogue(client, root, outdir, partitions):
    paths = container_paths(root)
    if not paths:
        return []
    workers = sum(client.nthreads().values()) or 1
    count = partitions or min(len(paths), workers * 4)
    bag = dask.bag.from_sequence(paths, npartitions=count)
    lines = bag.map(lambda path: catalogue_lines(root, path)).flatten()
    os.makedirs(outdir, exist_ok=True)
    return lines.to_textfiles(os.path.join(outdir, "*.jsonl"),
                              name_function=lambda k: f"{k:06d}", last_endline=True,
                              encoding="utf-8")


def main(arguments):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--workers", type=int, help="worker processes of a local cluster")
    where.add_argument("--scheduler", help="the address of a running cluster's scheduler")
    parser.add_argument("--partitions", type=int, default=0,
                        help="partitions of the bag (default: 4 a worker thread)")
    parser.add_argument("dir")
    parser.add_argument("outdir")
    options = parser.parse_args(arguments)
    root = os.path.abspath(options.dir)
    outdir = os.path.abspath(options.outdir)
    if options.scheduler:
        with Client(options.scheduler) as client:
            client.wait_for_workers(1, timeout=120)
            catalogue(client, root, outdir, options.partitions)
        return 0
    workers = options.workers or os.cpu_count() or 1
    with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                      dashboard_address=None) as cluster, Client(cluster) as client:
        catalogue(client, root, outdir, options.partitions)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
