# The module d88 against the program: its catalogue against -l -j -v, the
# bytes of its entries against the files a run writes, its errors, and its
# use from threads.
import datetime
import os
import pathlib
import random
import threading

import pytest

import d88
from conftest import disks, json_objects, run

DISKS = disks()


def disk_id(path):
    return path.name


def is_archive(objects, disk):
    """Whether the program listed `disk` as an archive: its disks as
    ARCHIVE/MEMBER, which d88.open() does not open."""
    return any(o["container"] != str(disk) for o in objects)


def every_entry(container):
    for image in container.images:
        if image.file_system is not None:
            yield from image.entries(recursive=True)


@pytest.mark.parametrize("disk", DISKS, ids=disk_id)
def test_catalogue_is_what_the_program_lists(tool, disk):
    listed = run(tool, "-l", "-j", "-v", disk)
    if listed.returncode == 1:
        with pytest.raises(d88.NotAContainer):
            d88.catalogue(disk, strict=False)
        assert listed.stdout == b""
        return
    expected = json_objects(listed.stdout)
    objects = d88.catalogue(str(disk), strict=False)
    # Key for key in order, value for value.
    assert [list(o.items()) for o in objects] == [list(o.items()) for o in expected]
    assert d88.catalogue(pathlib.Path(disk), strict=False) == expected
    # And as bytes: what the program prints, byte for byte.
    assert d88.catalogue_json(disk, strict=False) == listed.stdout
    # An archive's disks are named ARCHIVE/MEMBER.
    named = d88.catalogue(disk, strict=False, container="elsewhere/disk")
    assert named == [dict(o, container="elsewhere/disk" + o["container"][len(str(disk)):])
                     for o in expected]


@pytest.mark.parametrize("disk", DISKS, ids=disk_id)
def test_entries_are_the_objects_of_the_listing(tool, disk):
    listed = run(tool, "-l", "-j", "-v", "-r", disk)
    if listed.returncode == 1:
        return
    objects = json_objects(listed.stdout)
    if is_archive(objects, disk):
        with pytest.raises(d88.NotAContainer):
            d88.open(disk)
        return
    with d88.open(disk, strict=False) as container:
        assert [(i.number, i.file_system) for i in container.images if i.file_system] == [
            (o["image"], o["fileSystem"]["name"]) for o in objects if "source" in o
        ]
        for o in objects:
            if "source" in o:
                image = container.images[o["image"] - 1]
                assert o["source"] == container.source
                assert image.media == o.get("media")
                assert image.name.hex().upper() == o.get("storedImageName", "")
                assert image.bids[o["fileSystem"]["name"]] == (
                    o["fileSystem"]["bid"], o["fileSystem"]["reason"])
        entries = list(every_entry(container))
    files = [o for o in objects if "source" not in o]
    assert len(entries) == len(files)
    for entry, o in zip(entries, files):
        assert (entry.image, entry.path) == (o["image"], o["name"])
        assert o["name"].endswith(entry.name_text)
        assert o["storedName"].endswith(entry.name.hex().upper())
        assert (entry.size, entry.length, entry.attributes, entry.letters) == (
            o["size"], o.get("length"), o["attributes"], o["letters"])
        shown = entry.time.isoformat() if entry.time else None
        assert shown == o["time"]
        for key, value in entry.fields.items():
            assert o[key] == value and type(o[key]) is type(value)


@pytest.mark.parametrize("disk", DISKS, ids=disk_id)
def test_bytes_are_the_files_a_run_writes(tool, disk, tmp_path):
    written = run(tool, "-j", "-r", "-s", "-d", tmp_path, disk)
    if written.returncode == 1:
        return
    if is_archive(json_objects(written.stdout), disk):
        return
    objects = {(o["image"], o["name"]): o for o in json_objects(written.stdout) if "name" in o}
    compared = 0
    with d88.open(disk, strict=False) as container:
        for entry in every_entry(container):
            o = objects[(entry.image, entry.path)]
            data = entry.read()
            if entry.kind != "file":
                assert data == b""
                continue
            if "bytes" in o:
                assert len(data) == o["bytes"]
            # Where the run named the file by its stored bytes.
            path = tmp_path / f"{entry.image:02d}" / os.fsdecode(bytes.fromhex(o["storedName"]))
            if o["result"] == "extracted" and "writtenAs" not in o and path.is_file():
                assert path.read_bytes() == data
                compared += 1
    if disk.name == "sample.d88":
        assert compared == 9


def test_damage_is_what_the_test_mode_reports(tool):
    for disk in DISKS:
        tested = run(tool, "-t", "-j", "-r", "-u", disk)
        if tested.returncode == 1 or is_archive(json_objects(tested.stdout), disk):
            continue
        reported = {(o["image"], o["name"]): o for o in json_objects(tested.stdout) if "name" in o}
        with d88.open(disk, strict=False) as container:
            for entry in every_entry(container):
                o = reported[(entry.image, entry.path)]
                if entry.kind == "file" and o["result"] in ("sound", "damaged", "broken"):
                    assert bool(entry.damage) == (o["result"] != "sound"), (disk, entry)
                    for line in entry.damage:
                        assert line.encode("utf-8") in tested.stderr


def test_text_is_what_the_text_option_writes(tool):
    seeds = pathlib.Path(os.environ["D88UNPACK_SEEDS"])
    compared = 0
    for name in ("hubasic-text.d88", "n88-text.d88", "fbasic.d88"):
        with d88.open(seeds / name) as container:
            for entry in every_entry(container):
                if entry.text_form is None:
                    continue
                piped = run(tool, "-u", "-a", "-p", seeds / name, entry.path)
                assert entry.text() == piped.stdout.decode("utf-8"), entry
                compared += 1
    assert compared >= 4


