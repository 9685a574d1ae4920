# What the Windows build (scripts/build --windows, into build/windows) links and how: Debian's
# mingw-w64, everything static, the libraries windows/build-deps cross-built (Debian's sources,
# in a cache outside the checkout: the ticket has the same renderer as on Linux), GoogleTest from
# Debian's sources and the WebView2 SDK. Included by the top-level list before the modules, which
# link these under the Linux build's names (PkgConfig::BROTLI_DEC, PkgConfig::TICKET_TEXT, ...).
set(KIOSK_WINDOWS_BINARY_DIR ${PROJECT_BINARY_DIR}/windows)

# Header-only JSON library of the build machine, without the rest of /usr/include.
set(host_headers ${KIOSK_WINDOWS_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${host_headers})
file(CREATE_LINK /usr/include/nlohmann ${host_headers}/nlohmann SYMBOLIC)
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${host_headers})
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)

# Everything linked statically: nothing of the MinGW runtime has to sit beside the executables.
add_link_options(-static)

# The libraries windows/build-deps cross-builds (scripts/build --windows passes its prefix; a
# bare configure runs it here), found through their own pkg-config files, linked statically.
set(KIOSK_WINDOWS_DEPS "" CACHE PATH "Prefix of the libraries windows/build-deps built")
if(NOT KIOSK_WINDOWS_DEPS)
  execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/build-deps OUTPUT_VARIABLE deps_prefix
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(KIOSK_WINDOWS_DEPS ${deps_prefix} CACHE PATH "Prefix of the libraries windows/build-deps built" FORCE)
endif()
if(NOT EXISTS ${KIOSK_WINDOWS_DEPS}/.complete)
  message(FATAL_ERROR "${KIOSK_WINDOWS_DEPS} is not a finished windows/build-deps prefix")
endif()
set(ENV{PKG_CONFIG_LIBDIR} "${KIOSK_WINDOWS_DEPS}/lib/pkgconfig:/usr/x86_64-w64-mingw32/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
find_package(PkgConfig REQUIRED)
# PkgConfig::<name>, as pkg_check_modules(IMPORTED_TARGET) names it on Linux, but with the
# static flags.
function(kiosk_windows_package name)
  # Asked again at each configure: a new prefix (other versions) must not meet the old answers.
  unset(__pkg_config_checked_${name}_pc CACHE)
  pkg_check_modules(${name}_pc REQUIRED ${ARGN})
  add_library(PkgConfig::${name} INTERFACE IMPORTED)
  target_include_directories(PkgConfig::${name} SYSTEM INTERFACE ${${name}_pc_STATIC_INCLUDE_DIRS})
  target_compile_options(PkgConfig::${name} INTERFACE ${${name}_pc_STATIC_CFLAGS_OTHER})
  target_link_libraries(PkgConfig::${name} INTERFACE ${${name}_pc_STATIC_LDFLAGS})
endfunction()
kiosk_windows_package(BROTLI_DEC libbrotlidec)
kiosk_windows_package(BROTLI_ENC libbrotlienc)
kiosk_windows_package(TICKET_TEXT cairo pango pangocairo pangoft2 fontconfig)
# Cairo's own build adds _FORTIFY_SOURCE, whose checks mingw-w64 keeps in libssp.
target_link_libraries(PkgConfig::TICKET_TEXT INTERFACE ssp)

# The WebView2 SDK (webview2_sdk, KIOSK_WEBVIEW2_LOADER) and the tests' fake of it.
include(${CMAKE_CURRENT_LIST_DIR}/webview2.cmake)

# GoogleTest built for Windows from Debian's own sources (package googletest).
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${KIOSK_WINDOWS_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# Our sources compile without a warning on Windows too (GoogleTest, above, keeps its own flags).
# Two flow warnings are off: at -O3 GCC 12 reports overlaps and uninitialized members inside
# libstdc++'s own string code (GCC bugs 105329 and 105562).
add_compile_options(-Werror -Wno-restrict -Wno-maybe-uninitialized)
