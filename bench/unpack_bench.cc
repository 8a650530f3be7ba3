// Times the built d88unpack on a benign container and on containers crafted
// to be slow, all of about the same size, and reports time per MB of input,
// the ratio of each crafted case to the benign one, and peak memory.
// Run by hand; it is not a pass/fail test.
//
//   unpack_bench [PATH_TO_D88UNPACK] [RUNS]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <iterator>
#include <string>
#include <vector>

#include "testing/d88_builder.h"
#include "testing/fat_volume.h"
#include "testing/run_tool.h"
#include "testing/temp_dir.h"

namespace {

using d88test::Bytes;

constexpr int kImages = 64;
constexpr int kSlots = 80;

// 64 images, each a full volume: 30 files of 12 clusters of random bytes.
Bytes benign() {
  std::mt19937 random(1);
  std::vector<d88test::Image> images;
  for (int i = 0; i < kImages; ++i) {
    d88test::FatVolume volume;
    for (int f = 0; f < 30; ++f) {
      Bytes content(12 * 1024 - static_cast<size_t>(random() % 1000));
      for (uint8_t& byte : content) byte = static_cast<uint8_t>(random());
      volume.addFile("FILE" + std::to_string(f), "BIN", content);
    }
    images.push_back(volume.image("BENIGN"));
  }
  return d88test::buildContainer(images);
}

// Appends `count` records of `dataSize` bytes with an ID the tool never asks
// for (size code 0) and a sector count that never fires the stop rule before
// the walk's own limit.
void appendRun(Bytes& bytes, size_t count, uint16_t dataSize) {
  for (size_t i = 0; i < count; ++i) {
    const size_t at = bytes.size();
    bytes.resize(at + 16 + dataSize, 0);
    bytes[at] = static_cast<uint8_t>(i);
    bytes[at + 2] = static_cast<uint8_t>(i >> 8);
    d88test::putLe16(bytes, at + 4, 65535);
    d88test::putLe16(bytes, at + 14, dataSize);
  }
}

Bytes imageHeader(int32_t imageSize,
                  const std::vector<int32_t>& trackOffsets) {
  Bytes header(688, 0);
  d88test::putLe32(header, 0x1C, static_cast<uint32_t>(imageSize));
  for (size_t slot = 0; slot < trackOffsets.size(); ++slot) {
    d88test::putLe32(header, 0x20 + 4 * slot,
                     static_cast<uint32_t>(trackOffsets[slot]));
  }
  return header;
}

// 64 images of `perImage` bytes, each one run of records laid out by
// appendRun, its track slots pointing into the run `stride` records apart.
Bytes runsPerImage(size_t perImage, uint16_t dataSize, size_t stride) {
  Bytes container;
  const size_t records = (perImage - 688) / (16 + dataSize);
  for (int i = 0; i < kImages; ++i) {
    std::vector<int32_t> offsets;
    for (int slot = 0; slot < kSlots; ++slot) {
      offsets.push_back(static_cast<int32_t>(688 + slot * stride * (16 + dataSize)));
    }
    Bytes image = imageHeader(static_cast<int32_t>(688 + records * (16 + dataSize)), offsets);
    appendRun(image, records, dataSize);
    container.insert(container.end(), image.begin(), image.end());
  }
  return container;
}

// One run filling the file, reached from every slot of 64 images: image 0
// holds the run, images 1 to 63 follow it and point back into it.
Bytes sharedRun(size_t totalSize) {
  const size_t records = (totalSize - kImages * 688) / 16;
  const int32_t runBytes = static_cast<int32_t>(records * 16);
  std::vector<int32_t> forward;
  for (int slot = 0; slot < kSlots; ++slot) forward.push_back(688 + 16 * 3 * slot);
  Bytes container = imageHeader(688 + runBytes, forward);
  appendRun(container, records, 0);
  for (int i = 1; i < kImages; ++i) {
    const int32_t imageOffset = static_cast<int32_t>(container.size());
    std::vector<int32_t> back;
    for (int slot = 0; slot < kSlots; ++slot) {
      back.push_back(688 + 16 * (3 * slot + i) - imageOffset);
    }
    const Bytes header = imageHeader(688, back);
    container.insert(container.end(), header.begin(), header.end());
  }
  return container;
}

struct Measure {
  double seconds;
  long peakKb;
  int status;
};

Measure runOnce(const std::string& tool, const std::string& input) {
  const d88test::TempDir work;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null < 0 || chdir(work.path().c_str()) != 0) _exit(127);
    dup2(null, 1);
    dup2(null, 2);
    execl(tool.c_str(), tool.c_str(), input.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return {seconds, usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

}  // namespace

int main(int argc, char** argv) {
  const std::string tool = argc > 1 ? argv[1] : d88test::toolPath();
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const d88test::TempDir inputs;

  // The containers are made and written by a child process, so that this
  // one stays small: a forked run's peak memory counts what it inherits.
  const char* const names[] = {
      "benign: 64 images full of files",
      "empty records, every slot at the start of its image's run",
      "1 KB records whose counts never stop the walk",
      "slots 3 records apart in one run per image",
      "64 images, every slot into one shared run",
  };
  const auto pathOf = [&](size_t i) {
    return inputs.file("case" + std::to_string(i) + ".d88");
  };
  std::fflush(nullptr);
  const pid_t maker = fork();
  if (maker == 0) {
    const Bytes bytes = benign();
    d88test::writeFile(pathOf(0), bytes);
    const size_t perImage = bytes.size() / kImages;
    d88test::writeFile(pathOf(1), runsPerImage(perImage, 0, 0));
    d88test::writeFile(pathOf(2), runsPerImage(perImage, 1024, 0));
    d88test::writeFile(pathOf(3), runsPerImage(perImage, 0, 3));
    d88test::writeFile(pathOf(4), sharedRun(bytes.size()));
    _exit(0);
  }
  int makerStatus = 0;
  waitpid(maker, &makerStatus, 0);
  if (!WIFEXITED(makerStatus) || WEXITSTATUS(makerStatus) != 0) {
    std::fprintf(stderr, "could not make the containers\n");
    return 1;
  }
  struct Case {
    std::string name;
    std::string path;
    double mb;
  };
  std::vector<Case> cases;
  for (size_t i = 0; i < std::size(names); ++i) {
    cases.push_back({names[i], pathOf(i),
                     static_cast<double>(std::filesystem::file_size(pathOf(i))) /
                         (1 << 20)});
  }

  std::printf("%-58s %8s %10s %8s %9s\n", "container", "MB", "ms/MB", "ratio",
              "peak MB");
  double benignPerMb = 0;
  for (const Case& c : cases) {
    Measure best{1e9, 0, 0};
    for (int run = 0; run < runs; ++run) {
      const Measure m = runOnce(tool, c.path);
      best.seconds = std::min(best.seconds, m.seconds);
      best.peakKb = std::max(best.peakKb, m.peakKb);
      best.status = m.status;
    }
    const double perMb = best.seconds * 1000 / c.mb;
    if (benignPerMb == 0) benignPerMb = perMb;
    std::printf("%-58s %8.1f %10.2f %8.2f %9.1f%s\n", c.name.c_str(), c.mb,
                perMb, perMb / benignPerMb, best.peakKb / 1024.0,
                best.status == 0 ? "" : "  (exit status not 0)");
  }
  return 0;
}
