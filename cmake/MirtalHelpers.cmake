# Whether a link item names Qt: a Qt target (Qt6::Core, Qt::Widgets) or a Qt library
# by its file name (Qt6Core, libQt6Core.so).
function(_mirtal_names_qt item result)
  get_filename_component(file "${item}" NAME)
  if(item MATCHES "^Qt[0-9]*::" OR file MATCHES "^(lib)?Qt[0-9]*[A-Z]")
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Fails the configuration when `target`, or any target it links, directly or through
# the INTERFACE links of what it links, names Qt; `chain` is the path that got there.
function(_mirtal_refuse_qt target chain)
  if(target IN_LIST _mirtal_visited)
    return()
  endif()
  list(APPEND _mirtal_visited ${target})
  set(_mirtal_visited ${_mirtal_visited} PARENT_SCOPE)
  get_target_property(aliased ${target} ALIASED_TARGET)
  if(aliased)
    set(target ${aliased})
  endif()
  get_target_property(type ${target} TYPE)
  set(items "")
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(links ${target} LINK_LIBRARIES)
    if(links)
      list(APPEND items ${links})
    endif()
  endif()
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  if(interface)
    list(APPEND items ${interface})
  endif()
  foreach(item IN LISTS items)
    # $<LINK_ONLY:x> wraps what a static library passes on to its users.
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    _mirtal_names_qt("${item}" qt)
    if(qt)
      message(FATAL_ERROR "${chain} links ${item}: the calculation libraries and their tests "
                          "must not link Qt")
    endif()
    if(TARGET ${item})
      _mirtal_refuse_qt(${item} "${chain} -> ${item}")
      set(_mirtal_visited ${_mirtal_visited} PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# Checks `target` once every target of the project is defined, so that whatever is
# linked to it later, or only through another library, is seen as well.
function(mirtal_refuse_qt target)
  # A deferred call reads its variables when it runs, so the name is put in as text.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]]
                                           CALL _mirtal_refuse_qt [[${target}]] [[${target}]])")
endfunction()

# Fails the configuration when a file of the folder of `target` includes a header of
# the project's from a folder other than the ones that follow ("core/numbers.h" is of
# core): a layer includes nothing of the layers built on it. Both systems' files are
# read, whichever the build takes.
function(mirtal_includes_only target)
  get_target_property(folder ${target} SOURCE_DIR)
  file(GLOB files ${folder}/*.h ${folder}/*.cpp)
  foreach(file IN LISTS files)
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/.*$" "\\1" used "${line}")
      if(NOT used IN_LIST ARGN)
        message(FATAL_ERROR "${file} includes a header of ${used}/: ${target} may include "
                            "only those of ${ARGN}")
      endif()
    endforeach()
  endforeach()
endfunction()

# A calculation library: plain C++, never linked against Qt.
function(mirtal_core_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  mirtal_refuse_qt(${name})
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
  target_link_libraries(${name} PRIVATE GTest::gtest_main mirtal_test_support ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE MIRTAL_SOURCE_DIR="${MIRTAL_HOST_ROOT}${PROJECT_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  mirtal_refuse_qt(${name})
  if(CMAKE_CROSSCOMPILING)
    # Listing the tests needs the program's output, which the emulator may not give back.
    mirtal_add_test(${name} gtest ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  else()
    # Rows are named by their tables' name generators, never by a dump of their bytes.
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
  endif()
endfunction()

# A Qt Test executable for windows, run on the offscreen platform.
function(mirtal_qtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test mirtal_test_support ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE MIRTAL_SOURCE_DIR="${MIRTAL_HOST_ROOT}${PROJECT_SOURCE_DIR}")
  mirtal_add_test(${name} qtest ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
    TIMEOUT 300)
endfunction()
