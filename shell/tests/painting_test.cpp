#include "painting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plotloom {
namespace {

TEST(Painting, CpuPaintingOnlyWithoutAGpuRenderNodeAndNeverOverTheUsersChoice) {
  struct Case {
    std::vector<std::string> dri;
    bool user_chose;
    bool cpu;
  };
  const Case cases[] = {
      {{}, false, true},                        // no /dev/dri at all: GL runs on the CPU
      {{"card0", "by-path"}, false, true},      // a display device, but nothing to render on
      {{"card0", "renderD128"}, false, false},  // a GPU: WebKit's default stands
      {{"renderD129"}, false, false},
      {{}, true, false},                             // the user set the variable: left alone
      {{"xrenderD128", "renderd128"}, false, true},  // only the exact prefix names a node
  };
  for (const Case& c : cases) {
    EXPECT_EQ(prefer_cpu_painting(c.dri, c.user_chose), c.cpu)
        << ::testing::PrintToString(c.dri) << " user_chose=" << c.user_chose;
  }
}

TEST(Painting, CompositingOnlyWithAGpuRenderNodeUnlessTheUserChose) {
  struct Case {
    std::vector<std::string> dri;
    bool user_chose;
    bool composite;
  };
  const Case cases[] = {
      {{}, false, false},                      // no /dev/dri: drawn straight into the window
      {{"card0", "by-path"}, false, false},    // a display device, nothing to render on
      {{"card0", "renderD128"}, false, true},  // a GPU: WebKit's compositor stays
      {{"xrenderD128", "renderd128"}, false, false},
      {{}, true, true},  // the user set WebKit's variable: left to it
      {{"renderD128"}, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(prefer_compositing(c.dri, c.user_chose), c.composite)
        << ::testing::PrintToString(c.dri) << " user_chose=" << c.user_chose;
  }
}

}  // namespace
}  // namespace plotloom
