# A calculation library: plain C++, never linked against Qt.
function(mirtal_core_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
endfunction()

# A window library: Qt Widgets on top of the calculation libraries.
function(mirtal_gui_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC Qt6::Widgets ${ARG_LIBS})
endfunction()

# A test that runs `target` with the arguments that follow. In a cross build the test
# runs through the emulator and the program writes its report to a file, which the
# test then shows (RunTest.cmake); `kind` (gtest, qtest or plain) says how.
function(mirtal_add_test name kind target)
  if(CMAKE_CROSSCOMPILING)
    string(REPLACE ";" "\\;" args "${ARGN}")
    add_test(NAME ${name}
      COMMAND ${CMAKE_COMMAND} "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
              -DPROGRAM=$<TARGET_FILE:${target}> -DKIND=${kind}
              -DREPORT=${CMAKE_CURRENT_BINARY_DIR}/${name}.report "-DARGS=${args}"
              -P ${PROJECT_SOURCE_DIR}/cmake/RunTest.cmake)
  else()
    add_test(NAME ${name} COMMAND ${target} ${ARGN})
  endif()
endfunction()

# A GoogleTest executable for calculation code; it must not link Qt.
function(mirtal_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE GTest::gtest_main ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE MIRTAL_SOURCE_DIR="${MIRTAL_HOST_ROOT}${PROJECT_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  if(CMAKE_CROSSCOMPILING)
    # Listing the tests needs the program's output, which the emulator may not give back.
    mirtal_add_test(${name} gtest ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# A Qt Test executable for windows, run on the offscreen platform.
function(mirtal_qtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE MIRTAL_SOURCE_DIR="${MIRTAL_HOST_ROOT}${PROJECT_SOURCE_DIR}")
  mirtal_add_test(${name} qtest ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
    TIMEOUT 300)
endfunction()
