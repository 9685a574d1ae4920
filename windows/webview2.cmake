# The WebView2 SDK: the NuGet package Microsoft.Web.WebView2, pinned, restored by `dotnet restore`
# into NuGet's global packages folder (outside the checkout, shared by every build). Gives the
# target webview2_sdk (WebView2.h, and the x64 WebView2Loader.dll the program links and ships).
set(KIOSK_WEBVIEW2_VERSION 1.0.2903.40)
find_program(KIOSK_DOTNET dotnet)
if(NOT KIOSK_DOTNET)
  message(FATAL_ERROR "dotnet (the .NET SDK) is needed to restore the WebView2 SDK from NuGet")
endif()
set(ENV{DOTNET_CLI_TELEMETRY_OPTOUT} 1)
set(ENV{DOTNET_NOLOGO} 1)
execute_process(COMMAND ${KIOSK_DOTNET} nuget locals global-packages --list
                OUTPUT_VARIABLE nuget_locals RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX REPLACE "^.*global-packages: *" "" nuget_packages "${nuget_locals}")
if(NOT status EQUAL 0 OR nuget_packages STREQUAL "")
  message(FATAL_ERROR "cannot find NuGet's global packages folder: ${nuget_locals}")
endif()
set(KIOSK_WEBVIEW2_SDK ${nuget_packages}/microsoft.web.webview2/${KIOSK_WEBVIEW2_VERSION})
if(NOT EXISTS ${KIOSK_WEBVIEW2_SDK}/build/native/include/WebView2.h)
  set(restore_dir ${CMAKE_CURRENT_BINARY_DIR}/webview2-sdk)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/webview2/sdk.proj ${restore_dir}/sdk.proj @ONLY)
  message(STATUS "Restoring the WebView2 SDK ${KIOSK_WEBVIEW2_VERSION} with dotnet")
  execute_process(COMMAND ${KIOSK_DOTNET} restore sdk.proj WORKING_DIRECTORY ${restore_dir} RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT EXISTS ${KIOSK_WEBVIEW2_SDK}/build/native/include/WebView2.h)
    message(FATAL_ERROR "dotnet restore did not bring the WebView2 SDK ${KIOSK_WEBVIEW2_VERSION}")
  endif()
endif()
set(KIOSK_WEBVIEW2_LOADER ${KIOSK_WEBVIEW2_SDK}/runtimes/win-x64/native/WebView2Loader.dll)

add_library(webview2_sdk INTERFACE)
# The SDK's header is not ours: included as a system header, so its warnings are not errors.
target_include_directories(webview2_sdk SYSTEM INTERFACE ${KIOSK_WEBVIEW2_SDK}/build/native/include
                                                         ${CMAKE_CURRENT_LIST_DIR}/webview2/include)

# The tests' fake of the SDK: gives `target` webview2_stubs.h, generated from the SDK's own
# header, with a class answering "not implemented" to every method of each interface named
# after the target.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(KIOSK_WEBVIEW2_FAKE_STUBS ${CMAKE_CURRENT_LIST_DIR}/webview2/fake_stubs.py)
function(kiosk_webview2_fake_stubs target)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/webview2-fake)
  set(stubs ${dir}/webview2_stubs.h)
  file(MAKE_DIRECTORY ${dir})
  add_custom_command(
    OUTPUT ${stubs}
    COMMAND ${Python3_EXECUTABLE} ${KIOSK_WEBVIEW2_FAKE_STUBS} ${KIOSK_WEBVIEW2_SDK}/build/native/include/WebView2.h
            ${stubs} ${ARGN}
    DEPENDS ${KIOSK_WEBVIEW2_FAKE_STUBS}
    VERBATIM)
  target_sources(${target} PRIVATE ${stubs})
  target_include_directories(${target} PRIVATE ${dir})
endfunction()
