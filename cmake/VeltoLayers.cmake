# Every target's moc goes through the wrapper that gives it only the project's headers (cmake/moc.in).
function(velto_moc target)
  set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE "${PROJECT_BINARY_DIR}/moc")
endfunction()

# One shared library per layer, built from every .cpp under the layer's folder, so adding a
# file never means touching the build; shared, so the program and each of the many test
# programs link a layer's code without copying it. A layer with no sources yet is an
# interface library carrying only its dependencies. Its files are compiled eight to a unit,
# so the Qt headers nearly every file includes are parsed once per unit instead of once per
# file (a name private to one file must therefore not be repeated in another of its layer).
# -DCMAKE_UNITY_BUILD=OFF builds them file by file, which shows a file that compiles only
# thanks to what another file of its unit included.
function(velto_layer name)
  cmake_parse_arguments(ARG "" "" "DEPS;SYSTEM_INCLUDES" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
       "${CMAKE_CURRENT_SOURCE_DIR}/*.ui" "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc")
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(cpp)
    add_library(${name} SHARED ${sources})
    if(NOT DEFINED CMAKE_UNITY_BUILD OR CMAKE_UNITY_BUILD)
      set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    endif()
    velto_moc(${name})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    target_include_directories(${name} SYSTEM PUBLIC ${ARG_SYSTEM_INCLUDES})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    target_include_directories(${name} SYSTEM INTERFACE ${ARG_SYSTEM_INCLUDES})
  endif()
endfunction()

# Test and benchmark programs all link the whole program and the test support.
function(velto_test_program target)
  target_link_libraries(${target} PRIVATE velto_testsupport velto_versionstamp)
  velto_moc(${target})
endfunction()

# Every tst_*.cpp of a test folder is its own test program, so suites run in parallel.
function(velto_tests area)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp")
  foreach(src ${tests})
    get_filename_component(base ${src} NAME_WE)
    set(target ${area}_${base})
    add_executable(${target} ${src})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS})
    velto_test_program(${target})
    # A suite's own code is only the test cases: lightly optimised, with line tables for its
    # backtraces, it compiles in half the time; the code under test is built as shipped.
    target_compile_options(${target} PRIVATE "$<$<NOT:$<CONFIG:Debug>>:-O1;-g1>")
    add_test(NAME ${area}.${base} COMMAND ${target})
    set_tests_properties(${area}.${base} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VELTO_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  endforeach()
endfunction()
