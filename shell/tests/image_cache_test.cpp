/*
 * Checks how cache_image turns a shot id and a PNG data URL, or bare Base64, into a file in the
 * user's cache folder and answers with its path. The tests compare the answered path and the bytes
 * on disk. For refused input they also check that the cache folder was never created, so
 * validation has to come before the first write. Links and folders planted at the target name
 * cover replacement and failure.
 */
#include "image_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base64.h"
#include "temp_folder.h"

namespace plotloom {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// The 8-byte PNG signature plus a few bytes stand in for an image: the command does not
// look inside.
const std::string kImage("\x89PNG\r\n\x1a\n\x00\x01\x02\xff", 12);

class ImageCacheTest : public ::testing::Test {
 protected:
  TempFolder home;
  // Built from home, so it must be declared after it.
  UserFolders folders = home.user_folders();
  fs::path folder() const { return home.path() / ".cache/com.velquar.plotloom"; }
};

TEST_F(ImageCacheTest, DataUrlAndBareBase64WriteTheDecodedBytes) {
  const std::string payload = base64_encode(kImage);
  for (const std::string& data_url : {"data:image/png;base64," + payload, payload}) {
    // Clears the first round's file, so the second form cannot pass on old bytes; the call also
    // has to create the folder again.
    fs::remove_all(folder());
    auto path = cache_image(folders, "12", data_url);
    ASSERT_TRUE(path.ok()) << path.error();
    EXPECT_EQ(path.value(), (folder() / "12.png").string());
    EXPECT_EQ(testing::read_bytes(path.value()), kImage);
  }
}

TEST_F(ImageCacheTest, SameIdTwiceReplacesTheFile) {
  // The first image is 24 bytes and the second 3, so a file that was overwritten but not shortened
  // would fail.
  ASSERT_TRUE(cache_image(folders, "shot-1", base64_encode(kImage + kImage)).ok());
  auto path = cache_image(folders, "shot-1", base64_encode("new"));
  ASSERT_TRUE(path.ok());
  EXPECT_EQ(testing::read_bytes(path.value()), "new");
}

TEST_F(ImageCacheTest, ShortInputsAreDecodedWhole) {
  // Empty input is valid Base64 for no bytes and gives an empty file, not an error.
  auto empty = cache_image(folders, "7", "");
  ASSERT_TRUE(empty.ok()) << empty.error();
  EXPECT_EQ(testing::read_bytes(empty.value()), "");
  // Shorter than the prefix, so decoded as it stands: "data:" is not Base64.
  EXPECT_FALSE(cache_image(folders, "8", "data:image/png").ok());
}

TEST_F(ImageCacheTest, RefusalsTouchNothing) {
  const std::string payload = base64_encode(kImage);
  // Only the exact prefix is stripped. Another type, an extra parameter or capital letters leave
  // the whole string to be decoded, and ":" is outside the Base64 alphabet. A leading space is not
  // skipped either.
  const std::pair<std::string, std::string> cases[] = {
      {"data:image/jpeg;base64," + payload, "invalid Base64"},
      {"data:image/png;charset=x;base64," + payload, "invalid Base64"},
      {"DATA:image/png;base64," + payload, "invalid Base64"},
      {" " + payload, "invalid Base64"},
  };
  for (const auto& [data_url, fault] : cases) {
    auto result = cache_image(folders, "12", data_url);
    ASSERT_FALSE(result.ok()) << data_url;
    EXPECT_NE(result.error().find(fault), std::string::npos) << result.error();
  }
  // The length of 3 keeps the NUL inside the id; without it the string would end at "a" and be a
  // valid id.
  for (const std::string& id : {std::string("a/b"), std::string("/etc/x"), std::string("../escape"),
                                std::string("a\0b", 3)}) {
    auto result = cache_image(folders, id, payload);
    ASSERT_FALSE(result.ok()) << id;
    EXPECT_NE(result.error().find("shot id"), std::string::npos) << result.error();
  }
  // Neither a bad payload nor a bad id may create even the cache folder.
  EXPECT_FALSE(fs::exists(home.path() / ".cache"));
}

TEST_F(ImageCacheTest, RefusesIdsThatAreNoPlainFileName) {
  const std::string payload = base64_encode(kImage);
  // Covers the empty id, leading dots, a backslash, control characters including DEL, and 201
  // bytes, one past the longest id accepted below.
  const std::string ids[] = {
      "",
      ".",
      "..",
      ".hidden",
      "a\nb",
      "a\\b",
      "tab\there",
      std::string("del\x7f"),
      std::string(201, '1'),
  };
  for (const std::string& id : ids) {
    auto result = cache_image(folders, id, payload);
    ASSERT_FALSE(result.ok()) << id;
    EXPECT_NE(result.error().find("invalid shot id"), std::string::npos) << result.error();
  }
  EXPECT_FALSE(fs::exists(home.path() / ".cache"));
  // Dots elsewhere, and the longest name, are fine.
  for (const std::string& id :
       {std::string("shot.v2"), std::string("a..b"), std::string(200, '2')}) {
    EXPECT_TRUE(cache_image(folders, id, payload).ok()) << id;
  }
}

// The link itself must be replaced by a regular file, leaving its target outside the cache folder
// unchanged.
TEST_F(ImageCacheTest, ReplacesAPlantedLinkInsteadOfWritingThroughIt) {
  const fs::path outside = home.path() / "outside.txt";
  testing::write_bytes(outside, "keep me");
  fs::create_directories(folder());
  fs::create_symlink(outside, folder() / "12.png");
  auto path = cache_image(folders, "12", base64_encode(kImage));
  ASSERT_TRUE(path.ok()) << path.error();
  EXPECT_EQ(testing::read_bytes(outside), "keep me");
  EXPECT_FALSE(fs::is_symlink(folder() / "12.png"));
  EXPECT_EQ(testing::read_bytes(folder() / "12.png"), kImage);
}

TEST_F(ImageCacheTest, RefusesImagesOverTheCapBeforeDecoding) {
  // Four characters carry three bytes, so one group more than fits goes over the cap. With a cap
  // of 10, 10 / 3 + 1 = 4 groups make 16 characters, or 12 bytes. The text is valid Base64, so
  // only its size can be at fault.
  const std::string over((kMaxCachedImageBytes / 3 + 1) * 4, 'A');
  auto result = cache_image(folders, "12", over);
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error().find("larger than"), std::string::npos) << result.error();
  EXPECT_FALSE(fs::exists(home.path() / ".cache"));
  // At the cap exactly, it is written.
  const std::string at_cap(kMaxCachedImageBytes / 3 * 4, 'A');
  EXPECT_TRUE(cache_image(folders, "13", at_cap).ok());
}

