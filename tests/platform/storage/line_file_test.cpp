/*
 * Appends lines to a file through LineFile and compares the bytes on disk with what should be
 * there, while the LineFile is still open. The tests cover a half-written last line from earlier,
 * the size bound with its one rotated copy, a full disk, and lines that cannot be taken. A failure
 * can be seen in three places: the result of Append, the count of dropped lines and a report to a
 * callback.
 */
#include "platform/storage/line_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/small_disk.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using platform::LineFile;

namespace {

using testing_support::ReadAll;
using testing_support::TempDir;

void WriteAll(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

struct Reports {
    std::vector<std::string> seen;
    // The callback holds a pointer to this object, so a Reports has to outlive the LineFile it is
    // given to and stay where it is.
    LineFile::Reporter Sink() {
        return [this](const std::string& m) { seen.push_back(m); };
    }
};

TEST(LineFile, ATornLastLineFromAnEarlierRunIsCutOffOnOpen) {
    struct Case {
        std::string before, after;
    };
    const Case cases[] = {
        {"", "new\n"},
        {"a\nb\n", "a\nb\nnew\n"},
        {"a\nb\n{\"event\":\"Lev", "a\nb\nnew\n"},
        {"torn without any line end", "new\n"},
        {"a\n" + std::string(10000, 'x'), "a\nnew\n"},  // the tear reaches back over several blocks
    };
    for (const Case& c : cases) {
        TempDir d("glintora-lines");
        fs::path file = d.Path() / "events.jsonl";
        // The empty case makes no file, so the opening also has to cope with none being there.
        if (!c.before.empty()) WriteAll(file, c.before);
        LineFile lines(file);
        ASSERT_TRUE(lines.Append("new"));
        EXPECT_EQ(ReadAll(file), c.after) << "before: " << c.before.substr(0, 40);
    }
}

TEST(LineFile, RotatesAtTheBoundKeepingOneOlderCopy) {
    TempDir d("glintora-lines");
    fs::path file = d.Path() / "events.jsonl";
    LineFile lines(file, 100);
    const std::string line(29, 'a');  // 30 bytes with its line end
    // Three lines make 90 bytes, within the bound of 100, so nothing has been rotated yet.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(lines.Append(line));
    EXPECT_FALSE(fs::exists(lines.RotatedPath()));
    ASSERT_TRUE(lines.Append(std::string(29, 'b')));  // 120 > 100: starts afresh
    EXPECT_EQ(ReadAll(lines.RotatedPath()), line + "\n" + line + "\n" + line + "\n");
    EXPECT_EQ(ReadAll(file), std::string(29, 'b') + "\n");
    // The b line and two c lines fill 90 bytes; the third c would make 120, so b, c, c become the
    // copy and the new file holds one c.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(lines.Append(std::string(29, 'c')));
    // The second cut replaces the first copy; never more than two files.
    EXPECT_EQ(ReadAll(lines.RotatedPath()),
              std::string(29, 'b') + "\n" + std::string(29, 'c') + "\n" + std::string(29, 'c') + "\n");
    EXPECT_EQ(ReadAll(file), std::string(29, 'c') + "\n");
    EXPECT_LE(fs::file_size(file), 100u);
    // A single line longer than the bound still goes out whole.
    ASSERT_TRUE(lines.Append(std::string(150, 'd')));
    EXPECT_EQ(ReadAll(file), std::string(150, 'd') + "\n");
}

TEST(LineFile, AFullDiskIsReportedOnceAndLeavesOnlyWholeLines) {
    testing_support::SmallDisk disk(64);
    if (!disk.Mounted()) GTEST_SKIP() << disk.WhyNot();
    fs::path file = disk.Dir() / "events.jsonl";
    WriteAll(disk.Dir() / "filler", std::string(16 << 10, 'f'));
    Reports reports;
    LineFile lines(file, LineFile::kDefaultMaxBytes, reports.Sink());
    const std::string line(1000, 'e');
    int written = 0, failed = 0;
    // The conditional picks one of the two counters and the increment applies to that one.
    for (int i = 0; i < 200; ++i) (lines.Append(line) ? written : failed)++;
    ASSERT_GT(written, 10);
    ASSERT_GT(failed, 100);
    ASSERT_EQ(reports.seen.size(), 1u);
    EXPECT_NE(reports.seen[0].find(file.string()), std::string::npos);
    EXPECT_EQ(lines.DroppedLines(), static_cast<std::uint64_t>(failed));
    std::string bytes = ReadAll(file);
    // 1000 characters and a line end for each line reported as written: a line that only partly
    // fitted has to be gone.
    EXPECT_EQ(bytes.size(), static_cast<std::size_t>(written) * 1001);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.back(), '\n');

    // Space again: the same file writes on after its whole lines.
    fs::remove(disk.Dir() / "filler");
    EXPECT_TRUE(lines.Append("back"));
    EXPECT_EQ(ReadAll(file), bytes + "back\n");
}

TEST(LineFile, LinesThatCannotBeWrittenAreRefusedAndReported) {
    TempDir d("glintora-lines");
    Reports reports;
    LineFile nowhere(d.Path() / "missing-folder" / "events.jsonl", LineFile::kDefaultMaxBytes, reports.Sink());
    EXPECT_FALSE(nowhere.Append("x"));
    EXPECT_FALSE(nowhere.Append("y"));
    // The second refusal adds to the dropped lines but not to the reports. Counted before the next
    // LineFile is given the same callback.
    EXPECT_EQ(reports.seen.size(), 1u);
    EXPECT_EQ(nowhere.DroppedLines(), 2u);

    LineFile file(d.Path() / "events.jsonl", LineFile::kDefaultMaxBytes, reports.Sink());
    EXPECT_FALSE(file.Append("two\nlines"));  // would read back as two records
    EXPECT_TRUE(file.Append("one"));
    EXPECT_EQ(ReadAll(d.Path() / "events.jsonl"), "one\n");
}

}  // namespace
