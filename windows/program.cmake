# The Windows program: kioskadmin.exe (GUI subsystem) with its WebView2 window, its identity
# (icons, version information, manifest), the MSI, and their tests under wine. Included by
# windows/CMakeLists.txt after the modules.
include(${CMAKE_CURRENT_LIST_DIR}/webview2.cmake)
set(program_dir ${CMAKE_CURRENT_LIST_DIR}/program)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# The window's decisions, the same units as the GTK host's.
target_sources(kiosk_host PRIVATE ${src}/host/page_origin.cc ${src}/host/page_calls.cc ${src}/host/process_failures.cc
                                  ${src}/host/page_request.cc ${src}/host/page_fit.cc)

# The WebView2 backend without the loader: the program adds the loader's DLL, the tests a fake.
add_library(kiosk_webview2 STATIC ${src}/host/web_host_webview2.cc ${src}/host/webview2_objects.cc)
target_link_libraries(kiosk_webview2 PUBLIC kiosk_host kiosk_platform webview2_sdk
                                     PRIVATE kiosk_entry_point ole32 shell32 user32 uuid)
add_library(kiosk_web_host STATIC ${src}/host/web_host_webview2_loader.cc)
# GNU ld links against the DLL itself (the SDK's import library is for MSVC).
target_link_libraries(kiosk_web_host PUBLIC kiosk_webview2 ${KIOSK_WEBVIEW2_LOADER})

add_library(kiosk_file_dialog STATIC ${src}/platform/file_dialog_win32.cc)
target_link_libraries(kiosk_file_dialog PUBLIC kiosk_platform PRIVATE ole32 uuid)

# The application icon: 16, 32, 48 and 128 as 32-bit images, 256 as PNG.
set(icons ${PROJECT_SOURCE_DIR}/packaging/icons)
set(icon_dir ${CMAKE_CURRENT_BINARY_DIR}/program)
find_program(KIOSK_ICOTOOL icotool REQUIRED)
find_program(KIOSK_CONVERT convert REQUIRED)
add_custom_command(
  OUTPUT ${icon_dir}/kioskadmin.ico
  COMMAND ${KIOSK_CONVERT} ${icons}/kioskadmin-256.png -resize 48x48 -define png:exclude-chunks=date,time
          PNG32:${icon_dir}/kioskadmin-48.png
  COMMAND ${KIOSK_ICOTOOL} -c -o ${icon_dir}/kioskadmin.ico ${icons}/kioskadmin-16.png ${icons}/kioskadmin-32.png
          ${icon_dir}/kioskadmin-48.png ${icons}/kioskadmin-128.png -r ${icons}/kioskadmin-256.png
  DEPENDS ${icons}/kioskadmin-16.png ${icons}/kioskadmin-32.png ${icons}/kioskadmin-128.png
          ${icons}/kioskadmin-256.png
  VERBATIM)
set(KIOSK_VERSION_QUAD ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
configure_file(${program_dir}/kioskadmin.manifest ${icon_dir}/kioskadmin.manifest @ONLY)
file(WRITE ${icon_dir}/version.h.new
     "#define KIOSK_VERSION_MAJOR ${PROJECT_VERSION_MAJOR}\n#define KIOSK_VERSION_MINOR ${PROJECT_VERSION_MINOR}\n"
     "#define KIOSK_VERSION_PATCH ${PROJECT_VERSION_PATCH}\n#define KIOSK_VERSION_TEXT \"${PROJECT_VERSION}\"\n")
file(COPY_FILE ${icon_dir}/version.h.new ${icon_dir}/version.h ONLY_IF_DIFFERENT)
set_source_files_properties(${program_dir}/kioskadmin.rc PROPERTIES
  OBJECT_DEPENDS "${icon_dir}/kioskadmin.ico;${icon_dir}/kioskadmin.manifest;${icon_dir}/version.h")

if(NOT DEFINED KIOSK_CONFIG_SERVICE_URL)
  set(KIOSK_CONFIG_SERVICE_URL "http://127.0.0.1:8811" CACHE STRING "Base address of the configuration service")
endif()
add_executable(kioskadmin WIN32 ${src}/main/main.cc ${program_dir}/kioskadmin.rc)
target_include_directories(kioskadmin PRIVATE ${icon_dir})
target_link_libraries(kioskadmin PRIVATE kiosk_program kiosk_web_host kiosk_file_dialog kiosk_page_assets)
target_compile_definitions(kioskadmin PRIVATE KIOSK_CONFIG_SERVICE_URL="${KIOSK_CONFIG_SERVICE_URL}")
# The loader sits beside the program, as the installer puts it.
add_custom_command(TARGET kioskadmin POST_BUILD
                   COMMAND ${CMAKE_COMMAND} -E copy_if_different ${KIOSK_WEBVIEW2_LOADER} $<TARGET_FILE_DIR:kioskadmin>/
                   VERBATIM)

# The installer: out/packages/kioskadmin-<version>-x64.msi through scripts/package --windows.
include(${CMAKE_CURRENT_LIST_DIR}/installer.cmake)

# ---- tests

kiosk_add_gtest(webview2_core_test SOURCES ${src}/host/page_origin.test.cc ${src}/host/page_request.test.cc
                ${src}/host/page_calls.test.cc ${src}/host/process_failures.test.cc ${src}/host/page_fit.test.cc
                LIBS kiosk_host brotli_encoder)

# The window against a fake environment built on the SDK's own interfaces.
set(stub_interfaces
    ICoreWebView2_18 ICoreWebView2Settings6 ICoreWebView2Controller4 ICoreWebView2Environment5
    ICoreWebView2WebResourceResponse ICoreWebView2WebResourceRequest ICoreWebView2WebResourceRequestedEventArgs
    ICoreWebView2WebMessageReceivedEventArgs ICoreWebView2NavigationStartingEventArgs
    ICoreWebView2NavigationCompletedEventArgs ICoreWebView2NewWindowRequestedEventArgs
    ICoreWebView2PermissionRequestedEventArgs ICoreWebView2DownloadStartingEventArgs
    ICoreWebView2LaunchingExternalUriSchemeEventArgs ICoreWebView2ScriptDialogOpeningEventArgs
    ICoreWebView2ProcessFailedEventArgs)
set(stubs ${CMAKE_CURRENT_BINARY_DIR}/webview2-fake/webview2_stubs.h)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/webview2-fake)
add_custom_command(
  OUTPUT ${stubs}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/webview2/fake_stubs.py
          ${KIOSK_WEBVIEW2_SDK}/build/native/include/WebView2.h ${stubs} ${stub_interfaces}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/webview2/fake_stubs.py
  VERBATIM)
kiosk_add_gtest(webview2_host_test SOURCES ${src}/host/web_host_webview2.test.cc ${stubs}
                LIBS kiosk_webview2 brotli_encoder)
target_include_directories(webview2_host_test PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/webview2-fake)

# The program itself: no runtime under wine, so no window, the fatal message, status 101; and
# what the executable carries, read back from the file.
add_test(NAME windows_kioskadmin_without_runtime
         COMMAND ${program_dir}/check-without-runtime ${KIOSK_WINE_PREFIX} $<TARGET_FILE:kioskadmin>)
add_test(NAME windows_kioskadmin_executable
         COMMAND ${program_dir}/check-executable $<TARGET_FILE:kioskadmin> ${PROJECT_VERSION})
set_tests_properties(windows_kioskadmin_without_runtime PROPERTIES FIXTURES_REQUIRED wine_prefix SKIP_RETURN_CODE 77
                                                                   TIMEOUT 120)
