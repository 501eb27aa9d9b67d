/*
 * Drives the bridge as a page would, with a page address and JSON text, and checks the JSON
 * answer, the files in a temporary home and the lines logged. The BridgeTest fixture builds a new
 * home, log and bridge for each test, so no test depends on another. The tests after it call the
 * functions around the bridge directly: the nesting scan, the invoke key, origin parsing, the
 * assembly of the context at startup, and sign-out.
 */
#include "bridge.h"

#include <gtest/gtest.h>

#include <utility>

#include "app_context.h"
#include "temp_folder.h"

namespace plotloom {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::TempFolder;

// Handed to CommandEnv for the stored session; messages never carry it. The key they must carry is
// kInvokeKey.
const std::string kKey = "0123456789abcdefghijklmnopqrstuvw";
const std::string kInvokeKey = "00112233445566778899aabbccddeeff";
const std::string kPage = "app://localhost/";

class BridgeTest : public ::testing::Test {
 protected:
  // The order of the members matters: bridge is initialised from home and its logger appends to
  // log, so both must be built before it and destroyed after it.
  TempFolder home;
  std::vector<std::string> log;
  Bridge bridge{kInvokeKey, "app://localhost", CommandEnv{home.user_folders(), kKey},
                [this](std::string_view line) { log.emplace_back(line); }};

