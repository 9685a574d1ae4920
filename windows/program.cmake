# The Windows program: the WebView2 window's units and their tests under wine. Included by
# windows/CMakeLists.txt after the modules.
include(${CMAKE_CURRENT_LIST_DIR}/webview2.cmake)

# The window's decisions, the same units as the GTK host's.
target_sources(kiosk_host PRIVATE ${src}/host/page_origin.cc ${src}/host/page_calls.cc ${src}/host/process_failures.cc)

kiosk_add_gtest(webview2_core_test SOURCES ${src}/host/page_origin.test.cc ${src}/host/page_calls.test.cc
                ${src}/host/process_failures.test.cc LIBS kiosk_host)
