# Warnings every target of ours compiles with.
function(milvastrin_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                         -Wfloat-conversion -Wold-style-cast -Wnull-dereference)
  if(MILVASTRIN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# One object library per source folder; the sources are every .cpp in it.
function(milvastrin_add_part name folder)
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(NOT sources)
    # A part whose code is still to come: headers only.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    if(ARGN)
      target_link_libraries(${name} INTERFACE ${ARGN})
    endif()
    return()
  endif()
  add_library(${name} OBJECT ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  milvastrin_warnings(${name})
  if(ARGN)
    target_link_libraries(${name} PUBLIC ${ARGN})
  endif()
endfunction()

# A GoogleTest executable made of every *_test.cpp of a test folder.
function(milvastrin_add_test name folder)
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  milvastrin_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    MILVASTRIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    MILVASTRIN_TEST_DATA="${folder}/data")
  milvastrin_discover_tests(${name} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

include(GoogleTest)

# Registers each case of a GoogleTest executable as a ctest test of its own,
# named <executable>.<Suite>.<Case>, so that ctest -j spreads the cases of one
# large executable over the cores. The cases are listed when ctest starts, so
# a new test needs no new CMake run. The suite SlowReferenceSearch (independent
# reference searches of 15 s and more) carries the label "slow" and a high cost:
# ctest starts them first, and `ctest -LE slow` leaves them out.
# Further arguments are properties set on every case.
function(milvastrin_discover_tests target)
  set(slow "SlowReferenceSearch.*:*/SlowReferenceSearch.*")
  # Listing the cases of a sanitizer build on a busy machine can take seconds.
  set(common TEST_PREFIX "${target}." DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 300)
  gtest_discover_tests(${target} ${common} TEST_FILTER "-${slow}" TEST_LIST ${target}_cases
                       PROPERTIES ${ARGN})
  gtest_discover_tests(${target} ${common} TEST_FILTER "${slow}" TEST_LIST ${target}_slow_cases
                       PROPERTIES LABELS slow COST 1000 ${ARGN})
endfunction()
