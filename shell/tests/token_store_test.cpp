/*
 * Runs a token store against real files in a throwaway home folder and checks both directions:
 * what a save leaves on disk, and what a load makes of content planted there by hand. A stored
 * token is scrambled with a repeating key, then written as Base64, so tests that plant files build
 * them with the same two steps. Loading trims white space at the ends, decodes, unscrambles and
 * insists on UTF-8. Failures are expected as results carrying an error text, which the tests match
 * by fragment.
 */
#include "token_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "base64.h"
#include "temp_folder.h"

namespace plotloom {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// The length matters: tests that index the key by hand wrap at 33.
const std::string kKey = "0123456789abcdefghijklmnopqrstuvw";  // 33 bytes

// Each test gets its own fixture, so no session file carries over from one test to the next.
class TokenStoreTest : public ::testing::Test {
 protected:
  // Must stay declared before the store, whose initializer asks it for the folders; members are
  // built in declaration order.
  TempFolder home;
  TokenStore store{home.user_folders(), kKey};
  // Spelled out by hand rather than asked of the store, so a change of location makes these tests
  // fail.
  fs::path folder() const { return home.path() / ".local/share/com.velquar.plotloom"; }
  fs::path file() const { return folder() / "session.dat"; }
};

TEST_F(TokenStoreTest, LoadWithoutFileAnswersEmptyAndLeavesTheFolderBehind) {
  auto token = store.load_token();
  ASSERT_TRUE(token.ok()) << token.error();
  EXPECT_EQ(token.value(), "");
  EXPECT_TRUE(fs::is_directory(folder()));
}

TEST_F(TokenStoreTest, SavedTokensReadBack) {
  // The third token is 170 bytes long, so the key wraps five times (5 * 33 = 165). The last one
  // shows that an empty token saves without error and reads back as empty.
  const std::string tokens[] = {
      "tok_abc123",
      "会话令牌-ünïcödé-🎬",
      std::string(100, 'x') + "the key repeats every 33 bytes" + std::string(40, 'y'),
      "",
  };
  for (const std::string& token : tokens) {
    ASSERT_TRUE(store.save_token(token).ok()) << token;
    auto loaded = store.load_token();
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_EQ(loaded.value(), token);
  }
}

TEST_F(TokenStoreTest, FileHoldsExactlyTheBase64OfTheScrambledBytes) {
  const std::string token = std::string(40, 'A') + "é";
  ASSERT_TRUE(store.save_token(token).ok());
  std::string expected_bytes = token;
  // Byte 32 meets 'w', the key's last character, and byte 33 meets '0' again. The two bytes of
  // "é", at 40 and 41, meet '7' and '8', so the key advances by byte, not by character.
  for (std::size_t i = 0; i < token.size(); ++i) expected_bytes[i] ^= kKey[i % 33];
  EXPECT_EQ(testing::read_bytes(file()), base64_encode(expected_bytes));
  // Byte 33 starts the key afresh.
  EXPECT_EQ(expected_bytes[33], static_cast<char>('A' ^ '0'));

  ASSERT_TRUE(store.save_token("").ok());
  EXPECT_EQ(testing::read_bytes(file()), "");
}

TEST_F(TokenStoreTest, SaveReplacesTheFileWithOwnerOnlyPermissionsAndNoLeftovers) {
  // The long token goes first, so writing "short" over it without dropping the old tail would show
  // up in the read below.
  ASSERT_TRUE(store.save_token(std::string(500, 'z')).ok());
  ASSERT_TRUE(store.save_token("short").ok());
  struct stat st;
  ASSERT_EQ(::stat(file().c_str(), &st), 0);
  // The mask drops the file type bits, leaving only the permissions to compare.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(store.load_token().value(), "short");
  // One entry means the session file alone: a temporary file left by either save would raise the
  // count.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 1);
}

TEST_F(TokenStoreTest, WhiteSpaceAroundTheTextIsIgnored) {
  const std::string text = base64_encode(scramble("tok_ws", kKey));
  // The last case wraps the text in U+3000 and U+00A0, which take several bytes each in UTF-8.
  for (const std::string& content :
       {text + "\n", "  " + text + " \t\r\n", "\xe3\x80\x80" + text + "\xc2\xa0"}) {
    testing::write_bytes(file(), content);
    auto loaded = store.load_token();
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_EQ(loaded.value(), "tok_ws");
  }
}

TEST_F(TokenStoreTest, EveryUnicodeWhiteSpaceCharacterIsTrimmedAndNothingElse) {
  const std::string text = base64_encode(scramble("tok_ws", kKey));
  // The whole White_Space property: ASCII, NEL, NBSP, Ogham, the U+2000 block, LS, PS,
  // NNBSP, MMSP and the ideographic space.
  const char* white_space[] = {
      "\t",           "\n",           "\v",
      "\f",           "\r",           " ",
      "\xc2\x85",     "\xc2\xa0",     "\xe1\x9a\x80",
      "\xe2\x80\x80", "\xe2\x80\x81", "\xe2\x80\x82",
      "\xe2\x80\x83", "\xe2\x80\x84", "\xe2\x80\x85",
      "\xe2\x80\x86", "\xe2\x80\x87", "\xe2\x80\x88",
      "\xe2\x80\x89", "\xe2\x80\x8a", "\xe2\x80\xa8",
      "\xe2\x80\xa9", "\xe2\x80\xaf", "\xe2\x81\x9f",
      "\xe3\x80\x80",
  };
  for (const char* ws : white_space) {
    // One character in front and two behind: trimming has to work at both ends and repeat until
    // none is left.
    testing::write_bytes(file(), ws + text + ws + ws);
    auto loaded = store.load_token();
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_EQ(loaded.value(), "tok_ws");
  }
  // Look-alikes outside the property: zero-width space, BOM, Mongolian vowel separator.
  for (const char* other : {"\xe2\x80\x8b", "\xef\xbb\xbf", "\xe1\xa0\x8e"}) {
    // Left untrimmed, these bytes stay attached to the Base64 text, and the load has to fail.
    testing::write_bytes(file(), text + other);
    EXPECT_FALSE(store.load_token().ok()) << "trimmed " << other;
  }
}

TEST_F(TokenStoreTest, DamagedFilesAnswerErrorsNotTokens) {
  // Eight bytes encode to twelve characters, the last a "=", which gives the missing padding case
  // something to cut off.
  const std::string text = base64_encode(scramble("tok_abcd", kKey));  // 8 bytes: one "="
  ASSERT_EQ(text.back(), '=');
  const std::pair<std::string, std::string> cases[] = {
      {text.substr(0, 4) + " " + text.substr(4), "invalid Base64"},
      {text.substr(0, text.size() - 1), "invalid Base64"},  // padding missing
      {"not base64!", "invalid Base64"},
      {"\xff\xfe", "UTF-8"},                                     // the file is not text
      {base64_encode(scramble("\xc3\x28 bad", kKey)), "UTF-8"},  // not UTF-8 once unscrambled
  };
  // The space inside the first text shows that white space is dropped only at the ends, not
  // between characters.
  for (const auto& [content, fault] : cases) {
    testing::write_bytes(file(), content);
    auto loaded = store.load_token();
    ASSERT_FALSE(loaded.ok()) << content;
    EXPECT_NE(loaded.error().find(fault), std::string::npos) << loaded.error();
  }
}

TEST_F(TokenStoreTest, ClearRemovesTheFileAndSucceedsWhenNoneIsLeft) {
  ASSERT_TRUE(store.save_token("tok").ok());
  EXPECT_TRUE(store.clear_token().ok());
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_TRUE(store.clear_token().ok());
  EXPECT_TRUE(fs::is_directory(folder()));
  EXPECT_EQ(store.load_token().value(), "");
}

TEST_F(TokenStoreTest, FileSystemFailuresComeBackAsErrors) {
  fs::create_directories(file());  // the name is taken by a folder
  // The folder in the file's place is empty, so a removal that also accepts empty folders, as
  // fs::remove does, would wrongly succeed here.
  EXPECT_FALSE(store.clear_token().ok());
  EXPECT_FALSE(store.save_token("tok").ok());
  EXPECT_FALSE(store.load_token().ok());

  TempFolder other;
  // With a plain file at ".local/share", the store's own folder cannot be created below it, and
  // the system's reason must reach the caller.
  testing::write_bytes(other.path() / ".local/share", "a file where the folder belongs");
  TokenStore blocked(other.user_folders(), kKey);
  auto saved = blocked.save_token("tok");
  ASSERT_FALSE(saved.ok());
  EXPECT_NE(saved.error().find("Not a directory"), std::string::npos) << saved.error();
}

// Whatever sits at the file's place, load_token answers quickly with an error or a token,
// never waits on it and never reads more than a session file can hold.
TEST_F(TokenStoreTest, ReadsOnlyASmallRegularFile) {
  fs::create_directories(folder());
  const auto plant = [&](const std::string& what) {
    // Clears what the previous case planted. It removes a link itself, not its target, and does
    // nothing when the name is free.
    fs::remove(file());
    if (what == "fifo") {
      ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
    } else if (what == "link to /dev/zero") {
      fs::create_symlink("/dev/zero", file());
    } else if (what == "256 MiB file") {
      std::ofstream(file()).close();
      fs::resize_file(file(), 256u << 20);  // sparse: costs no disk
    } else if (what == "one byte over the cap") {
      // 65537 bytes, just past the limit, so the size is what must be reported, not the content.
      testing::write_bytes(file(), std::string(kMaxSessionFileBytes + 1, 'A'));
    }
  };
  const std::pair<std::string, std::string> cases[] = {
      {"fifo", "not a regular file"},
      {"link to /dev/zero", "not a regular file"},
      {"256 MiB file", "larger than 65536 bytes"},
      {"one byte over the cap", "larger than 65536 bytes"},
  };
  for (const auto& [what, fault] : cases) {
    plant(what);
    auto loaded = store.load_token();
    ASSERT_FALSE(loaded.ok()) << what;
    EXPECT_NE(loaded.error().find(fault), std::string::npos) << what << ": " << loaded.error();
  }
  // A link to a proper session file is still read.
  fs::remove(file());
  testing::write_bytes(home.path() / "elsewhere.dat", base64_encode(scramble("tok_link", kKey)));
  fs::create_symlink(home.path() / "elsewhere.dat", file());
  EXPECT_EQ(store.load_token().value(), "tok_link");
}

// Only "nothing there" means no session: a lookup that fails for another reason is an error.
TEST_F(TokenStoreTest, LookupFailuresAreErrorsNotAbsence) {
  fs::create_directories(home.path() / ".local");
  // Resolving the path follows "share" to "share" until the system gives up, which is different
  // from finding nothing.
  fs::create_symlink("share", home.path() / ".local/share");  // a link to itself
  for (auto result : {store.load_token().ok(), store.clear_token().ok()}) EXPECT_FALSE(result);
  auto loaded = store.load_token();
  ASSERT_FALSE(loaded.ok());
  EXPECT_NE(loaded.error().find("Too many levels of symbolic links"), std::string::npos)
      << loaded.error();

  // A 300 character name exceeds the 255 byte limit usual for one path component.
  TokenStore long_name(UserFolders{(home.path() / std::string(300, 'x')).string(), ""}, kKey);
  auto too_long = long_name.load_token();
  ASSERT_FALSE(too_long.ok());
  EXPECT_NE(too_long.error().find("File name too long"), std::string::npos) << too_long.error();
}

TEST_F(TokenStoreTest, RefusesToSaveWhatCouldNotBeReadBack) {
  // Base64 turns 3 bytes into 4 characters, so 65536 / 4 * 3 = 49152 bytes fill the file exactly.
  // One byte more would need 65540 characters.
  const std::string largest(kMaxSessionFileBytes / 4 * 3, 't');
  ASSERT_TRUE(store.save_token(largest).ok());
  EXPECT_EQ(store.load_token().value(), largest);
  EXPECT_FALSE(store.save_token(largest + "t").ok());
  // The refused save must leave the earlier session untouched.
  EXPECT_EQ(store.load_token().value(), largest);
}

TEST_F(TokenStoreTest, NoKnownFolderFallsBackToTheWorkingFolder) {
  TokenStore relative(UserFolders{"", ""}, kKey);
  EXPECT_EQ(relative.session_path(), "./com.velquar.plotloom/session.dat");
  // This path lies outside the temporary home, so the fixture would not remove it; nothing happens
  // if it does not exist.
  fs::remove_all("./com.velquar.plotloom");
}

}  // namespace
}  // namespace plotloom
