/*
 * Exercises the draft store against real files in a temporary home folder: saving, loading and
 * clearing by account, drama and episode. The tests go through the store's own calls, then look at
 * or plant files on disk behind its back to check paths, modes and failures. A missing draft
 * counts as success with no value, while a refused key or unreadable file is an error.
 */
#include "draft_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>

#include "temp_folder.h"

namespace plotloom {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Members initialize in the order declared, so home must stay above store, which is built from its
// folders.
class DraftStoreTest : public ::testing::Test {
 protected:
  TempFolder home;
  DraftStore store{home.user_folders()};
  const DraftKey key{"lin%40example.com", "7", "31"};
  fs::path drafts() const { return home.path() / ".local/share/com.velquar.plotloom/drafts"; }
  // The key maps to the path as account folder, drama folder, then episode file; the account is
  // used as given, with its %40 left encoded.
  fs::path file() const { return drafts() / "lin%40example.com/7/31.txt"; }
  std::int64_t now_ms() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  }
};

TEST_F(DraftStoreTest, SavedTextReadsBackWithWhenItWasWritten) {
  auto none = store.load_draft(key);
  ASSERT_TRUE(none.ok()) << none.error();
  EXPECT_FALSE(none.value().has_value());

  // The empty text matters: a saved empty draft must load as a value holding "", not as no draft.
  const std::string texts[] = {"第1场 内景 客厅 夜\n林晚（冷笑）：你终于来了。\n", "", "🎬 x"};
  for (const std::string& text : texts) {
    // Taken before the save, so the reported time is bracketed between this reading and one made
    // after the load, with a second of slack on both sides.
    const std::int64_t before = now_ms();
    ASSERT_TRUE(store.save_draft(key, text).ok());
    auto loaded = store.load_draft(key);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    ASSERT_TRUE(loaded.value().has_value());
    EXPECT_EQ(loaded.value()->text, text);
    // The file system's clock may round down by a tick.
    EXPECT_GE(loaded.value()->saved_at_ms, before - 1000);
    EXPECT_LE(loaded.value()->saved_at_ms, now_ms() + 1000);
  }
  EXPECT_EQ(store.draft_path(key), file().string());
  // The file holds the last text and nothing else, so the save time cannot come from its contents.
  EXPECT_EQ(testing::read_bytes(file()), "🎬 x");
}

TEST_F(DraftStoreTest, KeysKeepAccountsDramasAndEpisodesApart) {
  // Each key differs from the fixture's in just one part, so ignoring that part would make the two
  // collide.
  const DraftKey others[] = {{"other%40example.com", "7", "31"},
                             {"lin%40example.com", "8", "31"},
                             {"lin%40example.com", "7", "32"}};
  ASSERT_TRUE(store.save_draft(key, "mine").ok());
  for (const DraftKey& other : others) {
    EXPECT_FALSE(store.load_draft(other).value().has_value());
    ASSERT_TRUE(store.save_draft(other, "theirs").ok());
    // Clearing a neighbour must not take "mine" with it, which the last line checks.
    ASSERT_TRUE(store.clear_draft(other).ok());
  }
  EXPECT_EQ(store.load_draft(key).value()->text, "mine");
}

