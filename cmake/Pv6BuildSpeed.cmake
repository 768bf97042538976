# What makes a build of everything (scripts/run-tests.sh from an empty build
# folder) take half the time it did, without touching what is built:
#
# - Precompiled headers. The Qt, GoogleTest and standard headers that most
#   sources include are parsed once for each kind of target instead of once
#   per source. A holder target compiles them; every target of the same kind
#   takes the holder's (REUSE_FROM), so they are compiled three times in all:
#   for the Qt libraries, for the tests that use Qt, for the other tests
#   (whose holders pv6_test_pch_holders() makes in the tests' folder).
# - The LLVM linker when it is installed (Debian's lld): the test programs
#   link the Qt libraries and their debug information many times over.
# - The tests' own code is optimised less (-O1 where the build asks for -O2
#   or more): their long test bodies took twice as long to compile, and the
#   code they test is compiled as it always is.
#
# PV6_PCH=OFF builds without precompiled headers (to check that every source
# includes what it uses).

option(PV6_PCH "Precompile the Qt, GoogleTest and standard headers" ON)

include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" PV6_HAVE_LLD)
if(PV6_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# The tests' own code: -O1 in the build types that optimise more.
set(PV6_TEST_OPTIMISATION $<$<CONFIG:Release,RelWithDebInfo>:-O1>)

set(PV6_PCH_STD <algorithm> <array> <chrono> <cstdio> <cstdlib> <cstring> <filesystem> <functional> <map>
    <memory> <optional> <string> <vector>)
set(PV6_PCH_QT <QApplication> <QDialog> <QHBoxLayout> <QVBoxLayout> <QGridLayout> <QLabel> <QLineEdit>
    <QPushButton> <QPainter> <QString> <QTimer> <QWidget>)

# Libraries are compiled as position-independent code, programs as
# position-independent executables, whether they use Qt (which asks for it)
# or not: a precompiled header is taken only by sources compiled alike.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

if(PV6_PCH)
  # Compiled elsewhere than its user, a precompiled header is ignored with a
  # warning, never silently.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Winvalid-pch>)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/pv6_pch_holder.cpp CONTENT "// Holds a precompiled header.\n")
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/pv6_pch_holder_main.cpp
       CONTENT "// Holds a precompiled header for programs.\nint main() { return 0; }\n")

  add_library(pv6_pch_qt STATIC ${CMAKE_BINARY_DIR}/pv6_pch_holder.cpp)
  target_link_libraries(pv6_pch_qt PRIVATE Qt6::Widgets)
  target_precompile_headers(pv6_pch_qt PRIVATE ${PV6_PCH_STD} ${PV6_PCH_QT})
endif()

# The holders of the tests' precompiled headers: programs, made in the
# folder of the tests (QtTest defines the folder of the program it is built
# into, and a precompiled header holds that definition).
macro(pv6_test_pch_holders)
  if(PV6_PCH)
    add_executable(pv6_pch_qt_tests ${CMAKE_BINARY_DIR}/pv6_pch_holder_main.cpp)
    target_link_libraries(pv6_pch_qt_tests PRIVATE Qt6::Widgets Qt6::Test GTest::gtest)
    target_compile_options(pv6_pch_qt_tests PRIVATE ${PV6_TEST_OPTIMISATION})
    target_precompile_headers(pv6_pch_qt_tests PRIVATE ${PV6_PCH_STD} ${PV6_PCH_QT} <QTest> <gtest/gtest.h>)

    # Qt asks its users for -fPIC; the tests without Qt get it too, so that
    # one header serves both.
    add_executable(pv6_pch_tests ${CMAKE_BINARY_DIR}/pv6_pch_holder_main.cpp)
    target_link_libraries(pv6_pch_tests PRIVATE GTest::gtest)
    target_compile_options(pv6_pch_tests PRIVATE -fPIC ${PV6_TEST_OPTIMISATION})
    target_precompile_headers(pv6_pch_tests PRIVATE ${PV6_PCH_STD} <gtest/gtest.h>)
  endif()
endmacro()

# kind: QT (a library or program with Qt Widgets), QT_TESTS (a test program
# with Qt Widgets) or TESTS (a test program without). A test program gets the
# tests' optimisation, with or without precompiled headers.
function(pv6_precompiled target kind)
  if(kind STREQUAL "QT_TESTS" OR kind STREQUAL "TESTS")
    target_compile_options(${target} PRIVATE ${PV6_TEST_OPTIMISATION})
  endif()
  if(NOT PV6_PCH)
    return()
  endif()
  if(kind STREQUAL "QT")
    target_precompile_headers(${target} REUSE_FROM pv6_pch_qt)
  elseif(kind STREQUAL "QT_TESTS")
    target_precompile_headers(${target} REUSE_FROM pv6_pch_qt_tests)
  elseif(kind STREQUAL "TESTS")
    target_compile_options(${target} PRIVATE -fPIC)
    target_precompile_headers(${target} REUSE_FROM pv6_pch_tests)
  else()
    message(FATAL_ERROR "pv6_precompiled: unknown kind ${kind}")
  endif()
endfunction()
