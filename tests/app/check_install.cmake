# Installs into a fresh prefix and checks the installed layout.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed: ${rc}")
endif()
foreach(f lib/mirtal/mirtal lib/mirtal/mirtal-karta lib/mirtal/karta-example.ini bin/mirtal-karta lib/mirtal/mirtal_chart.so lib/mirtal/mirtal_jpeg.so lib/mirtal/installed lib/mirtal/ridazoVI.ini lib/mirtal/menu.jpg lib/mirtal/emblem.jpg
          lib/mirtal/html/index.htm lib/mirtal/html/user-guide.md lib/mirtal/html/installation.md bin/mirtal share/applications/mirtal.desktop
          share/icons/hicolor/128x128/apps/mirtal.png)
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "missing after install: ${f}")
  endif()
endforeach()
# The command's part for MPI jobs, beside it, where the build has one.
if(MPI AND NOT EXISTS ${PREFIX}/lib/mirtal/mirtal_karta_mpi.so)
  message(FATAL_ERROR "missing after install: lib/mirtal/mirtal_karta_mpi.so")
endif()
file(READ ${PREFIX}/share/applications/mirtal.desktop desktop)
if(NOT desktop MATCHES "Name=Мирталь")
  message(FATAL_ERROR "the desktop entry lacks its Russian name")
endif()
execute_process(COMMAND sh -n ${PREFIX}/bin/mirtal RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the launcher is not a valid script")
endif()
# The command's launcher runs it on the shipped example from another folder, which the
# paths it is given are taken from, and the installed store beside the example.
execute_process(COMMAND ${PREFIX}/bin/mirtal-karta ${PREFIX}/lib/mirtal/karta-example.ini --out out
                WORKING_DIRECTORY ${PREFIX} RESULT_VARIABLE rc OUTPUT_VARIABLE printed)
if(NOT rc EQUAL 0 OR NOT printed MATCHES "пыль гипсовая; максимум " OR
   NOT EXISTS ${PREFIX}/out/karta-example-gruppa-1.csv)
  message(FATAL_ERROR "the installed mirtal-karta did not map the example: ${rc} ${printed}")
endif()
# Installing again keeps the figures of the installed results store.
file(APPEND ${PREFIX}/lib/mirtal/ridazoVI.ini "[kon]\r\n1=0,608\r\n")
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} OUTPUT_QUIET)
file(READ ${PREFIX}/lib/mirtal/ridazoVI.ini store)
if(NOT store MATCHES "1=0,608")
  message(FATAL_ERROR "a second install overwrote the results store")
endif()
file(REMOVE_RECURSE ${PREFIX})