def test_a_container_from_bytes_reads_as_from_its_file():
    sample = DISKS[-1]
    with d88.open(sample) as from_path, d88.open(sample.read_bytes()) as from_bytes:
        assert from_bytes.source == "d88"
        read = [[(e.path, e.read()) for e in i.entries(recursive=True)] for i in from_path.images]
        assert read == [[(e.path, e.read()) for e in i.entries(recursive=True)]
                        for i in from_bytes.images]
        image = from_path.images[0]
        assert (image.number, image.name, image.name_text, image.media, image.write_protected,
                image.file_system) == (1, b"SAMPLE 1", "SAMPLE 1", "2D", False, "fixed")
        assert image.irregularities == []
        games = image.entries("GAMES")
        assert [e.path for e in games] == ["GAMES/HELLO.BAS"]
        assert games[0].time == datetime.datetime(1988, 6, 15, 11, 5)
        assert games[0].text() == '10 PRINT "HELLO"\r\n'
        assert [e.kind for e in image.entries()][:2] == ["label", "file"]
        with pytest.raises(FileNotFoundError):
            image.entries("NOWHERE")
    with pytest.raises(ValueError):
        from_path.images[0].entries()


def test_errors_carry_the_programs_reasons(tmp_path):
    with pytest.raises(FileNotFoundError) as missing:
        d88.open(tmp_path / "missing.d88")
    assert missing.value.filename == str(tmp_path / "missing.d88")
    with pytest.raises(IsADirectoryError):
        d88.catalogue(tmp_path)
    (tmp_path / "odd.bin").write_bytes(b"\x01" * 1000)
    for source in (tmp_path / "odd.bin", b"\x01" * 1000, b""):
        with pytest.raises(d88.NotAContainer) as refused:
            d88.open(source)
        assert "D88" in str(refused.value)
    with pytest.raises(d88.NotAContainer):
        d88.catalogue(tmp_path / "odd.bin")
    truncated = pathlib.Path(os.environ["D88UNPACK_SEEDS"]) / "truncated.d88"
    for call in (d88.open, d88.catalogue):
        with pytest.raises(d88.CutShort) as short:
            call(truncated)
        assert short.value.bytes_lacking == 1500 and short.value.image == 1
        assert "1500" in str(short.value)
        assert isinstance(short.value, d88.Error)
    with d88.open(truncated, strict=False) as container:
        assert container.images[0].bytes_lacking == 1500
    with pytest.raises(ValueError):
        d88.open(DISKS[-1], file_system="nonesuch")


def _variants(data, rng):
    """Bytes near `data`: cut short, bytes flipped, sizes of plain images."""
    yield data[: len(data) // 2]
    yield data[: 0x2B0 + 7]
    for _ in range(6):
        changed = bytearray(data)
        for _ in range(12):
            changed[rng.randrange(len(changed))] = rng.randrange(256)
        # The header and the track table most of all.
        for _ in range(4):
            changed[rng.randrange(min(len(changed), 0x2B0))] = rng.randrange(256)
        yield bytes(changed)


def _read_everything(source):
    try:
        container = d88.open(source, strict=False)
    except (d88.NotAContainer, OSError):
        return
    for image in container.images:
        image.bids, image.name_text, image.irregularities
        if image.file_system is None:
            continue
        for entry in image.entries(recursive=True):
            entry.read(), entry.text(), entry.damage, entry.fields, entry.time


def test_no_bytes_crash_it(tmp_path, source_dir):
    rng = random.Random(30)
    corpus = [p for p in DISKS if p.stat().st_size < 4 << 20]
    for folder in ("reader", "unpack"):
        corpus += [p for p in (source_dir / "fuzz" / "regressions" / folder).iterdir()
                   if p.name != "README.md"]
    for path in corpus:
        data = path.read_bytes()
        _read_everything(path)
        for variant in _variants(data, rng) if data else ():
            _read_everything(variant)
            (tmp_path / "variant").write_bytes(variant)
            try:
                d88.catalogue(tmp_path / "variant", strict=False)
            except d88.NotAContainer:
                pass


def test_threads_read_while_others_open():
    sample = DISKS[-1]
    with d88.open(sample) as container:
        entries = list(every_entry(container))
        expected = [e.read() for e in entries]
        opened = []
        failures = []

        def open_others():
            try:
                for disk in DISKS * 2:
                    try:
                        with d88.open(disk, strict=False) as other:
                            opened.append(len(other.images))
                    except d88.NotAContainer:
                        opened.append(None)
            except Exception as error:  # pragma: no cover - reported below
                failures.append(error)

        def read_one():
            try:
                for _ in range(20):
                    assert [e.read() for e in entries] == expected
            except Exception as error:  # pragma: no cover - reported below
                failures.append(error)

        threads = [threading.Thread(target=open_others)] + [
            threading.Thread(target=read_one) for _ in range(4)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        assert failures == []
        assert len(opened) == 2 * len(DISKS)


def test_catalogues_in_threads_are_those_in_turn():
    from concurrent.futures import ThreadPoolExecutor
    disks = [d for d in DISKS if d.name != "short.d88"]
    in_turn = []
    for d in disks:
        try:
            in_turn.append(d88.catalogue(d, strict=False))
        except d88.NotAContainer:
            in_turn.append(None)

    def one(d):
        try:
            return d88.catalogue(d, strict=False)
        except d88.NotAContainer:
            return None

    with ThreadPoolExecutor(8) as pool:
        assert list(pool.map(one, disks * 3)) == in_turn * 3
