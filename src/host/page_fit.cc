#include "host/page_fit.h"

#include <algorithm>
#include <cmath>

namespace kiosk::host {
namespace {

// The other side is rounded up: web views lay the page out on the whole pixels that fit in the
// view, so a side rounded down would lose the page's last row (1365 pixels at 0.711 hold 1919).
// The tolerance keeps 432.00000000000006 at 432.
int whole_pixels(double size) { return static_cast<int>(std::ceil(size - 1e-6)); }

}  // namespace

PageFit fit_page(int area_width, int area_height, int page_width, int page_height) {
  if (area_width <= 0 || area_height <= 0 || page_width <= 0 || page_height <= 0)
    return {1.0, 0, 0, std::max(page_width, 0), std::max(page_height, 0)};
  const double across = static_cast<double>(area_width) / page_width;
  const double down = static_cast<double>(area_height) / page_height;
  // The side that limits the scale takes the whole area, exactly: no stray pixel row of
  // background along it, and the web view lays the page out at exactly its own size.
  PageFit fit{};
  if (across <= down) {
    fit.scale = across;
    fit.width = area_width;
    fit.height = std::min(area_height, whole_pixels(page_height * across));
  } else {
    fit.scale = down;
    fit.height = area_height;
    fit.width = std::min(area_width, whole_pixels(page_width * down));
  }
  fit.x = (area_width - fit.width) / 2;
  fit.y = (area_height - fit.height) / 2;
  return fit;
}

}  // namespace kiosk::host
