// End to end: disks inside archives, read in place as -m reads the same
// disks unpacked; their names, and damaged, crafted and encrypted archives.
#include "tool/archive_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "examples/sample_container.h"
#include "testing/archive_builder.h"
#include "testing/d88_builder.h"
#include "testing/fat_volume.h"
#include "testing/formatted.h"
#include "testing/run_tool.h"
#include "testing/temp_dir.h"
#include "tool/messages.h"

namespace d88unpack {
namespace {

namespace fs = std::filesystem;
using d88test::ArchiveMember;
using d88test::Bytes;
using d88test::formatted;
using d88test::text;

// Every file under `directory`, by its path there, with its bytes.
std::map<std::string, Bytes> tree(const fs::path& directory) {
  std::map<std::string, Bytes> files;
  if (!fs::exists(directory)) return files;
  for (const auto& e : fs::recursive_directory_iterator(directory)) {
    const std::string name = fs::relative(e.path(), directory).generic_string();
    files[name] = e.is_regular_file() ? *d88test::readFile(e.path().string()) : text("(dir)");
  }
  return files;
}

// `text` with every `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// A second disk: one image with two files.
Bytes otherDisk() {
  d88test::FatVolume volume;
  volume.addFile("GAME", "BAS", text("10 PRINT\r\n"));
  volume.addFile("DATA", "BIN", Bytes(3000, 0x5A));
  return d88test::buildImage(volume.image());
}

class ArchiveRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!buildReadsArchives()) GTEST_SKIP() << "this build reads no archives";
  }

  // Runs the tool with `arguments` in a fresh directory `name` under the
  // root.
  d88test::ToolRun run(const std::string& name, std::vector<std::string> arguments) {
    fs::create_directories(root_.path() / name);
    arguments.insert(arguments.begin(), "d88unpack");
    return d88test::runTool(arguments, (root_.path() / name).string());
  }
  std::string put(const std::string& name, const Bytes& bytes) {
    const std::string path = root_.file(name);
    d88test::writeFile(path, bytes);
    return path;
  }

  d88test::TempDir root_;
};

// Every mode on a zip of two disks and a text file gives what -m gives on
// the two disks unpacked: the same listing (the containers named
// ARCHIVE/MEMBER), the same files in the same directories, the same status.
TEST_F(ArchiveRunTest, EveryModeAsOnTheDisksUnpacked) {
  const Bytes sample = d88test::sampleContainer();
  const Bytes other = otherDisk();
  const std::string unpackedA = put("Disk A.d88", sample);
  const std::string unpackedB = put("disk_b.2d", other);
  const std::vector<ArchiveMember> members = {
      {"game/Disk A.d88", sample},
      {"game/readme.txt", text("read me\n")},
      {"game/", {}},
      {"disk_b.2d", other},
  };
  const std::string zip = put("game.zip", d88test::buildZip(members));
  const std::string tarGz = put("game.tar.gz", d88test::gzipped(d88test::buildTar(members)));
  const std::vector<std::vector<std::string>> modes = {
      {},           {"-l"},          {"-t"},        {"-p"},          {"--raw", "-d", "out"},
      {"--info"},   {"-l", "-j"},    {"-s", "-v"},  {"-a", "-d", "x"}, {"-l", "-i", "2"},
      {"-l", "-u"},
  };
  int runs = 0;
  for (const std::string& archive : {zip, tarGz}) {
    for (const auto& mode : modes) {
      const std::string at = std::to_string(runs++);
      std::vector<std::string> many = {"-m"};
      many.insert(many.end(), mode.begin(), mode.end());
      many.push_back(unpackedA);
      many.push_back(unpackedB);
      const d88test::ToolRun expected = run("many" + at, many);
      std::vector<std::string> inPlace = mode;
      inPlace.push_back(archive);
      const d88test::ToolRun result = run("archive" + at, inPlace);
      std::string out = replaced(expected.out, unpackedA, archive + "/Disk A.d88");
      out = replaced(out, unpackedB, archive + "/disk_b.2d");
      std::string err = replaced(expected.err, unpackedA, archive + "/Disk A.d88");
      err = replaced(err, unpackedB, archive + "/disk_b.2d");
      if (mode == std::vector<std::string>{"-s", "-v"}) {
        err = formatted(kArchiveMemberPassedOver, (archive + "/readme.txt").c_str()) + err;
      }
      EXPECT_EQ(result.status, expected.status) << archive << " " << at;
      EXPECT_EQ(result.out, out) << archive << " " << at;
      EXPECT_EQ(result.err, err) << archive << " " << at;
      EXPECT_EQ(tree(root_.path() / ("archive" + at)), tree(root_.path() / ("many" + at)))
          << archive << " " << at;
    }
  }
  // NAMEs select in every disk of the archive.
  const d88test::ToolRun selected = run("names", {"-l", zip, "*.BAS", "NOTES.TXT"});
  EXPECT_EQ(selected.status, 2);  // each disk lacks one of them
  EXPECT_EQ(selected.out, "d88unpack: " + zip + "/Disk A.d88\n"
            "NOTES.TXT          14 1991/11/03 18:46:00 A    \n"
            "d88unpack: " + zip + "/disk_b.2d\n"
            "GAME.BAS           10 1980/00/00 00:00:00 A    \n");
  // -m takes archives among its operands; every name is unique across them.
  const d88test::ToolRun result = run("mixed", {"-m", "-l", unpackedA, zip});
  EXPECT_EQ(result.status, 0);
  const d88test::ToolRun extracted = run("mixed2", {"-m", unpackedA, zip, tarGz});
  EXPECT_EQ(extracted.status, 0);
  std::vector<std::string> directories;
  for (const auto& e : fs::directory_iterator(root_.path() / "mixed2")) {
    directories.push_back(e.path().filename().string());
  }
  std::sort(directories.begin(), directories.end());
  EXPECT_EQ(directories, (std::vector<std::string>{"Disk A", "Disk A~2", "Disk A~3", "disk_b",
                                                   "disk_b~2"}));
}

