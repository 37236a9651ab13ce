# Build helpers shared by every folder.
#
# Native (Linux, clang): every core library is built twice, plainly for the
# tools and benchmarks, and as NAME_san with AddressSanitizer,
# UndefinedBehaviorSanitizer and fuzzer coverage for the tests and fuzzers.
# Win32 (mingw-w64): one build, statically linked. The libraries, which hold
# the hot loops (the codec, the entry walk, the copies), are compiled for
# speed; the programs' own window and dialog code for size.

if(WIN32)
  set(ZS_NATIVE OFF)
  set(ZS_SMALL_FLAGS -Os -ffunction-sections -fdata-sections -fno-exceptions -fno-rtti
      -fno-asynchronous-unwind-tables)
  set(ZS_FAST_FLAGS -O2 -ffunction-sections -fdata-sections -fno-exceptions -fno-rtti
      -fno-asynchronous-unwind-tables)
  add_compile_options(-Wall -Wextra)
  # clang compiles for the same target into objects that link with the mingw
  # toolchain; on the codec its i686 code measures faster than g++'s
  # (bench/codec_bench.sh win32).
  set(ZS_WIN32_CLANG_LIBRARIES codec codec_decode CACHE STRING
      "libraries the Windows tree compiles with clang instead of mingw g++")
  find_program(ZS_CLANG_CXX clang++)
  add_link_options(-static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp
                   -Wl,--gc-sections)
  # The manifest carries the version of common/Version.h, the one place it
  # is written; every program's resource script finds the generated file here.
  file(STRINGS "${PROJECT_SOURCE_DIR}/common/Version.h" version_lines
       REGEX "^#define ZS_VERSION_(MAJOR|MINOR) ")
  foreach(line IN LISTS version_lines)
    string(REGEX MATCH "ZS_VERSION_(MAJOR|MINOR) +([0-9]+)" _ "${line}")
    set(ZS_VERSION_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
  endforeach()
  set(ZS_GENERATED_RESOURCES "${CMAKE_BINARY_DIR}/generated-resources")
  configure_file("${PROJECT_SOURCE_DIR}/resources/common.manifest.in"
                 "${ZS_GENERATED_RESOURCES}/common.manifest" @ONLY)
else()
  set(ZS_NATIVE ON)
  if(NOT CMAKE_BUILD_TYPE)
    set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "" FORCE)
  endif()
  set(ZS_SAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
      -fno-omit-frame-pointer)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(ZS_FUZZ_COVERAGE -fsanitize=fuzzer-no-link)
  endif()
  add_compile_options(-Wall -Wextra)
endif()

# Where the shared benchmark corpus lives when the repository sits in its
# workplace; tests and benchmarks use it only when it exists.
get_filename_component(ZS_SHARED_DIR "${PROJECT_SOURCE_DIR}/../shared" ABSOLUTE)
if(WIN32)
  set(ZS_HOST_PREFIX "Z:")
else()
  set(ZS_HOST_PREFIX "")
endif()
set(ZS_CORPUS_DIR "${ZS_HOST_PREFIX}${ZS_SHARED_DIR}/corpus")

# zs_library(NAME SOURCES a.cpp ... [DEPS lib ...] [WIN32_ONLY_SOURCES ...])
function(zs_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;SYSTEM_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_SYSTEM_LIBS})
  if(WIN32)
    target_compile_options(${name} PRIVATE ${ZS_FAST_FLAGS})
    if(ZS_CLANG_CXX AND name IN_LIST ZS_WIN32_CLANG_LIBRARIES)
      set(launcher ${CMAKE_CXX_COMPILER_LAUNCHER} ${PROJECT_SOURCE_DIR}/cmake/clang-mingw-i686.sh)
      set_target_properties(${name} PROPERTIES CXX_COMPILER_LAUNCHER "${launcher}")
    endif()
  else()
    add_library(${name}_san STATIC ${ARG_SOURCES})
    target_include_directories(${name}_san PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${name}_san PUBLIC ${ZS_SAN_FLAGS} PRIVATE ${ZS_FUZZ_COVERAGE})
    target_link_options(${name}_san PUBLIC ${ZS_SAN_FLAGS})
    set(san_deps)
    foreach(dep IN LISTS ARG_DEPS)
      list(APPEND san_deps ${dep}_san)
    endforeach()
    target_link_libraries(${name}_san PUBLIC ${san_deps} ${ARG_SYSTEM_LIBS})
  endif()
endfunction()

# GoogleTest: Debian's package natively, its sources built by the cross compiler
# for Windows.
if(BUILD_TESTING)
  if(WIN32)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    set(ZS_GTEST gtest_main)
  else()
    find_package(GTest REQUIRED)
    set(ZS_GTEST GTest::gtest_main)
  endif()
  include(GoogleTest)
endif()

# zs_test(NAME SOURCES a_test.cpp ... LIBS core ... [LABELS ...] [PREFIX name.])
# Links the sanitized twins natively; runs under Wine for Windows.
function(zs_test name)
  cmake_parse_arguments(ARG "" "PREFIX" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE ZS_CORPUS_DIR="${ZS_CORPUS_DIR}"
      ZS_SOURCE_DIR="${ZS_HOST_PREFIX}${PROJECT_SOURCE_DIR}")
  set(libs)
  foreach(lib IN LISTS ARG_LIBS)
    if(WIN32 OR NOT TARGET ${lib}_san)
      list(APPEND libs ${lib})
    else()
      list(APPEND libs ${lib}_san)
    endif()
  endforeach()
  target_link_libraries(${name} PRIVATE ${libs} ${ZS_GTEST})
  if(NOT WIN32)
    target_compile_options(${name} PRIVATE ${ZS_SAN_FLAGS})
    target_link_options(${name} PRIVATE ${ZS_SAN_FLAGS})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       TEST_PREFIX "${ARG_PREFIX}" PROPERTIES LABELS "${ARG_LABELS}")
endfunction()

# zs_program(NAME SOURCES ... [RC file.rc] LIBS ...): a GUI deliverable.
function(zs_program name)
  cmake_parse_arguments(ARG "CONSOLE" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/resources
                             ${ZS_GENERATED_RESOURCES})
  target_compile_options(${name} PRIVATE ${ZS_SMALL_FLAGS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  if(NOT ARG_CONSOLE)
    target_link_options(${name} PRIVATE -mwindows -s)
  endif()
  install(TARGETS ${name} RUNTIME DESTINATION .)
endfunction()