  // The bridge script writes the key first; so does this.
  json send(const json& message, const std::string& page = kPage) {
    // A plain json object sorts its members by name, which would put "args" and "cmd" before
    // "key". The ordered kind keeps the order of insertion.
    nlohmann::ordered_json ordered = nlohmann::ordered_json::object();
    if (message.contains("key")) ordered["key"] = message["key"];
    // This assigns "key" a second time, which replaces its value in place and leaves it first.
    for (const auto& [name, value] : message.items()) ordered[name] = value;
    return json::parse(bridge.handle(page, ordered.dump()));
  }
  // Sends a well-formed call with the right key, so a refusal comes from the command name, its
  // arguments or the page.
  json invoke(const std::string& cmd, const json& args = json::object(),
              const std::string& page = kPage) {
    return send({{"key", kInvokeKey}, {"cmd", cmd}, {"args", args}}, page);
  }
  // Nothing may appear on disk after a refusal.
  bool disk_untouched() const { return fs::is_empty(home.path()); }
};

TEST_F(BridgeTest, RunsTheProgramsCommands) {
  EXPECT_EQ(invoke("save_token", {{"token", "tok_1"}}), json({{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(invoke("load_token"), json({{"ok", true}, {"value", "tok_1"}}));
  EXPECT_EQ(invoke("clear_token"), json({{"ok", true}, {"value", nullptr}}));
  // After clear_token the token reads as an empty string, not as null and not as an error.
  EXPECT_EQ(invoke("load_token")["value"], "");
  // Members a command does not list are ignored; absent args mean none.
  EXPECT_EQ(send({{"key", kInvokeKey}, {"cmd", "load_token"}})["ok"], true);
  // The shot id becomes the file's name: "12" ends as 12.png.
  auto cached = invoke("cache_image", {{"shotId", "12"}, {"dataUrl", "aGk="}, {"extra", 1}});
  ASSERT_EQ(cached["ok"], true) << cached;
  EXPECT_TRUE(cached["value"].get<std::string>().ends_with("/com.velquar.plotloom/12.png"));
}

TEST_F(BridgeTest, DraftCommandsKeepTextUntilCleared) {
  const json key = {{"account", "lin%40example.com"}, {"dramaId", "7"}, {"episodeId", "31"}};
  // A draft that does not exist is a success with a null value, so the page can tell "nothing
  // saved" from a failure.
  EXPECT_EQ(invoke("load_draft", key), json({{"ok", true}, {"value", nullptr}}));
  json save = key;
  save["text"] = "第1场 内景\n林晚：我回来了。";
  EXPECT_EQ(invoke("save_draft", save), json({{"ok", true}, {"value", nullptr}}));
  auto loaded = invoke("load_draft", key);
  ASSERT_EQ(loaded["ok"], true) << loaded;
  EXPECT_EQ(loaded["value"]["text"], save["text"]);
  // The save sent no time; savedAt is added on the way to the store or back, as an integer.
  EXPECT_TRUE(loaded["value"]["savedAt"].is_number_integer()) << loaded;
  EXPECT_EQ(invoke("clear_draft", key), json({{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(invoke("load_draft", key)["value"], nullptr);
  // A name that would leave the drafts folder is refused by the store, not by the table.
  json outside = save;
  outside["dramaId"] = "../../..";
  auto refused = invoke("save_draft", outside);
  EXPECT_EQ(refused["ok"], false);
  EXPECT_NE(refused["error"].get<std::string>().find("invalid drama id"), std::string::npos)
      << refused;
}

TEST_F(BridgeTest, CommandErrorsComeBackAsStrings) {
  // A folder stands where the session file belongs, so clear_token cannot remove the file. The
  // test fixes only that the failure is a string, not its wording.
  fs::create_directories(home.path() / ".local/share/com.velquar.plotloom/session.dat");
  auto reply = invoke("clear_token");
  EXPECT_EQ(reply["ok"], false);
  EXPECT_TRUE(reply["error"].is_string());
}

TEST_F(BridgeTest, RefusesBadArgumentsBeforeAnythingRuns) {
  struct Case {
    std::string cmd;
    json args;
    std::string expected;
  };
  // A null or a number counts as present but of the wrong type, and 12 is not converted to "12".
  // Arguments sent as an array have no named members, so they read as missing. json::array is
  // needed for that case to state that the braces mean an array.
  const Case cases[] = {
      {"save_token", json::object(), "command save_token missing required argument token"},
      {"save_token", {{"token", 42}}, "command save_token argument token must be a string"},
      {"save_token", {{"token", nullptr}}, "command save_token argument token must be a string"},
      {"save_token", json::array({"tok"}), "command save_token missing required argument token"},
      {"cache_image",
       {{"shotId", 12}, {"dataUrl", "aGk="}},
       "command cache_image argument shotId must be a string"},
      {"cache_image", {{"shotId", "12"}}, "command cache_image missing required argument dataUrl"},
      {"save_draft",
       {{"account", "a"}, {"dramaId", "7"}, {"episodeId", "31"}},
       "command save_draft missing required argument text"},
      {"save_draft",
       {{"account", "a"}, {"dramaId", 7}, {"episodeId", "31"}, {"text", "x"}},
       "command save_draft argument dramaId must be a string"},
      {"load_draft",
       {{"account", "a"}, {"dramaId", "7"}},
       "command load_draft missing required argument episodeId"},
      {"clear_draft",
       {{"account", nullptr}, {"dramaId", "7"}, {"episodeId", "31"}},
       "command clear_draft argument account must be a string"},
  };
  for (const Case& c : cases) {
    auto reply = invoke(c.cmd, c.args);
    EXPECT_EQ(reply["ok"], false) << c.cmd << c.args;
    // Only the start of the error is compared, so the text may go on after it.
    EXPECT_TRUE(reply["error"].get<std::string>().starts_with(c.expected)) << reply;
  }
  EXPECT_TRUE(disk_untouched());
}

TEST_F(BridgeTest, RefusesUnknownAndBuiltInNames) {
  struct Case {
    std::string name;
    std::string error;
  };
  // A name with a dot is answered "not allowed", even when the part before the dot is a real
  // command, as in save_token.x; other unknown names are "not found". Names are not trimmed:
  // "load_token " keeps its space, which gives the two spaces in the expected error.
  const Case cases[] = {
      {"delete_everything", "command delete_everything not found"},
      {"Load_Token", "command Load_Token not found"},  // names are case-sensitive
      {"load_token ", "command load_token  not found"},
      {"", "command  not found"},
      {"window.set_title", "command window.set_title not allowed"},
      {"app.version", "command app.version not allowed"},
      {"path.resolve", "command path.resolve not allowed"},
      {"save_token.x", "command save_token.x not allowed"},
  };
  for (const Case& c : cases) {
    // Both a token and a title are sent, so no refusal here can be put down to a missing argument.
    EXPECT_EQ(invoke(c.name, {{"token", "x"}, {"title", "x"}}),
              json({{"ok", false}, {"error", c.error}}))
        << c.name;
  }
  EXPECT_TRUE(disk_untouched());
}

TEST_F(BridgeTest, RefusesMessagesWithoutThisRunsKey) {
  // In order: no key at all, a wrong key of the right length, the right key with one character too
  // many, and a key that is not a string. The third fails if only the key's beginning is compared.
  const json messages[] = {
      {{"cmd", "save_token"}, {"args", {{"token", "x"}}}},
      {{"key", "ffeeddccbbaa99887766554433221100"},
       {"cmd", "save_token"},
       {"args", {{"token", "x"}}}},
      {{"key", kInvokeKey + "0"}, {"cmd", "save_token"}, {"args", {{"token", "x"}}}},
      {{"key", 42}, {"cmd", "save_token"}, {"args", {{"token", "x"}}}},
  };
  for (const json& message : messages) {
    auto reply = send(message);
    EXPECT_EQ(reply["ok"], false) << message;
    EXPECT_NE(reply["error"].get<std::string>().find("invoke key"), std::string::npos);
  }
  // Each refusal logs exactly one line, so four messages leave four lines.
  EXPECT_EQ(log.size(), std::size(messages));
  EXPECT_TRUE(disk_untouched());
}

TEST_F(BridgeTest, RefusesPagesOfOtherOrigins) {
  for (const std::string page : {"http://127.0.0.1:8787/", "https://app.localhost/", "app://evil/",
                                 "app://localhost.evil/x", "about:blank", ""}) {
    auto reply = invoke("save_token", {{"token", "x"}}, page);
    EXPECT_EQ(reply, json({{"ok", false}, {"error", "command save_token not allowed"}})) << page;
  }
  // Only the origin decides: a different path, query or fragment on the same origin is accepted.
  EXPECT_EQ(invoke("load_token", json::object(), "app://localhost/gallery?x#y")["ok"], true);
  fs::remove_all(home.path() / ".local");
  EXPECT_TRUE(disk_untouched());
}

TEST_F(BridgeTest, AnswersMalformedMessages) {
  for (const std::string text : {"", "not json", "[]", "{\"cmd\":7}", "{\"key\":\"x\"}"}) {
    // The text goes to handle() directly because send() can only produce valid objects. The reply
    // must itself be valid JSON, or this parse throws and the test fails.
    auto reply = json::parse(bridge.handle(kPage, text));
    EXPECT_EQ(reply["ok"], false) << text;
    EXPECT_TRUE(reply["error"].is_string());
  }
}

TEST_F(BridgeTest, ScriptsCarryKeyAndOriginAsStringLiteralsAndOnlyTheBridgeWorldHasTheKey) {
  // The quote in this origin would end a string literal if it were pasted in raw. The scripts must
  // hold it as \" and leave </script> as it stands.
  Bridge odd{kInvokeKey, "app://local\"host</script>", CommandEnv{}, [](std::string_view) {}};
  const std::string world = odd.bridge_world_script();
  const std::string page = odd.page_script();
  EXPECT_NE(world.find("\"key\":\"" + kInvokeKey + "\""), std::string::npos);
  for (const std::string& script : {world, page}) {
    EXPECT_NE(script.find("\"origin\":\"app://local\\\"host</script>\""), std::string::npos)
        << script;
    // Each is its file's function expression, called once with the settings.
    EXPECT_TRUE(script.starts_with("(// ")) << script.substr(0, 40);
  }
  // The page's own scripts can read what runs in their world, so the key may appear only in the
  // bridge world's script.
  EXPECT_EQ(page.find(kInvokeKey), std::string::npos);
  EXPECT_NE(page.find("writable: false"), std::string::npos);
  // The sourceURL line gives an injected script a name in the web inspector and in error traces.
  EXPECT_TRUE(world.ends_with("\n//# sourceURL=plotloom-shell/bridge/bridge_world.js\n"));
  EXPECT_TRUE(page.ends_with("\n//# sourceURL=plotloom-shell/bridge/page_world.js\n"));
}

// Font names come from the machine's font files, which may hold any bytes.
TEST_F(BridgeTest, PageScriptCarriesTheFontFamiliesAsStrings) {
  const std::string page = bridge.page_script({"Noto Sans CJK SC", "Odd\xff\"Name"});
  // The byte 0xff is not valid UTF-8, and a strict JSON dump would throw on it. It comes out as EF
  // BF BD, the UTF-8 form of the replacement character U+FFFD, and the quote after it is escaped.
  EXPECT_NE(page.find("\"fontFamilies\":[\"Noto Sans CJK SC\",\"Odd\xEF\xBF\xBD\\\"Name\"]"),
            std::string::npos)
      << page.substr(page.size() - 300);
  // Without a list the member is still there, as an empty array.
  EXPECT_NE(bridge.page_script().find(R"("fontFamilies":[])"), std::string::npos);
}

// What the page can send costs at most one pass over the text before it is refused, and
// nothing in it can overflow the stack.
TEST_F(BridgeTest, ChecksTheKeyBeforeParsingAndBoundsSizeAndDepth) {
  // The opening of a message with the right key in first place; the cases append the remaining
  // members and the closing brace.
  const std::string key_start = "{\"key\":\"" + kInvokeKey + "\",";
  const auto nested = [](std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
  };
  struct Case {
    std::string what;
    std::string message;
    std::string expected_error;
  };
  // The message object is itself one level, so nested(16) makes 17 and is refused. The first case
  // is deep as well, yet its error names the key, which shows that the key is checked before the
  // depth. In the second the key is right but not first, and that alone refuses it. The last one's
  // token already fills the whole size limit, so the text around it takes the message over.
  const Case cases[] = {
      {"deep, no key", "{\"cmd\":\"load_token\",\"x\":" + nested(1'000'000) + "}",
       "invalid invoke key"},
      {"key not first", "{\"cmd\":\"load_token\",\"key\":\"" + kInvokeKey + "\"}",
       "invalid invoke key"},
      {"deep, with key", key_start + "\"cmd\":\"load_token\",\"x\":" + nested(1'000'000) + "}",
       "nested deeper than 16 levels"},
      {"one level too deep", key_start + "\"cmd\":\"load_token\",\"x\":" + nested(16) + "}",
       "nested deeper than 16 levels"},
      {"too large",
       key_start + "\"cmd\":\"save_token\",\"args\":{\"token\":\"" +
           std::string(kMaxBridgeMessageBytes, 'a') + "\"}}",
       "larger than"},
  };
  for (const Case& c : cases) {
    auto reply = json::parse(bridge.handle(kPage, c.message));
    EXPECT_EQ(reply["ok"], false) << c.what;
    EXPECT_NE(reply["error"].get<std::string>().find(c.expected_error), std::string::npos)
        << c.what << ": " << reply["error"];
  }
  // Refusals for depth and size are logged too, one line each, not only those for the key.
  EXPECT_EQ(log.size(), std::size(cases));
  // Nesting up to the limit is still an ordinary message.
  auto deepest = json::parse(
      bridge.handle(kPage, key_start + "\"cmd\":\"load_token\",\"x\":" + nested(15) + "}"));
  // nested(15) inside the object makes 16 levels, exactly the limit. The member "x" means nothing
  // to the command and is ignored.
  EXPECT_EQ(deepest["ok"], true) << deepest;
  // load_token ran and left its folder behind, but no file in it.
  EXPECT_TRUE(fs::is_empty(home.path() / ".local/share/com.velquar.plotloom"));
}

// An exception anywhere below the entry becomes an error answer; the process goes on.
TEST_F(BridgeTest, AnswersAnErrorWhenSomethingThrows) {
  const std::string refused = R"({"cmd":"load_token"})";  // no key: the logger is called
  Bridge throws_std{kInvokeKey, "app://localhost", CommandEnv{home.user_folders(), kKey},
                    [](std::string_view) { throw std::runtime_error("log is full"); }};
  // The text of a std::exception is added to the answer. The int thrown below has no text, so that
  // answer is the fixed sentence alone.
  EXPECT_EQ(json::parse(throws_std.handle(kPage, refused)),
            json({{"ok", false}, {"error", "internal error in the shell: log is full"}}));
  Bridge throws_other{kInvokeKey, "app://localhost", CommandEnv{home.user_folders(), kKey},
                      [](std::string_view) { throw 42; }};
  EXPECT_EQ(json::parse(throws_other.handle(kPage, refused)),
            json({{"ok", false}, {"error", "internal error in the shell"}}));
  // An exception leaving a noexcept function ends the process, so handle() has to turn each one
  // into an answer before it returns.
  static_assert(noexcept(throws_std.handle(kPage, refused)));
}

TEST(NestsDeeperThan, CountsBracketsOutsideStringsOnly) {
  // The limit is 2, so "[[[]]]" with three levels is over it and "[[]]" is not; braces and
  // brackets count alike. The last case closes more than it opens: an unsigned depth that wrapped
  // below zero would look enormous and give true.
  const std::pair<std::string, bool> cases[] = {
      {"[[[]]]", true},
      {"[[]]", false},
      {R"({"a":{"b":[]}})", true},
      {R"({"a":"[[[[[[","b":{}})", false},
      {R"({"a":"\"[[[[","b":{}})", false},  // an escaped quote does not end the string
      {R"({"a":"\\","b":[[[]]]})", true},   // an escaped backslash does
      {"]]]][[", false},
  };
  for (const auto& [text, deeper] : cases) EXPECT_EQ(nests_deeper_than(text, 2), deeper) << text;
}

TEST(InvokeKey, IsFreshHexOf128Bits) {
  auto a = draw_invoke_key();
  auto b = draw_invoke_key();
  ASSERT_TRUE(a.ok() && b.ok());
  // 32 hex digits of 4 bits each make the 128 bits.
  EXPECT_EQ(a.value().size(), 32u);
  EXPECT_EQ(a.value().find_first_not_of("0123456789abcdef"), std::string::npos);
  // Two random 128-bit keys are equal with a chance of 1 in 2^128, so equality here means the draw
  // is not random.
  EXPECT_NE(a.value(), b.value());
}

TEST(InvokeKey, ComparesWholeKeys) {
  EXPECT_TRUE(keys_equal(kInvokeKey, kInvokeKey));
  // Differs in the last character only, so the comparison must reach the end. The two checks below
  // fail if only the shorter key's length is compared; an empty key would then match everything.
  EXPECT_FALSE(keys_equal(kInvokeKey, kInvokeKey.substr(0, 31) + "0"));
  EXPECT_FALSE(keys_equal(kInvokeKey, kInvokeKey.substr(0, 16)));
  EXPECT_FALSE(keys_equal("", kInvokeKey));
}

TEST(OriginOf, TakesSchemeAndAuthority) {
  // The scheme is lowered to small letters, the port is kept, and a user name before the @ is
  // dropped. An address without an authority, such as about:blank, gives an empty origin.
  EXPECT_EQ(origin_of("app://localhost/index.html"), "app://localhost");
  EXPECT_EQ(origin_of("APP://localhost"), "app://localhost");
  EXPECT_EQ(origin_of("http://127.0.0.1:1420/a?b#c"), "http://127.0.0.1:1420");
  EXPECT_EQ(origin_of("http://user@127.0.0.1:1420/"), "http://127.0.0.1:1420");
  EXPECT_EQ(origin_of("about:blank"), "");
}

TEST(AppContext, AssemblesOnItsOwnThread) {
  AssetTable table;
  // One byte is enough: the entry page has to be in the table, but its content is not checked
  // here.
  const std::uint8_t page[] = {0};
  table.assets["/index.html"] = {page, sizeof page};
  auto context = assemble_context_on_startup_thread({kKey, false}, table);
  ASSERT_TRUE(context.ok()) << context.error();
  EXPECT_EQ(context.value().config.page_url, "app://localhost/");
  // 32 by 32 pixels at 4 bytes each, 4096 bytes in all.
  EXPECT_EQ(context.value().window_icon.size(), 32u * 32u * 4u);
  EXPECT_EQ(context.value().invoke_key.size(), 32u);

  // With the flag false the pages come from the table, so a table without the entry page is an
  // error. With it true the page address is a local server and an empty table will do.
  EXPECT_FALSE(assemble_context_on_startup_thread({kKey, false}, AssetTable{}).ok());
  auto dev = assemble_context({kKey, true}, AssetTable{});
  ASSERT_TRUE(dev.ok());
  EXPECT_EQ(dev.value().config.page_url, "http://127.0.0.1:1420/");
}

// The icon decoded at build time, rows in order: a rounded tile, so the corners are clear and
// the middle of each edge is opaque; a decoder that lost the alpha channel fails here.
TEST(AppContext, WindowIconIsTheRenderedTile) {
  const WindowIconPixels icon = window_icon_pixels();
  // Each pixel is four bytes with alpha last. With a size of 32, the pixel at (31, 0) has its
  // alpha at (0 * 32 + 31) * 4 + 3 = 127.
  const auto alpha = [&](int x, int y) { return icon[(y * kWindowIconSize + x) * 4 + 3]; };
  const int last = kWindowIconSize - 1;
  for (const auto& [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}}) {
    EXPECT_EQ(alpha(x, y), 0) << x << "," << y;
  }
  // Two pixels in from the top edge, then two in from the left edge.
  EXPECT_EQ(alpha(kWindowIconSize / 2, 2), 255);
  EXPECT_EQ(alpha(2, kWindowIconSize / 2), 255);
}

// Signing out tells the platform layer, so it can forget the web cache, also when the
// session file could not be removed: the person meant to sign out either way.
TEST(SignOutTest, ClearTokenCallsTheSignedOutHookWhetherOrNotTheFileGoes) {
  for (const bool file_in_the_way : {false, true}) {
    TempFolder home;
    int calls = 0;
    CommandEnv env{home.user_folders(), kKey, [&calls] { calls += 1; }};
    if (file_in_the_way) {
      // The entry "x" makes session.dat a folder that is not empty, which a plain remove cannot
      // delete.
      fs::create_directories(fs::path(app_folder(home.user_folders().data)) / "session.dat" / "x");
    }
    // The answer has two layers: the optional tells whether the command exists, and the result
    // inside it whether the command succeeded.
    const auto answer = dispatch_command(env, "clear_token", json::object());
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->ok(), !file_in_the_way);
    EXPECT_EQ(calls, 1) << "file in the way: " << file_in_the_way;
    // Only the outer layer is checked, since with the folder in the way loading may itself fail.
    // What matters is that the count stays at 1.
    EXPECT_TRUE(dispatch_command(env, "load_token", json::object()).has_value());
    EXPECT_EQ(calls, 1) << "only sign-out calls it";
  }
}

}  // namespace
}  // namespace plotloom