// A single compressed disk is the disk of its name; a name is data: only
// its last component names the directory, a Shift_JIS name is converted
// under -u, a UTF-8 one comes as it is, and an unsafe one makes nothing.
TEST_F(ArchiveRunTest, MemberNames) {
  const Bytes disk = otherDisk();
  const std::string gz = put("menu.d88.gz", d88test::gzipped(disk));
  d88test::ToolRun result = run("gz", {"-l", "-j", gz});
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.out.find("{\"container\":\"" + gz + "/menu.d88\",\"image\":1,"),
            std::string::npos)
      << result.out;
  result = run("gz", {gz});
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(fs::exists(root_.path() / "gz/menu/GAME.BAS"));

  const std::string game = "\x83Q\x81[\x83\x80";  // "ゲーム" in Shift_JIS
  const std::string gameUtf8 = "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0";
  const std::string zip = put("names.zip", d88test::buildZip({
      {"../../" + game + ".d88", disk},
      {"x/" + gameUtf8 + "2.d88", disk, 0x800},
      {"\x01.d88", disk},
  }));
  result = run("stored", {zip});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, formatted("%s: ", (zip + "/\x01.d88").c_str()) + kUnsafeName);
  EXPECT_EQ(tree(root_.path() / "stored").count(game + "/GAME.BAS"), 1u);
  EXPECT_EQ(tree(root_.path() / "stored").count(gameUtf8 + "2/GAME.BAS"), 1u);
  EXPECT_EQ(tree(root_.path()).count("GAME.BAS"), 0u);
  result = run("utf8", {"-u", "-l", zip});
  EXPECT_EQ(result.status, 0);
  result = run("utf8", {"-u", zip});
  EXPECT_EQ(tree(root_.path() / "utf8").count(gameUtf8 + "/GAME.BAS"), 1u);
  EXPECT_EQ(tree(root_.path() / "utf8").count(gameUtf8 + "2/GAME.BAS"), 1u);
  result = run("json", {"-l", "-j", zip});
  EXPECT_NE(result.out.find("{\"container\":\"" + zip + "/" + gameUtf8 + ".d88\""),
            std::string::npos);
}

