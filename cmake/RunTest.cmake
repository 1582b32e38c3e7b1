# Runs one test program through the emulator with its report written to a file, then
# shows the report: a program run under Wine with its output redirected prints nothing.
#   -DEMULATOR=... -DPROGRAM=... -DKIND=gtest|qtest|plain -DREPORT=<file> [-DARGS=a;b]
file(REMOVE ${REPORT})
if(KIND STREQUAL "gtest")
  list(APPEND ARGS "--gtest_output=xml:${REPORT}")
elseif(KIND STREQUAL "qtest")
  list(APPEND ARGS -o "${REPORT},txt")
endif()
# Wine hands no QT_ variable to the program, so the platform goes on the command line.
if(DEFINED ENV{QT_QPA_PLATFORM} AND NOT KIND STREQUAL "gtest")
  list(APPEND ARGS -platform $ENV{QT_QPA_PLATFORM})
endif()
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${ARGS} RESULT_VARIABLE rc)
if(EXISTS ${REPORT})
  file(READ ${REPORT} report)
  if(KIND STREQUAL "gtest")
    # The XML is long: the totals and any failures tell what matters.
    string(REGEX MATCH "<testsuites tests=\"[0-9]+\" failures=\"[0-9]+\"" totals "${report}")
    message("${totals}")
    string(REGEX MATCHALL "<testcase name=\"[^\"]*\"[^>]*>[ \t\r\n]*<failure message=\"[^\"]*\""
           failures "${report}")
    foreach(f IN LISTS failures)
      message("${f}")
    endforeach()
  else()
    message("${report}")
  endif()
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with ${rc}")
endif()
