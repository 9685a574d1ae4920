// Where the page lies in a window of any size: it keeps its own layout (the kiosk's portrait
// screen) and is drawn at the largest scale at which all of it is visible, centred. Shared by
// the window backends, which give the scale to their web view's zoom.
#pragma once

namespace kiosk::host {

struct PageFit {
  double scale;  // 1.0 exactly when the window has the page's size
  int x, y;      // the page's top-left corner in the window
  int width, height;
};

// `area_*` is the window's inner size and `page_*` the page's layout size, in logical pixels.
// An empty area (a window not yet placed) gives the page at its own size.
PageFit fit_page(int area_width, int area_height, int page_width, int page_height);

}  // namespace kiosk::host
