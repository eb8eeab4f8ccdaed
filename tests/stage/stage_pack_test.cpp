// Stage packs: pack.txt and the folder of stage sources read and checked
// whole, every fault listed as FILE:LINE: error: ...
#include "stage/stage_pack.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/scratch_folder.h"

namespace kolvar {
namespace {

namespace fs = std::filesystem;

TEST(PackInfoTest, ReadsTheKeysAndListsEveryFault) {
  struct Case {
    std::string text;
    PackInfo info;
    std::vector<std::string> faults;
  };
  const Case cases[] = {
      {"; a comment\nname: Deep\n\nauthor:  Ann \ndescription: Down: below\n",
       {"Deep", "Ann", "Down: below"},
       {}},
      {"name: Deep\r\nauthor: Ann\r\n", {"Deep", "Ann", ""}, {}},
      {"name: A\nname: B\nauthor: C\n",
       {"A", "C", ""},
       {"p.txt:2: error: second 'name:' line (the first is on line 1)"}},
      {"title: A\nauthor C\n",
       {},
       {"p.txt:1: error: unknown key 'title' (expected name, author or description)",
        "p.txt:2: error: expected 'key: value' (name, author or description), got 'author C'",
        "p.txt:2: error: no 'name:' line", "p.txt:2: error: no 'author:' line"}},
      {"name:\nauthor: \x01x\n",
       {},
       {"p.txt:1: error: the name is empty",
        "p.txt:2: error: the author holds a control character"}},
      {"", {}, {"p.txt:1: error: no 'name:' line", "p.txt:1: error: no 'author:' line"}},
      {"name: " + std::string(61, 'n') + "\nauthor: a\n",
       {"", "a", ""},
       {"p.txt:1: error: the name is 61 characters long; at most 60"}},
      // An editor's byte-order mark; text quoted from the file as \xNN;
      // a C1 control character (C2 9B starts an escape on some terminals)
      // and bytes that are not UTF-8 refused in the name.
      {"\xEF\xBB\xBFname: Deep\nauthor: Ann\n", {"Deep", "Ann", ""}, {}},
      {"na\x1b]0;owned\x07me: x\nauthor: A\nname \x1b[2J\n",
       {"", "A", ""},
       {"p.txt:1: error: unknown key 'na\\x1B]0;owned\\x07me' (expected name, author or "
        "description)",
        "p.txt:3: error: expected 'key: value' (name, author or description), got 'name "
        "\\x1B[2J'",
        "p.txt:3: error: no 'name:' line"}},
      {"name: a\xC2\x9B"
       "b\nauthor: \xFF\n",
       {},
       {"p.txt:1: error: the name holds a control character",
        "p.txt:2: error: the author is not valid UTF-8"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> faults;
    const PackInfo info = ParsePackInfo(c.text, "p.txt", faults);
    EXPECT_EQ(faults, c.faults) << c.text;
    EXPECT_EQ(info.name, c.info.name) << c.text;
    EXPECT_EQ(info.author, c.info.author) << c.text;
    EXPECT_EQ(info.description, c.info.description) << c.text;
  }
}

// A stage of one corridor, the chest and the exit door on it; `wall` fills
// the rest of the first rows.
std::string Corridor(const std::string& title, char wall = '#') {
  const std::string side(22, '_');
  std::string text = "title: " + title + "\nmap:\n";
  text += std::string(10, wall) + side + "\n";
  text += "S....K...E" + side + "\n";
  text += std::string(1, wall) + "." + std::string(7, wall) + "." + side + "\n";
  text += std::string(1, wall) + "........." + side + "\n";
  text += std::string(10, wall) + side + "\n";
  for (int row = 5; row < 32; ++row) text += std::string(32, '_') + "\n";
  return text;
}

class StagePackTest : public ::testing::Test {
 protected:
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(folder_ / name, std::ios::binary) << text;
  }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }

  testing::ScratchFolder scratch_{"kolvar-pack"};
  fs::path folder_ = scratch_.path();
};

TEST_F(StagePackTest, CompilesEveryStageInOrder) {
  Write("pack.txt", "name: Two\nauthor: Ann\n");
  Write("stage02.txt", Corridor("Second", 'D'));
  Write("stage01.txt", Corridor("First"));
  Write("README.md", "not a stage");
  const PackResult read = ReadStagePack(folder_.string());
  ASSERT_TRUE(read.pack) << (read.faults.empty() ? "" : read.faults[0]);
  EXPECT_EQ(read.pack->info.name, "Two");
  EXPECT_EQ(read.pack->titles, (std::vector<std::string>{"First", "Second"}));
  EXPECT_EQ(read.pack->files, (std::vector<std::string>{Path("stage01.txt"), Path("stage02.txt")}));
  ASSERT_EQ(read.pack->stages.size(), 2u);
  // Row 1: the start door, floor, the chest and the exit door; row 0 the
  // stage's own wall.
  EXPECT_EQ(read.pack->stages[0].map[32], kStartDoor);
  EXPECT_EQ(read.pack->stages[0].map[32 + 5], kKeyChest);
  EXPECT_EQ(read.pack->stages[0].map[32 + 9], kExitDoor);
  EXPECT_EQ(read.pack->stages[1].map[0], 66);
}

TEST_F(StagePackTest, ListsEveryFaultOfTheFolder) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> faults;  // with the folder's path before each
  };
  const std::string good = Corridor("Good");
  const std::string info = "name: P\nauthor: A\n";
  std::string open_wall = good;
  // Row 3 (line 6) without its left wall.
  open_wall.replace(open_wall.find("\n#........."), 2, "\n.");
  const Case cases[] = {
      {{{"pack.txt", info}}, {": error: holds no stage sources (stage01.txt, stage02.txt, ...)"}},
      {{{"stage01.txt", good}}, {"/pack.txt: error: cannot open: No such file or directory"}},
      {{{"pack.txt", info}, {"stage01.txt", good}, {"stage03.txt", good}},
       {"/stage02.txt: error: missing: the stages are numbered from stage01.txt without a gap, "
        "and stage03.txt is there"}},
      {{{"pack.txt", info}, {"stage01.txt", good}, {"stage1.txt", good}},
       {"/stage1.txt: error: not a stage source name; stages are stage01.txt to stage99.txt"}},
      {{{"pack.txt", info}, {"stage01.txt", open_wall}},
       {"/stage01.txt:6: error: floor at column 0 row 3 touches the map's outer edge; close it "
        "with a wall"}},
      {{{"pack.txt", info}, {"stage01.txt", std::string(2 << 20, ';')}},
       {"/stage01.txt: error: is 2097152 bytes long; a stage pack's files are text of at most "
        "1 MiB"}},
  };
  for (const Case& c : cases) {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    for (const auto& [name, text] : c.files) Write(name, text);
    const PackResult read = ReadStagePack(folder_.string());
    std::vector<std::string> expected;
    for (const std::string& fault : c.faults) expected.push_back(folder_.string() + fault);
    EXPECT_EQ(read.faults, expected) << c.files.size() << " files";
    EXPECT_FALSE(read.pack);
  }
  EXPECT_EQ(
      ReadStagePack(Path("none")).faults,
      (std::vector<std::string>{Path("none") + ": error: is not a folder holding a stage pack"}));
}

