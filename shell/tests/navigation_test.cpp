/*
 * Checks two separate decisions about a URI: whether it is a page of a given origin, and whether
 * it belongs in the browser. The dev server's page is true for both, so neither answer implies the
 * other.
 */
#include "navigation.h"

#include <gtest/gtest.h>

namespace plotloom {
namespace {

TEST(Navigation, KnowsTheAppsPagesAndWhatBelongsInTheBrowser) {
  struct Case {
    const char* uri;
    bool app_page;  // for the app scheme
    bool dev_page;  // for the dev server's origin
    bool in_browser;
  };
  // Port 14200 and host localhost.evil both begin with an accepted origin, so a bare prefix match
  // would let them through.
  const Case cases[] = {
      {"app://localhost/", true, false, false},
      {"app://localhost/gallery/42?x#y", true, false, false},
      {"app://localhost.evil/", false, false, false},
      {"blob:app://localhost/0b7c", false, false, false},
      {"data:text/html,<p>x", false, false, false},
      {"about:blank", false, false, false},
      {"file:///etc/passwd", false, false, false},
      {"http://127.0.0.1:1420/", false, true, true},
      {"http://127.0.0.1:14200/", false, false, true},
      {"https://example.com/help", false, false, true},
      {"HTTPS://example.com/", false, false, true},
      {"http://", false, false, false},
      {"", false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_app_page(c.uri, "app://localhost"), c.app_page) << c.uri;
    EXPECT_EQ(is_app_page(c.uri, "http://127.0.0.1:1420"), c.dev_page) << c.uri;
    EXPECT_EQ(belongs_in_browser(c.uri), c.in_browser) << c.uri;
  }
  // An empty origin matches nothing, not even an empty URI.
  EXPECT_FALSE(is_app_page("", ""));
}

}  // namespace
}  // namespace plotloom
