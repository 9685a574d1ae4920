#include "host/page_fit.h"

#include <gtest/gtest.h>

namespace kiosk::host {
namespace {

TEST(PageFit, TheWholePageCentredAtTheLargestScale) {
  struct {
    int width, height;
    PageFit expected;
  } cases[] = {
      {1080, 1920, {1.0, 0, 0, 1080, 1920}},         // the kiosk's screen: as drawn without scaling
      {720, 1280, {720.0 / 1080, 0, 0, 720, 1280}},  // a smaller portrait screen
      {864, 1536, {0.8, 0, 0, 864, 1536}},           // 1080 x 1920 at 125 %
      {768, 1366, {768.0 / 1080, 0, 0, 768, 1366}},  // a shade taller: the page's last row kept
      {1366, 768, {0.4, 467, 0, 432, 768}},          // landscape: a column in the middle
      {1920, 1080, {0.5625, 656, 0, 608, 1080}},
      {1080, 2400, {1.0, 0, 240, 1080, 1920}},  // a taller phone-like screen: bands above and below
      {2160, 3840, {2.0, 0, 0, 2160, 3840}},    // a larger one: drawn larger
      {1081, 1920, {1.0, 0, 0, 1080, 1920}},    // one spare column stays on the right
      {0, 1920, {1.0, 0, 0, 1080, 1920}},       // not placed yet
      {1080, -1, {1.0, 0, 0, 1080, 1920}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    const PageFit fit = fit_page(c.width, c.height, 1080, 1920);
    EXPECT_DOUBLE_EQ(fit.scale, c.expected.scale);
    EXPECT_EQ(fit.x, c.expected.x);
    EXPECT_EQ(fit.y, c.expected.y);
    EXPECT_EQ(fit.width, c.expected.width);
    EXPECT_EQ(fit.height, c.expected.height);
    // Never outside the window.
    if (c.width > 0 && c.height > 0) {
      EXPECT_LE(fit.x + fit.width, c.width);
      EXPECT_LE(fit.y + fit.height, c.height);
      // The web view lays the page out on the whole pixels it has: never fewer than the page's.
      EXPECT_GE(fit.width / fit.scale, 1080 - 1e-9);
      EXPECT_GE(fit.height / fit.scale, 1920 - 1e-9);
      EXPECT_LT(fit.width / fit.scale, 1081);
      EXPECT_LT(fit.height / fit.scale, 1921);
    }
  }
  // At the page's own size the scale is exactly 1: the page is drawn as before, pixel for pixel.
  EXPECT_EQ(fit_page(1080, 1920, 1080, 1920).scale, 1.0);
}

}  // namespace
}  // namespace kiosk::host
