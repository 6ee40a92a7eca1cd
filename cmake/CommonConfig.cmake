# Shared compile settings: every target links morvask_common.
add_library(morvask_common INTERFACE)
target_compile_features(morvask_common INTERFACE cxx_std_20)
target_compile_options(morvask_common INTERFACE -Wall -Wextra)
target_compile_definitions(morvask_common INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_CONTEXTLESS_CONNECT
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_FOREACH
  MORVASK_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  MORVASK_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  MORVASK_VERSION_REVISION=${PROJECT_VERSION_PATCH})
target_include_directories(morvask_common INTERFACE ${CMAKE_SOURCE_DIR}/src)
if(MORVASK_SANITIZE)
  target_compile_options(morvask_common INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(morvask_common INTERFACE -fsanitize=address,undefined)
endif()

# A static library of every .cpp in the calling folder.
function(morvask_add_library name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT _srcs MATCHES "\\.cpp")
    # A layer not written yet: an empty interface so the layers above still link.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE morvask_common ${ARG_LIBS})
    return()
  endif()
  add_library(${name} STATIC ${_srcs})
  target_link_libraries(${name} PUBLIC morvask_common ${ARG_LIBS})
endfunction()

# Every test runs on the offscreen platform with a pinned locale, and reaches no session bus of the desktop
# it runs on (no notifications on the developer's screen, no bus started on demand); a LAUNCHER such as
# dbus-run-session brings a private one.
set(MORVASK_TEST_ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;LANG=C.UTF-8;DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/morvask-test-bus")

# One QtTest program per module, run by CTest. LAUNCHER runs the program inside something (a private session
# bus).
function(morvask_add_test)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS;LAUNCHER" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE morvask_common Qt6::Test ${ARG_LIBS} morvask_testsupport)
  target_compile_definitions(${ARG_NAME} PRIVATE MORVASK_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data")
  add_test(NAME ${ARG_NAME} COMMAND ${ARG_LAUNCHER} $<TARGET_FILE:${ARG_NAME}>)
  set_tests_properties(${ARG_NAME} PROPERTIES ENVIRONMENT "${MORVASK_TEST_ENVIRONMENT}" TIMEOUT 300)
endfunction()

# A test written as a bash script over the built programs, called with the source and the build folder.
function(morvask_add_script_test)
  cmake_parse_arguments(ARG "" "NAME;SCRIPT;TIMEOUT" "" ${ARGN})
  add_test(NAME ${ARG_NAME} COMMAND bash ${ARG_SCRIPT} ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${ARG_NAME} PROPERTIES ENVIRONMENT "${MORVASK_TEST_ENVIRONMENT}" TIMEOUT ${ARG_TIMEOUT})
endfunction()