TEST_F(DraftStoreTest, FilesAreOwnerOnlyAndReplacedWithoutLeftovers) {
  // Long first, then short: bytes left from the 5000 would show that the file was not fully
  // replaced.
  ASSERT_TRUE(store.save_draft(key, std::string(5000, 'z')).ok());
  ASSERT_TRUE(store.save_draft(key, "short").ok());
  struct stat st;
  ASSERT_EQ(::stat(file().c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions, here read and write for the
  // owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(std::distance(fs::directory_iterator(file().parent_path()), fs::directory_iterator()),
            1);
}

TEST_F(DraftStoreTest, ClearingRemovesTheDraftAndItsEmptyFoldersAndSucceedsWhenNoneIsLeft) {
  const DraftKey sibling{"lin%40example.com", "7", "32"};
  ASSERT_TRUE(store.save_draft(key, "a").ok());
  ASSERT_TRUE(store.save_draft(sibling, "b").ok());
  // Episode 32 shares the drama folder, so clearing 31 may remove its own file but not the folder.
  // Once 32 goes too, the emptied folders are removed up through the account, while the program's
  // data folder stays.
  ASSERT_TRUE(store.clear_draft(key).ok());
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_EQ(store.load_draft(sibling).value()->text, "b");  // its folder stays for it
  ASSERT_TRUE(store.clear_draft(sibling).ok());
  EXPECT_FALSE(fs::exists(drafts() / "lin%40example.com"));
  EXPECT_TRUE(fs::is_directory(drafts().parent_path()));
  EXPECT_TRUE(store.clear_draft(key).ok());
}

TEST_F(DraftStoreTest, NamesThatCouldLeaveTheirFolderAreRefusedBeforeTheDiskIsTouched) {
  // The NUL case is split into two literals because "\01" would be read as a single octal escape.
  // The explicit length of 3 keeps the characters after the NUL.
  const std::pair<DraftKey, std::string> cases[] = {
      {{"", "7", "31"}, "invalid account: it is empty"},
      {{"..", "7", "31"}, "invalid account: it must not begin with \".\""},
      {{"a", "../x", "31"}, "invalid drama id: it must not begin with \".\""},
      {{"a", "7/8", "31"}, "invalid drama id: it must not contain \"/\""},
      {{"a", "7", "3\\1"}, "invalid episode id: it must not contain \"/\" or \"\\\""},
      {{"a", "7",
        std::string_view("3\0"
                         "1",
                         3)},
       "invalid episode id: it must not contain control"},
      {{"a", "7", std::string(201, '1')}, "invalid episode id: it is longer than 200 bytes"},
  };
  for (const auto& [bad, fault] : cases) {
    for (auto result : {store.save_draft(bad, "x"), store.clear_draft(bad)}) {
      ASSERT_FALSE(result.ok());
      EXPECT_TRUE(result.error().starts_with(fault)) << result.error();
    }
    auto loaded = store.load_draft(bad);
    ASSERT_FALSE(loaded.ok());
    EXPECT_TRUE(loaded.error().starts_with(fault)) << loaded.error();
  }
  // Not even a parent folder may be left by a refused key.
  EXPECT_TRUE(fs::is_empty(home.path()));
}

TEST_F(DraftStoreTest, SizesAreBoundedBothWays) {
  // Exactly the cap is accepted, and one byte more is refused.
  const std::string largest(kMaxDraftBytes, 'x');
  ASSERT_TRUE(store.save_draft(key, largest).ok());
  EXPECT_EQ(store.load_draft(key).value()->text, largest);
  auto too_large = store.save_draft(key, largest + "x");
  ASSERT_FALSE(too_large.ok());
  EXPECT_EQ(store.load_draft(key).value()->text, largest);  // the old draft is kept

  // A planted file over the cap, a FIFO or non-UTF-8 bytes are errors, never text.
  testing::write_bytes(file(), largest + "x");
  EXPECT_NE(store.load_draft(key).error().find("larger than"), std::string::npos);
  fs::remove(file());
  // Opening a FIFO to read normally blocks until a writer appears, so the load has to report it
  // rather than hang.
  ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
  EXPECT_NE(store.load_draft(key).error().find("not a regular file"), std::string::npos);
  // Must go before the next write, which would otherwise open the FIFO and wait for a reader.
  fs::remove(file());
  testing::write_bytes(file(), "\xff\xfe");
  EXPECT_NE(store.load_draft(key).error().find("UTF-8"), std::string::npos);
  // 0xc3 starts a two-byte sequence that 0x28 cannot continue, so saving refuses the same kind of
  // text that loading does.
  EXPECT_FALSE(store.save_draft(key, "\xc3\x28").ok());
}

TEST_F(DraftStoreTest, FileSystemFailuresComeBackAsErrors) {
  fs::create_directories(file());  // the name is taken by a folder
  EXPECT_FALSE(store.save_draft(key, "x").ok());
  EXPECT_FALSE(store.load_draft(key).ok());
  // Clearing succeeds when nothing is there, but a folder in the draft's place is an error, even
  // an empty one.
  EXPECT_FALSE(store.clear_draft(key).ok());
}

}  // namespace
}  // namespace plotloom