// Written beside and renamed into place: no half-written or leftover file, also on failure.
TEST_F(ImageCacheTest, WritesAtomicallyAndLeavesNothingBehind) {
  ASSERT_TRUE(cache_image(folders, "12", base64_encode(kImage)).ok());
  ASSERT_TRUE(cache_image(folders, "12", base64_encode("new")).ok());
  // A folder holding the target name makes the final step fail, and the listing below would then
  // show a temporary file left behind.
  fs::create_directories(folder() / "13.png");
  EXPECT_FALSE(cache_image(folders, "13", base64_encode(kImage)).ok());
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder())) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no set order, so the names are sorted before comparing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"12.png", "13.png"}));
  EXPECT_EQ(testing::read_bytes(folder() / "12.png"), "new");
}

TEST_F(ImageCacheTest, AnsweredPathReplacesInvalidUtf8) {
  // 0xff never occurs in UTF-8. The answer carries U+FFFD (ef bf bd) in its place, so the answered
  // path is not the name on disk for such an id.
  auto path = cache_image(folders, "shot-\xff", base64_encode(kImage));
  ASSERT_TRUE(path.ok()) << path.error();
  EXPECT_EQ(path.value(), (folder() / "shot-\xef\xbf\xbd.png").string());
  // The file itself keeps the id's own bytes.
  EXPECT_EQ(testing::read_bytes(folder() / "shot-\xff.png"), kImage);
}

TEST_F(ImageCacheTest, NoKnownFolderFallsBackToTheWorkingFolder) {
  // With both folders empty the path starts at ".", outside the temporary home, so the test
  // removes that folder itself.
  auto path = cache_image(UserFolders{"", ""}, "12", base64_encode(kImage));
  ASSERT_TRUE(path.ok()) << path.error();
  EXPECT_EQ(path.value(), "./com.velquar.plotloom/12.png");
  EXPECT_EQ(testing::read_bytes(path.value()), kImage);
  fs::remove_all("./com.velquar.plotloom");
}

TEST_F(ImageCacheTest, WriteFailuresComeBackAsErrors) {
  fs::create_directories(folder() / "12.png");  // the name is taken by a folder
  auto result = cache_image(folders, "12", base64_encode(kImage));
  ASSERT_FALSE(result.ok());
  // The system's own reason has to reach the caller in the error text.
  EXPECT_NE(result.error().find("Is a directory"), std::string::npos) << result.error();
}

}  // namespace
}  // namespace plotloom