// Files that are odd but harmless are read; nothing of a file outside the
// pack, and no control byte of one inside it, reaches a fault's line.
TEST_F(StagePackTest, ReadsOddFilesAndPrintsNothingUnsafe) {
  const testing::ScratchFolder elsewhere("kolvar-private");
  const fs::path secret = elsewhere.Write("id_key", "-----BEGIN PRIVATE KEY-----\nSECRET\n");
  Write("pack.txt", "\xEF\xBB\xBFname: Odd\nauthor: Ann\n");
  Write("stage01.txt", "\xEF\xBB\xBF" + Corridor("Bell\x07 \x1b[2J"));
  Write("stage02.txt", Corridor("Second"));
  const PackResult read = ReadStagePack(folder_.string());
  ASSERT_TRUE(read.pack) << (read.faults.empty() ? "" : read.faults[0]);
  EXPECT_EQ(read.pack->titles, (std::vector<std::string>{"Bell\\x07 \\x1B[2J", "Second"}));

  // A link to a file inside the pack is read; one leading out of it is not.
  fs::create_symlink(folder_ / "stage02.txt", folder_ / "stage03.txt");
  fs::create_symlink(secret, folder_ / "stage04.txt");
  Write("stage05.txt", "\x1b[31mred\n" + Corridor("Fifth"));
  const PackResult refused = ReadStagePack(folder_.string());
  EXPECT_EQ(refused.faults,
            (std::vector<std::string>{
                Path("stage04.txt") + ": error: is a link to a file outside the pack's folder; "
                                      "not read",
                Path("stage05.txt") + ":1: error: expected 'key: value' (title, legend, enemy or "
                                      "map), got '\\x1B[31mred'"}));
}

}  // namespace
}  // namespace kolvar
