/*
 * Tests TSafeFileStream and WriteWholeFile, each in a fresh folder named after the current test.
 * TSafeFileStream takes written data and replaces its target only on Commit, leaving the old
 * contents in a backup with the given extension. The cases cover when the backup appears, file
 * modes under different umasks, writing through symbolic links and refusing read-only files.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "framework/errors.h"
#include "framework/stream.h"
#include "tests/support/test_paths.h"

namespace fs = std::filesystem;

namespace {
std::string Text(const std::string& path) {
  auto bytes = ReadWholeFile(path);
  return std::string(bytes.begin(), bytes.end());
}

void Write(const std::string& path, const std::string& text) { WriteWholeFile(path, text.data(), text.size()); }

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  // Keeps the permission bits together with the setuid, setgid and sticky bits. If stat fails,
  // info stays zeroed and the mode reads as 0.
  return info.st_mode & 07777;
}

class SafeFileStream : public testing::Test {
 protected:
  void SetUp() override {
    Dir = UniqueTempDir("safe_stream") + testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override {
    std::error_code error;
    // Owner permissions are added back before removal, and errors are gathered rather than thrown,
    // so cleanup still runs after a test has narrowed them.
    fs::permissions(Dir, fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(Dir, error);
  }
  size_t FileCount() const { return size_t(std::distance(fs::directory_iterator(Dir), fs::directory_iterator())); }
  std::string Dir;
};
}  // namespace

TEST_F(SafeFileStream, BackupIsTheReplacedFileAndComesOnlyAfterTheWrite) {
  const std::string target = Dir + "doc.vx", backup = Dir + "doc.BAK";
  Write(target, "first");
  Write(backup, "oldest");
  {
    TSafeFileStream file(target);
    file.WriteString("second");
    EXPECT_EQ(Text(backup), "oldest") << "nothing happens to the backup before the commit";
    file.Commit(".BAK");
  }
  EXPECT_EQ(Text(target), "second");
  EXPECT_EQ(Text(backup), "first");
  EXPECT_EQ(FileCount(), 2u) << "no temporary files stay behind";
}

TEST_F(SafeFileStream, NewFilesFollowTheUmaskAndReplacedOnesKeepTheirMode) {
  // The expected modes are the umask's complement within read and write: 077 leaves 0600 and 022
  // leaves 0644.
  const mode_t saved = umask(077);
  Write(Dir + "private.vx", "x");
  umask(022);
  Write(Dir + "shared.vx", "x");
  umask(saved);
  EXPECT_EQ(ModeOf(Dir + "private.vx"), 0600u);
  EXPECT_EQ(ModeOf(Dir + "shared.vx"), 0644u);

  // After Commit the replaced file keeps 0640 rather than taking a mode from the umask.
  chmod((Dir + "private.vx").c_str(), 0640);
  {
    TSafeFileStream file(Dir + "private.vx");
    file.WriteString("y");
    file.Commit(".BAK");
  }
  EXPECT_EQ(ModeOf(Dir + "private.vx"), 0640u);
  EXPECT_EQ(Text(Dir + "private.vx"), "y");
}

TEST_F(SafeFileStream, SymbolicLinksStayAndTheirTargetIsWritten) {
  fs::create_directories(Dir + "real");
  Write(Dir + "real/doc.vx", "old");
  fs::create_symlink("real/doc.vx", Dir + "link.vx");
  {
    TSafeFileStream file(Dir + "link.vx");
    // The link's relative target is resolved against the link's own folder.
    EXPECT_EQ(file.TargetPath(), Dir + "real/doc.vx");
    file.WriteString("new");
    file.Commit(".BAK");
  }
  EXPECT_TRUE(fs::is_symlink(Dir + "link.vx"));
  EXPECT_EQ(Text(Dir + "link.vx"), "new");
  EXPECT_EQ(Text(Dir + "real/doc.BAK"), "old") << "the backup lies beside the real file";
  // For a link to a file that does not exist, WriteWholeFile creates the file it points to and
  // leaves the link in place.
  fs::create_symlink(Dir + "real/absent.vx", Dir + "dangling.vx");
  Write(Dir + "dangling.vx", "made");
  EXPECT_TRUE(fs::is_symlink(Dir + "dangling.vx"));
  EXPECT_EQ(Text(Dir + "real/absent.vx"), "made");
}

TEST_F(SafeFileStream, ReadOnlyFilesAreRefused) {
  const std::string target = Dir + "locked.vx";
  Write(target, "keep");
  chmod(target.c_str(), 0444);
  try {
    TSafeFileStream file(target);
    FAIL() << "a read-only file was opened for replacing";
  } catch (const EFileRefused& e) {
    EXPECT_EQ(e.Cause(), "SErrorFileReadOnly");
  }
  EXPECT_EQ(Text(target), "keep");
  EXPECT_EQ(ModeOf(target), 0444u);
  // Only the original file is present, so the refused open created no temporary file.
  EXPECT_EQ(FileCount(), 1u);
}
