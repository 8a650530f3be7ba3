// The reader's window on the container file: every read must give exactly the
// file's bytes, whichever pieces are held, and stop where the file ends;
// read through copies and seen in place alike.
#include "file_window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "testing/d88_builder.h"
#include "testing/system_differences.h"
#include "testing/temp_dir.h"

namespace d88 {
namespace {

using d88test::Bytes;

constexpr size_t kPiece = FileWindow::kPieceSize;

class FileWindowTest : public ::testing::TestWithParam<bool> {
 protected:
  // A file of `size` patterned bytes, open for reading through the window.
  void openFile(size_t size) {
    file_.resize(size);
    for (size_t i = 0; i < size; ++i) file_[i] = static_cast<uint8_t>(i * 7 + i / 251);
    const std::string path = dir_.file("container.d88");
    d88test::writeFile(path, file_);
    stream_ = std::fopen(path.c_str(), "rb");
    ASSERT_NE(stream_, nullptr);
    window_.reset(stream_, GetParam() ? static_cast<int64_t>(size) : -1);
    ASSERT_EQ(window_.inPlace(), GetParam() && !d88test::kWindows);
  }

  void TearDown() override {
    if (stream_ != nullptr) std::fclose(stream_);
  }

  // Reads [position, position + size) and checks it against the file.
  void expectRead(int64_t position, size_t size) {
    Bytes got(size + 1, 0xEE);
    const size_t count = window_.read(position, got.data(), size);
    const size_t expected =
        position >= static_cast<int64_t>(file_.size())
            ? 0
            : std::min(size, file_.size() - static_cast<size_t>(position));
    ASSERT_EQ(count, expected) << "at " << position << ", " << size << " bytes";
    for (size_t i = 0; i < count; ++i) {
      ASSERT_EQ(got[i], file_[static_cast<size_t>(position) + i]) << "at " << position + i;
    }
    EXPECT_EQ(got[size], 0xEE) << "wrote past the destination";
  }

  d88test::TempDir dir_;
  Bytes file_;
  std::FILE* stream_ = nullptr;
  FileWindow window_;
};

TEST_P(FileWindowTest, ReadsGiveTheFilesBytesUpToItsEnd) {
  openFile(6 * kPiece + 123);
  const struct {
    int64_t position;
    size_t size;
  } cases[] = {
      {0, 16},                       // the first header
      {static_cast<int64_t>(kPiece) - 5, 10},  // across two pieces
      {static_cast<int64_t>(kPiece), 3 * kPiece},  // more pieces than are held
      {static_cast<int64_t>(2 * kPiece), 2 * kPiece + 50},  // whole pieces, then part of one
      {static_cast<int64_t>(5 * kPiece), 3 * kPiece},       // whole pieces past the end
      {static_cast<int64_t>(6 * kPiece), 200},     // the short last piece
      {static_cast<int64_t>(6 * kPiece + 123), 1},  // just past the end
      {static_cast<int64_t>(9 * kPiece), 8},        // far past it
      {5, 0},
  };
  for (const auto& c : cases) expectRead(c.position, c.size);
}

TEST_P(FileWindowTest, JumpingAroundAgreesWithTheFile) {
  // Back and forth over more pieces than are held, as walks over tracks that
  // point anywhere in the file do.
  openFile(11 * kPiece + 77);
  std::mt19937 random(3);
  std::uniform_int_distribution<int64_t> position(0, static_cast<int64_t>(12 * kPiece));
  std::uniform_int_distribution<size_t> size(0, 2 * kPiece);
  for (int i = 0; i < 2000; ++i) expectRead(position(random), size(random));
}

TEST_P(FileWindowTest, NothingWithoutAStreamOrBeforeTheStart) {
  openFile(100);
  uint8_t byte = 0;
  EXPECT_EQ(window_.read(-1, &byte, 1), 0u);
  window_.reset(nullptr);
  EXPECT_EQ(window_.read(0, &byte, 1), 0u);
}

// A read of no bytes takes no destination: the headers of a record of no
// data append to an empty vector, whose data() is null (a reader fuzz
// finding, null-destination-of-record-headers).
TEST_P(FileWindowTest, NoBytesIntoNoDestination) {
  openFile(100);
  EXPECT_EQ(window_.read(10, nullptr, 0), 0u);
  EXPECT_EQ(window_.read(100, nullptr, 0), 0u);
}

TEST_P(FileWindowTest, InPlaceOnlyWhatTheFileHolds) {
  openFile(3 * kPiece + 10);
  const int64_t end = static_cast<int64_t>(file_.size());
  const struct {
    int64_t position;
    size_t size;
    bool held;
  } cases[] = {
      {0, 16, true}, {end - 10, 10, true}, {end - 10, 11, false},
      {end, 0, true}, {end, 1, false}, {-1, 1, false},
  };
  for (const auto& c : cases) {
    const uint8_t* const bytes = window_.view(c.position, c.size);
    if (!window_.inPlace() || !c.held) {
      EXPECT_EQ(bytes, nullptr) << c.position << ", " << c.size;
      continue;
    }
    ASSERT_NE(bytes, nullptr) << c.position << ", " << c.size;
    for (size_t i = 0; i < c.size; ++i) {
      ASSERT_EQ(bytes[i], file_[static_cast<size_t>(c.position) + i]);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(CopiedAndInPlace, FileWindowTest, ::testing::Bool());

}  // namespace
}  // namespace d88
