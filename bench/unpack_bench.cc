// Measures the built d88unpack against what it is compared to, in one run,
// and prints every ratio beside its bound. Run by hand; not a pass/fail test.
//
//   unpack_bench [--tool PATH] [--disk DIR] [--runs N] [--scale K] [--only raw]
//
// - Many disks: a benign container of 64 full images, against the limit of
//   reading the container once (cat) and copying the same files in the same
//   order with cp --remove-destination --preserve=timestamps, one cp per
//   image, on a disk file system (DIR, by default /var/tmp) and
//   in memory (/dev/shm). Medians of N runs.
// - Archives: the benign container in a zip (stored, deflated), against
//   unzip -p of it plus the tool on the container unpacked: bound 1.2.
// - Read once: the bytes the tool reads from the benign container and its
//   read and write calls per extracted file, from the process's own I/O
//   accounting (/proc/PID/io).
// - One disk: a 400 KB container of 15 files against mcopy extracting the
//   same files from a raw FAT12 image of the same geometry made by mformat
//   (mtools), and an empty process, on disk and in memory; medians of 20 N
//   runs.
// - Any shape: containers crafted to be slow, K times the benign size, in
//   memory: time per MB against the benign one's, run in turns with it, and
//   peak memory; and --raw of them (--only raw measures these rows alone).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "testing/d88_builder.h"
#include "testing/fat_volume.h"
#include "testing/hubasic_disk.h"
#include "testing/run_tool.h"

namespace fs = std::filesystem;