// What cannot be read is reported, status 2, and every disk before it is
// read all the same.
TEST_F(ArchiveRunTest, DamagedCraftedAndEncrypted) {
  const Bytes disk = otherDisk();
  const std::string listing =
      "GAME.BAS           10 1980/00/00 00:00:00 A    \n"
      "DATA.BIN         3000 1980/00/00 00:00:00 A    \n";
  // Cut inside its second member: the first is read.
  Bytes zip = d88test::buildZip({{"a.d88", disk}, {"b.d88", disk}});
  zip.resize(disk.size() + 100);
  const std::string cut = put("cut.zip", zip);
  d88test::ToolRun result = run("cut", {"-l", cut});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "d88unpack: " + cut + "/a.d88\n" + listing);
  // The message ends in libarchive's reason, in parentheses.
  std::string stopped = formatted(kArchiveDamaged, (cut + "/b.d88").c_str(), "");
  stopped.erase(stopped.size() - 3);
  EXPECT_EQ(result.err.rfind(stopped, 0), 0u) << result.err;

  // An encrypted member, a member declared as 4 GiB (its data missing), no
  // disk at all.
  const std::string locked =
      put("locked.zip", d88test::buildZip({{"a.d88", disk, 1}, {"b.d88", disk}}));
  result = run("locked", {"-l", locked});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "d88unpack: " + locked + "/b.d88\n" + listing);
  EXPECT_EQ(result.err, formatted(kArchiveMemberEncrypted, (locked + "/a.d88").c_str()));

  ArchiveMember huge{"huge.d88", {}};
  huge.declaredSize = int64_t{4} << 30;
  const std::string bomb = put("bomb.tar", d88test::buildTar({{"a.d88", disk}, huge}));
  result = run("bomb", {"-l", bomb});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "d88unpack: " + bomb + "/a.d88\n" + listing);
  EXPECT_EQ(result.err.rfind(formatted(kArchiveMemberTooLarge, (bomb + "/huge.d88").c_str(),
                                       "2147483648"),
                             0),
            0u)
      << result.err;

  const std::string noDisk =
      put("text.zip", d88test::buildZip({{"readme.txt", text("hi")}}));
  result = run("text", {"-v", noDisk});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, formatted(kArchiveMemberPassedOver, (noDisk + "/readme.txt").c_str()) +
                            formatted(kArchiveNoDisk, noDisk.c_str()));
  EXPECT_TRUE(tree(root_.path() / "text").empty());

  // A file of no kind stays refused as before.
  const std::string plain = put("plain.bin", Bytes(1000, 0x41));
  result = run("plain", {plain});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, formatted(kNotDiskImage, plain.c_str()));
}

// d88pack takes an archive as its disks in order, as it takes the disks
// unpacked; one it cannot read whole makes nothing.
TEST_F(ArchiveRunTest, PackTakesArchives) {
  const Bytes sample = d88test::sampleContainer();
  const Bytes other = otherDisk();
  const std::string a = put("a.d88", sample);
  const std::string b = put("b.2d", other);
  const Bytes zip = d88test::buildZip({{"x/a.d88", sample}, {"r.txt", text("hi")}, {"b.2d", other}});
  const std::string archive = put("disks.zip", zip);
  const std::string work = root_.path().string();
  d88test::ToolRun direct = d88test::runPackTool({"-o", "direct.d88", a, b}, work);
  d88test::ToolRun packed = d88test::runPackTool({"-o", "packed.d88", archive}, work);
  EXPECT_EQ(direct.status, 0);
  EXPECT_EQ(packed.status, 0);
  EXPECT_EQ(packed.err, "");
  EXPECT_EQ(d88test::readFile(root_.file("packed.d88")), d88test::readFile(root_.file("direct.d88")));

  Bytes cutZip = zip;
  cutZip.resize(sample.size() / 2);
  const std::string cut = put("cut.zip", cutZip);
  packed = d88test::runPackTool({"-o", "cut.d88", cut}, work);
  EXPECT_EQ(packed.status, 1);
  std::string stopped = formatted(kArchiveDamaged, (cut + "/a.d88").c_str(), "");
  stopped.erase(stopped.size() - 3);
  EXPECT_EQ(packed.err.rfind(stopped, 0), 0u) << packed.err;
  EXPECT_FALSE(fs::exists(root_.file("cut.d88")));
}

// Archives of the kinds made by libarchive's own writer, where its program
// is at hand: a deflated zip and a 7z; and one made by zip with a password.
TEST_F(ArchiveRunTest, CompressedKinds) {
  if (std::system("bsdtar --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no bsdtar";
  const std::string disk = put("disk.d88", otherDisk());
  for (const std::string kind : {"zip", "7zip"}) {
    const std::string archive = root_.file("disk." + kind);
    const std::string command = "cd '" + root_.path().string() + "' && bsdtar -c --format " +
                                kind + " -f '" + archive + "' disk.d88";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const d88test::ToolRun result = run(kind, {"-t", archive});
    EXPECT_EQ(result.status, 0) << kind;
    EXPECT_EQ(result.err, "") << kind;
    EXPECT_NE(result.out.find("DATA.BIN"), std::string::npos) << kind;
  }
  // A zip with a password, where zip is at hand.
  if (std::system("zip -v >/dev/null 2>&1") != 0) return;
  const std::string locked = root_.file("locked.zip");
  const std::string command = "cd '" + root_.path().string() + "' && zip -q -P secret '" +
                              locked + "' disk.d88";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const d88test::ToolRun result = run("locked", {"-l", locked});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, formatted(kArchiveMemberEncrypted, (locked + "/disk.d88").c_str()) +
                            formatted(kArchiveNoDisk, locked.c_str()));
}

}  // namespace
}  // namespace d88unpack