namespace {

using d88test::Bytes;

constexpr int kImages = 64;
constexpr int kSlots = 80;
constexpr int kFilesPerImage = 30;

constexpr int kArchiveContainers = 2048;
constexpr int kDiskFiles = 100;  // files written onto one disk

struct Options {
  std::string tool = d88test::toolPath();
  std::string packTool = d88test::packToolPath();
  // A disk file system, away from wherever the benchmark is started: its
  // files never land in a working tree.
  fs::path disk = fs::exists("/var/tmp") ? fs::path("/var/tmp") : fs::temp_directory_path();
  int runs = 9;
  int scale = 1;
  std::string only;  // "raw": the --raw rows of the crafted shapes alone
};

// ---------------------------------------------------------------- processes

struct Measure {
  double seconds = 0;
  long peakKb = 0;
  int status = -1;
  long long bytesRead = 0;  // rchar
  long long readCalls = 0;  // syscr
  long long writeCalls = 0;  // syscw
};

// Runs `argv` in `workDir` with standard output and error on the null device.
Measure run(const std::vector<std::string>& argv, const fs::path& workDir) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::fflush(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0 || chdir(workDir.c_str()) != 0) _exit(127);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execvp(args[0], args.data());
    _exit(127);
  }
  Measure m;
  // Waits without reaping, so that the process's I/O accounting can be read.
  siginfo_t info{};
  waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  for (std::string key; io >> key;) {
    long long value = 0;
    io >> value;
    if (key == "rchar:") m.bytesRead = value;
    if (key == "syscr:") m.readCalls = value;
    if (key == "syscw:") m.writeCalls = value;
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  m.peakKb = usage.ru_maxrss;
  m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return m;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Runs `argv` `runs` times, each in a fresh empty directory inside `parent`,
// and returns the median time and the largest peak memory.
// Runs each of `commands` `runs` times, taking turns (first, second, ...,
// first again), each run in a fresh directory under `parent`, so that a
// machine that slows down or speeds up during the measurement weighs on all
// of them alike. Returns one Measure per command: the median time, the
// largest peak, and the last run's status and I/O counts.
std::vector<Measure> medianRuns(const std::vector<std::vector<std::string>>& commands,
                                const fs::path& parent, int runs) {
  std::vector<std::vector<double>> times(commands.size());
  std::vector<Measure> result(commands.size());
  const fs::path work = parent / "work";
  for (int i = 0; i < runs; ++i) {
    for (size_t c = 0; c < commands.size(); ++c) {
      fs::remove_all(work);
      fs::create_directory(work);
      // No writeback of an earlier run's files goes on during this one.
      sync();
      const long peak = result[c].peakKb;
      result[c] = run(commands[c], work);
      result[c].peakKb = std::max(peak, result[c].peakKb);
      times[c].push_back(result[c].seconds);
    }
  }
  fs::remove_all(work);
  for (size_t c = 0; c < commands.size(); ++c) result[c].seconds = median(times[c]);
  return result;
}

// ---------------------------------------------------------------- containers

// A volume of `files` files of random bytes of about `clusters` clusters
// each, dated; their contents also go to `sourceDir` with the same times.
d88test::Image randomVolume(std::mt19937& random, int files, int clusters,
                            const fs::path& sourceDir,
                            std::vector<std::string>* names) {
  d88test::FatVolume volume;
  fs::create_directories(sourceDir);
  for (int f = 0; f < files; ++f) {
    Bytes content(static_cast<size_t>(clusters) * 1024 - random() % 1000);
    for (uint8_t& byte : content) byte = static_cast<uint8_t>(random());
    const std::string stem = "FILE" + std::to_string(f);
    const uint16_t date = d88test::fatDate(1990 + f % 10, 1 + f % 12, 1 + f % 28);
    const uint16_t time = d88test::fatTime(f % 24, f % 60, 2 * (f % 30));
    volume.addFile(stem, "BIN", content, date, time);
    const fs::path file = sourceDir / (stem + ".BIN");
    d88test::writeFile(file.string(), content);
    std::tm local{};
    local.tm_year = 90 + f % 10;
    local.tm_mon = f % 12;
    local.tm_mday = 1 + f % 28;
    local.tm_hour = f % 24;
    local.tm_min = f % 60;
    local.tm_sec = 2 * (f % 30);
    local.tm_isdst = -1;
    const timespec times[2] = {{0, UTIME_OMIT}, {std::mktime(&local), 0}};
    utimensat(AT_FDCWD, file.c_str(), times, 0);
    if (names != nullptr) names->push_back(file.string());
  }
  return volume.image("BENCH");
}

// The plain sector image of `image`: `slots` track slots of records 1 to
// `sectors` of `size` bytes, one after the other; what the image lacks is
// zeros.
Bytes plainImage(const d88test::Image& image, int slots, int sectors, int size) {
  Bytes plain(static_cast<size_t>(slots) * sectors * size, 0);
  for (const auto& track : image.tracks) {
    if (track.first >= slots) continue;
    for (const d88test::SectorRecord& record : track.second) {
      if (record.r < 1 || record.r > sectors) continue;
      const size_t at = (static_cast<size_t>(track.first) * sectors + record.r - 1) * size;
      std::copy_n(record.data.begin(), std::min<size_t>(record.data.size(), size),
                  plain.begin() + static_cast<std::ptrdiff_t>(at));
    }
  }
  return plain;
}

// Appends `count` records of `dataSize` bytes with an ID the tool never asks
// for (size code 0) and the sector count `sectorCount`.
void appendRun(Bytes& bytes, size_t count, uint16_t dataSize, uint16_t sectorCount) {
  for (size_t i = 0; i < count; ++i) {
    const size_t at = bytes.size();
    bytes.resize(at + 16 + dataSize, 0);
    bytes[at] = static_cast<uint8_t>(i);
    bytes[at + 2] = static_cast<uint8_t>(i >> 8);
    d88test::putLe16(bytes, at + 4, sectorCount);
    d88test::putLe16(bytes, at + 14, dataSize);
  }
}

Bytes imageHeader(int32_t imageSize, const std::vector<int32_t>& trackOffsets) {
  Bytes header(688, 0);
  d88test::putLe32(header, 0x1C, static_cast<uint32_t>(imageSize));
  for (size_t slot = 0; slot < trackOffsets.size(); ++slot) {
    d88test::putLe32(header, 0x20 + 4 * slot, static_cast<uint32_t>(trackOffsets[slot]));
  }
  return header;
}

// 64 images of `perImage` bytes, each one run of records that never stop a
// walk, its track slots pointing into the run `stride` records apart.
Bytes runsPerImage(size_t perImage, uint16_t dataSize, size_t stride) {
  Bytes container;
  const size_t records = (perImage - 688) / (16 + dataSize);
  for (int i = 0; i < kImages; ++i) {
    std::vector<int32_t> offsets;
    for (int slot = 0; slot < kSlots; ++slot) {
      offsets.push_back(static_cast<int32_t>(688 + slot * stride * (16 + dataSize)));
    }
    Bytes image = imageHeader(static_cast<int32_t>(688 + records * (16 + dataSize)), offsets);
    appendRun(image, records, dataSize, 65535);
    container.insert(container.end(), image.begin(), image.end());
  }
  return container;
}

// One run filling the file in image 0; images 1 to 63 follow it and point
// back into it. With `cut`, every record's count stops a walk at once and the
// slots are spread over the whole run; otherwise the counts never stop a walk
// and all slots point near its start.
Bytes sharedRun(size_t totalSize, bool cut) {
  const size_t records = (totalSize - kImages * 688) / 16;
  const int32_t runBytes = static_cast<int32_t>(records * 16);
  std::vector<int32_t> forward;
  for (int slot = 0; slot < kSlots; ++slot) forward.push_back(688 + 16 * 3 * slot);
  Bytes container = imageHeader(688 + runBytes, forward);
  appendRun(container, records, 0, cut ? 1 : 65535);
  const size_t stride = records / ((kImages - 1) * kSlots);
  for (int i = 1; i < kImages; ++i) {
    const int64_t imageOffset = static_cast<int64_t>(container.size());
    std::vector<int32_t> back;
    for (int slot = 0; slot < kSlots; ++slot) {
      const int64_t record = cut ? static_cast<int64_t>(((i - 1) * kSlots + slot) * stride)
                                 : 3 * slot + i;
      back.push_back(static_cast<int32_t>(688 + 16 * record - imageOffset));
    }
    const Bytes header = imageHeader(688, back);
    container.insert(container.end(), header.begin(), header.end());
  }
  return container;
}

// ---------------------------------------------------------------- printing

void row(const char* what, double value, const char* unit, double against,
         const char* againstWhat, double bound, bool upper) {
  const double ratio = value / against;
  std::printf("  %-44s %9.2f %-3s vs %9.2f %-3s %-24s ratio %6.2f  bound %s%.2f %s\n",
              what, value, unit, against, unit, againstWhat, ratio, upper ? "<=" : ">=",
              bound, (upper ? ratio <= bound : ratio >= bound) ? "ok" : "MISSED");
}

// The crafted shapes, as the rows name them.
const char* const kShapes[] = {
    "empty records, every slot at its run's start",
    "1 KB records whose counts never stop a walk",
    "slots 3 records apart in one run per image",
    "64 images, every slot into one shared run",
    "runs cut after one record, slots spread over them",
};

void measureRawShapes(const Options& options, const fs::path& memoryRoot, double benignMb) {
  // --raw of the shapes that no file system reads, each dumped record by
  // record: empty records (nothing to write), 1 KB records whose counts
  // never stop a walk, and 64 images whose every slot leads into one shared
  // run. Time per MB against the benign plain run's, the bytes written
  // against twice the file's size, and peak memory.
  std::printf("Any shape, --raw: the same containers dumped; median of %d runs\n", options.runs);
  const int rawShapes[] = {1, 2, 4};
  const fs::path rawOut = memoryRoot / "raw";
  std::vector<std::vector<std::string>> rawCommands = {
      {options.tool, (memoryRoot / "benign.d88").string()}};
  for (const int s : rawShapes) {
    rawCommands.push_back({options.tool, "--raw", "-d", rawOut.string(),
                           (memoryRoot / ("shape" + std::to_string(s) + ".d88")).string()});
  }
  fs::create_directories(rawOut);
  const std::vector<Measure> rawMeasured = medianRuns(rawCommands, memoryRoot, options.runs);
  const double rawBenignPerMb = rawMeasured[0].seconds * 1000 / benignMb;
  for (size_t k = 0; k < std::size(rawShapes); ++k) {
    const fs::path shape = rawCommands[k + 1].back();
    const double mb = static_cast<double>(fs::file_size(shape)) / (1 << 20);
    // What the last run wrote: every NN.img, dumped anew by each run.
    fs::remove_all(rawOut);
    fs::create_directories(rawOut);
    run(rawCommands[k + 1], memoryRoot);
    uintmax_t written = 0;
    for (const auto& e : fs::directory_iterator(rawOut)) written += fs::file_size(e.path());
    const Measure& m = rawMeasured[k + 1];
    row(kShapes[rawShapes[k] - 1], m.seconds * 1000 / mb, "ms", rawBenignPerMb, "benign per MB",
        2.0, true);
    row("", static_cast<double>(written) / (1 << 20), "MB", 2 * mb, "twice the file", 1.0, true);
    std::printf("  %-44s %9.1f MB peak memory (bound 64)\n", "", m.peakKb / 1024.0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--tool") options.tool = argv[i + 1];
    else if (flag == "--pack-tool") options.packTool = argv[i + 1];
    else if (flag == "--disk") options.disk = argv[i + 1];
    else if (flag == "--runs") options.runs = std::max(1, std::atoi(argv[i + 1]));
    else if (flag == "--scale") options.scale = std::max(1, std::atoi(argv[i + 1]));
    else if (flag == "--only") options.only = argv[i + 1];
  }
  const fs::path memory = "/dev/shm";
  const fs::path diskRoot = options.disk / ("d88unpack-bench-" + std::to_string(getpid()));
  const fs::path memoryRoot = memory / ("d88unpack-bench-" + std::to_string(getpid()));
  const bool haveMtools = std::system("command -v mcopy >/dev/null && command -v mformat >/dev/null") == 0;

  // Everything is made by a child, so that this process stays small: a
  // forked run's peak memory counts the pages it inherits.
  std::fflush(nullptr);
  const pid_t maker = fork();
  if (maker == 0) {
    for (const fs::path& root : {diskRoot, memoryRoot}) {
      std::mt19937 random(1);
      std::vector<d88test::Image> images;
      std::string script = "cat " + (root / "benign.d88").string() + " >/dev/null\n";
      for (int i = 0; i < kImages; ++i) {
        std::vector<std::string> names;
        images.push_back(randomVolume(random, kFilesPerImage, 12,
                                      root / "src" / std::to_string(i), &names));
        script += "cp --remove-destination --preserve=timestamps";
        for (const std::string& name : names) script += " " + name;
        script += " .\n";
      }
      const Bytes benign = d88test::buildContainer(images);
      d88test::writeFile((root / "benign.d88").string(), benign);
      d88test::writeFile((root / "limit.sh").string(), Bytes(script.begin(), script.end()));
      // One disk: 15 files in the tool's geometry, and the same files in a
      // raw image of that geometry for mcopy.
      std::vector<std::string> names;
      std::mt19937 oneRandom(2);
      const d88test::Image one = randomVolume(oneRandom, 15, 20, root / "src1", &names);
      d88test::writeFile((root / "one.d88").string(), d88test::buildImage(one));
      d88test::writeFile((root / "one-plain.img").string(), plainImage(one, 80, 5, 1024));
      // An X1 disk of 12 files, in both forms: its 327,680 bytes fit three
      // geometries, which detection tries in turn.
      d88test::HuBasicDisk x1;
      for (int f = 0; f < 12; ++f) {
        Bytes content(static_cast<size_t>(3000 + 500 * f));
        for (uint8_t& byte : content) byte = static_cast<uint8_t>(oneRandom());
        x1.addFile(0x01, "FILE" + std::to_string(f), "BIN", content);
      }
      const d88test::Image x1Image = x1.image("X1");
      d88test::writeFile((root / "x1.d88").string(), d88test::buildImage(x1Image));
      d88test::writeFile((root / "x1.2d").string(), plainImage(x1Image, 80, 16, 256));
      if (haveMtools) {
        std::string make = "mformat -C -i " + (root / "one.img").string() +
                           " -t 40 -h 2 -s 5 -S 3 :: && mcopy -m -i " +
                           (root / "one.img").string();
        for (const std::string& name : names) make += " " + name;
        make += " ::";
        if (std::system(make.c_str()) != 0) _exit(1);
      }
      // Plain images to pack: 64 disks of 40 x 2 x 16 x 256 (21 MB), each
      // of random bytes.
      fs::create_directories(root / "plain");
      for (int k = 0; k < kImages; ++k) {
        Bytes disk(327680);
        for (uint8_t& byte : disk) byte = static_cast<uint8_t>(oneRandom());
        d88test::writeFile((root / "plain" / (std::to_string(k) + ".2d")).string(), disk);
      }
      // Files for a disk: 100 of 4 KB, each of random bytes, and a fresh
      // 2HD disk to write them onto.
      fs::create_directories(root / "files");
      for (int k = 0; k < kDiskFiles; ++k) {
        Bytes file(4096);
        for (uint8_t& byte : file) byte = static_cast<uint8_t>(oneRandom());
        d88test::writeFile((root / "files" / (std::to_string(100 + k) + ".bin")).string(), file);
      }
      const std::string format = options.packTool + " -F fat:2hd -o " + (root / "fresh.d88").string();
      if (std::system(format.c_str()) != 0) _exit(1);
      if (root != memoryRoot) continue;
      // An archive of small containers: the system track and one file each.
      fs::create_directories(root / "archive");
      for (int k = 0; k < kArchiveContainers; ++k) {
        d88test::FatVolume small;
        small.addFile("FILE" + std::to_string(k % 10), "TXT", Bytes(300 + k % 700, 0x41));
        d88test::Image image = small.image("SMALL");
        image.tracks.erase(image.tracks.find(4), image.tracks.end());
        d88test::writeFile((root / "archive" / (std::to_string(k) + ".d88")).string(),
                           d88test::buildImage(image));
      }
      const size_t crafted = benign.size() * static_cast<size_t>(options.scale);
      const size_t perImage = crafted / kImages;
      d88test::writeFile((root / "shape1.d88").string(), runsPerImage(perImage, 0, 0));
      d88test::writeFile((root / "shape2.d88").string(), runsPerImage(perImage, 1024, 0));
      d88test::writeFile((root / "shape3.d88").string(), runsPerImage(perImage, 0, 3));
      d88test::writeFile((root / "shape4.d88").string(), sharedRun(crafted, false));
      d88test::writeFile((root / "shape5.d88").string(), sharedRun(crafted, true));
    }
    _exit(0);
  }
  int makerStatus = 0;
  waitpid(maker, &makerStatus, 0);
  if (!WIFEXITED(makerStatus) || WEXITSTATUS(makerStatus) != 0) {
    std::fprintf(stderr, "could not make the containers\n");
    return 1;
  }
  const double benignMb = static_cast<double>(fs::file_size(memoryRoot / "benign.d88")) / (1 << 20);
  const int runs = options.runs;
  if (options.only == "raw") {
    measureRawShapes(options, memoryRoot, benignMb);
    fs::remove_all(diskRoot);
    fs::remove_all(memoryRoot);
    return 0;
  }

  std::printf("Many disks: benign container, %d images, %.1f MB, %d files; median of %d runs\n",
              kImages, benignMb, kImages * kFilesPerImage, runs);
  for (const fs::path& root : {diskRoot, memoryRoot}) {
    const std::vector<Measure> both = medianRuns(
        {{options.tool, (root / "benign.d88").string()}, {"sh", (root / "limit.sh").string()}},
        root, runs);
    const Measure& tool = both[0];
    const Measure& limit = both[1];
    const std::string where = root == memoryRoot ? "in memory (/dev/shm)" : "on disk (" + options.disk.string() + ")";
    std::printf("  %s\n", where.c_str());
    row("d88unpack", tool.seconds * 1000, "ms", limit.seconds * 1000, "cat + cp", 1.3, true);
  }

  // The benign container inside a zip, stored and deflated (libarchive's
  // writer), against unzip -p of it and the tool on the container unpacked.
  const bool haveZip = std::system("command -v bsdtar >/dev/null && command -v unzip >/dev/null") == 0;
  if (haveZip) {
    std::printf("Archives: the benign container in a zip, in memory; median of %d runs\n", runs);
    for (const char* method : {"store", "deflate"}) {
      const std::string zip = (memoryRoot / (std::string("benign-") + method + ".zip")).string();
      const std::string make = "cd " + memoryRoot.string() + " && bsdtar -c --format zip --options zip:compression=" +
                               method + " -f " + zip + " benign.d88";
      if (std::system(make.c_str()) != 0) continue;
      const std::string unpacked = "unzip -p " + zip + " >/dev/null && " + options.tool + " " +
                                   (memoryRoot / "benign.d88").string();
      const std::vector<Measure> both =
          medianRuns({{options.tool, zip}, {"sh", "-c", unpacked}}, memoryRoot, runs);
      if (both[0].status != 0) std::printf("  d88unpack failed: status %d\n", both[0].status);
      row(method[0] == 's' ? "d88unpack on the zip, stored" : "d88unpack on the zip, deflated",
          both[0].seconds * 1000, "ms", both[1].seconds * 1000, "unzip -p + d88unpack", 1.2, true);
    }
  }

  // d88pack of 64 plain images against cat of them into one file, in the
  // same directory of the same file system; and its peak memory, which the
  // streaming keeps small whatever the inputs' size.
  std::printf("Packing: %d plain images of 327,680 bytes (%.1f MB); median of %d runs\n",
              kImages, kImages * 327680.0 / 1e6, runs);
  for (const fs::path& root : {diskRoot, memoryRoot}) {
    std::vector<std::string> pack = {options.packTool, "-o", "out.d88"};
    std::string cat = "cat";
    for (int k = 0; k < kImages; ++k) {
      const std::string input = (root / "plain" / (std::to_string(k) + ".2d")).string();
      pack.push_back(input);
      cat += " " + input;
    }
    cat += " > out.cat";
    const std::vector<Measure> both = medianRuns({pack, {"sh", "-c", cat}}, root, runs);
    const std::string where = root == memoryRoot ? "in memory (/dev/shm)" : "on disk (" + options.disk.string() + ")";
    std::printf("  %s\n", where.c_str());
    if (both[0].status != 0) std::printf("  d88pack failed: status %d\n", both[0].status);
    row("d88pack", both[0].seconds * 1000, "ms", both[1].seconds * 1000, "cat into one file", 1.3,
        true);
    std::printf("  %-44s %9.1f MB peak memory (bound 8) %s\n", "", both[0].peakKb / 1024.0,
                both[0].peakKb <= 8 * 1024 ? "ok" : "MISSED");
  }

  // d88pack writing 100 files of 4 KB onto a fresh 2HD disk: in one run,
  // against copying the container and writing the files' bytes (bound 1.5);
  // one run a file, against the limit of rewriting the container once for
  // each file, the container copied and the file's bytes written (bound 1.2
  // of that limit itself). Each command starts from a copy of the fresh disk.
  std::printf("Files onto a disk: %d files of 4 KB onto a 2HD disk; median of %d runs\n",
              kDiskFiles, runs);
  for (const fs::path& root : {diskRoot, memoryRoot}) {
    // Each run is in a fresh directory under `root`: the inputs are there.
    const std::string fresh = "cp " + (root / "fresh.d88").string() + " w.d88 && ";
    const std::string files = (root / "files").string() + "/*.bin";
    const std::string each = "for f in " + files + "; do ";
    const std::vector<Measure> measured = medianRuns(
        {{"sh", "-c", fresh + options.packTool + " w.d88 " + files},
         {"sh", "-c", fresh + "cp w.d88 c.d88 && cat " + files + " > out.cat"},
         {"sh", "-c", fresh + each + options.packTool + " w.d88 \"$f\" || exit 1; done"},
         {"sh", "-c", fresh + each + "cp w.d88 c.d88 && cat \"$f\" > out.cat; done"}},
        root, runs);
    const std::string where = root == memoryRoot ? "in memory (/dev/shm)" : "on disk (" + options.disk.string() + ")";
    std::printf("  %s\n", where.c_str());
    if (measured[0].status != 0 || measured[2].status != 0) {
      std::printf("  d88pack failed: status %d, %d\n", measured[0].status, measured[2].status);
    }
    row("d88pack, one run", measured[0].seconds * 1000, "ms", measured[1].seconds * 1000,
        "cp + cat", 1.5, true);
    row("d88pack, one run a file", measured[2].seconds * 1000, "ms",
        measured[3].seconds * 1000, "cp + cat a file", 1.2, true);
  }

  std::printf("Read once: benign container\n");
  const Measure once = run({options.tool, (memoryRoot / "benign.d88").string()}, memoryRoot);
  const double files = kImages * kFilesPerImage;
  row("bytes read", static_cast<double>(once.bytesRead) / (1 << 20), "MB", benignMb,
      "container size", 1.1, true);
  std::printf("  %-44s %9.2f per extracted file\n", "read calls", once.readCalls / files);
  std::printf("  %-44s %9.2f per extracted file\n", "write calls", once.writeCalls / files);

  std::printf("One disk: 400 KB, 15 files; median of %d runs\n", 20 * runs);
  for (const fs::path& root : {diskRoot, memoryRoot}) {
    const std::string where = root == memoryRoot ? "in memory (/dev/shm)" : "on disk (" + options.disk.string() + ")";
    std::printf("  %s\n", where.c_str());
    std::vector<std::vector<std::string>> commands = {
        {"true"}, {options.tool, (root / "one.d88").string()}};
    if (haveMtools) {
      commands.push_back({"mcopy", "-n", "-m", "-i", (root / "one.img").string(), "::*", "."});
    }
    const std::vector<Measure> measured = medianRuns(commands, root, 20 * runs);
    const Measure& empty = measured[0];
    const Measure& oneTool = measured[1];
    if (haveMtools) {
      row("d88unpack", oneTool.seconds * 1000, "ms", measured[2].seconds * 1000, "mcopy -n -m",
          0.7, true);
    } else {
      std::printf("  d88unpack %.2f ms; mcopy not found (install mtools to compare)\n",
                  oneTool.seconds * 1000);
    }
    std::printf("  %-44s %9.2f ms\n", "an empty process (true)", empty.seconds * 1000);
  }

  // Detection lets every file system bid on every image; -f fixed reads each
  // with the fixed geometry and no bidding. The same containers, in turns.
  std::printf("What detection costs: the plain run against -f fixed, in memory; median of %d "
              "runs (one disk), %d (many)\n", 20 * runs, 5 * runs);
  {
    const std::string one = (memoryRoot / "one.d88").string();
    const std::vector<Measure> oneDisk =
        medianRuns({{options.tool, one}, {options.tool, "-f", "fixed", one}}, memoryRoot,
                   20 * runs);
    row("one disk, detection", oneDisk[0].seconds * 1000, "ms", oneDisk[1].seconds * 1000,
        "-f fixed", 1.05, true);
    const std::string benign = (memoryRoot / "benign.d88").string();
    const std::vector<Measure> manyDisks =
        medianRuns({{options.tool, benign}, {options.tool, "-f", "fixed", benign}}, memoryRoot,
                   5 * runs);
    row("many disks, detection", manyDisks[0].seconds * 1000, "ms",
        manyDisks[1].seconds * 1000, "-f fixed", 1.05, true);
  }

  // A plain sector image against its D88 form, the same disk read the same
  // way; and detection on an ambiguous size (three geometries bid) against
  // -f of the file system that wins. In turns, in memory.
  std::printf("Plain sector images, in memory; median of %d runs\n", 20 * runs);
  {
    const std::string one = (memoryRoot / "one.d88").string();
    const std::string onePlain = (memoryRoot / "one-plain.img").string();
    const std::string x1 = (memoryRoot / "x1.d88").string();
    const std::string x1Plain = (memoryRoot / "x1.2d").string();
    const std::vector<Measure> measured = medianRuns(
        {{options.tool, onePlain}, {options.tool, one}, {options.tool, x1Plain},
         {options.tool, x1}, {options.tool, "-f", "hubasic", x1Plain}},
        memoryRoot, 20 * runs);
    row("fixed geometry, 409,600 bytes", measured[0].seconds * 1000, "ms",
        measured[1].seconds * 1000, "its D88 form", 1.05, true);
    row("Hu-BASIC, 327,680 bytes", measured[2].seconds * 1000, "ms",
        measured[3].seconds * 1000, "its D88 form", 1.05, true);
    row("Hu-BASIC, 327,680 bytes, detection", measured[2].seconds * 1000, "ms",
        measured[4].seconds * 1000, "-f hubasic", 1.05, true);
  }

  // Many containers on one machine: P parallel runs against P times the
  // rate of one (ideal scaling), one process per container and one per 256
  // (-m), each catalogued (-l -j) so that nothing but the runs is timed.
  {
    const int cores = static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    std::printf("Archives: %d containers in memory, catalogued; containers per second with P "
                "parallel runs\n", kArchiveContainers);
    std::printf("  %3s %28s %28s\n", "P", "one process each: rate/ideal", "-m, 256 each: rate/ideal");
    double single[2] = {0, 0};
    for (int p = 1; p <= cores; ++p) {
      const std::string find = "find " + (memoryRoot / "archive").string() +
                               " -name '*.d88' -print0 | xargs -0 -P " + std::to_string(p);
      const std::vector<Measure> both = medianRuns(
          {{"sh", "-c", find + " -n 1 " + options.tool + " -l -j >/dev/null"},
           {"sh", "-c", find + " -n 256 " + options.tool + " -m -l -j >/dev/null"}},
          memoryRoot, 3);
      double rates[2];
      for (int form = 0; form < 2; ++form) {
        rates[form] = kArchiveContainers / both[static_cast<size_t>(form)].seconds;
        if (p == 1) single[form] = rates[form];
      }
      std::printf("  %3d %12.0f/%-8.0f (%4.2f) %12.0f/%-8.0f (%4.2f)\n", p, rates[0],
                  p * single[0], rates[0] / (p * single[0]), rates[1], p * single[1],
                  rates[1] / (p * single[1]));
    }
  }

  std::printf("Any shape: crafted containers in memory, %dx the benign size; median of %d runs\n",
              options.scale, runs);
  // The benign container and every shape take turns, so that the ratios
  // compare runs made under the same conditions.
  std::vector<std::vector<std::string>> commands = {
      {options.tool, (memoryRoot / "benign.d88").string()}};
  for (int s = 1; s <= 5; ++s) {
    commands.push_back({options.tool, (memoryRoot / ("shape" + std::to_string(s) + ".d88")).string()});
  }
  const std::vector<Measure> measured = medianRuns(commands, memoryRoot, runs);
  const double benignPerMb = measured[0].seconds * 1000 / benignMb;
  std::printf("  %-44s %9.2f ms/MB, peak %5.1f MB (bound 4)\n", "benign", benignPerMb,
              measured[0].peakKb / 1024.0);
  for (int s = 0; s < 5; ++s) {
    const double mb = static_cast<double>(fs::file_size(commands[s + 1][1])) / (1 << 20);
    const Measure& m = measured[s + 1];
    row(kShapes[s], m.seconds * 1000 / mb, "ms", benignPerMb, "benign per MB", 2.0, true);
    std::printf("  %-44s %9.1f MB peak memory (bound 64)\n", "", m.peakKb / 1024.0);
  }

  measureRawShapes(options, memoryRoot, benignMb);
  fs::remove_all(diskRoot);
  fs::remove_all(memoryRoot);
  return 0;
}
