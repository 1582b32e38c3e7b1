# One step of the checks of the program as a user gets it, run on this machine against
# the Wine prefix of the tests ($WINEPREFIX):
#   -DSTEP=unpack_portable|portable_store|install|installed_store|uninstall -DDIST=<dist/>
# The portable folder goes to C:\users\Иван\Мирталь, a folder with a Cyrillic name; the
# installer puts the program in C:\Program Files\Мирталь.
if(NOT DEFINED ENV{WINEPREFIX})
  message(FATAL_ERROR "No WINEPREFIX: scripts/windows --test makes the prefix these checks use")
endif()
set(drive_c "$ENV{WINEPREFIX}/drive_c")
execute_process(COMMAND id -un OUTPUT_VARIABLE user OUTPUT_STRIP_TRAILING_WHITESPACE)
set(user_store_dir "${drive_c}/users/${user}/AppData/Roaming/mirtal")
set(portable "${drive_c}/users/Иван/Мирталь")
set(program_files "${drive_c}/Program Files/Мирталь")
set(shortcut "${drive_c}/ProgramData/Microsoft/Windows/Start Menu/Programs/Мирталь.lnk")

function(require_file path what)
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "${what}")
  endif()
endfunction()

function(require_absent path what)
  if(EXISTS "${path}")
    message(FATAL_ERROR "${what}")
  endif()
endfunction()

# Runs a Windows program with its arguments and waits for every program it started
# (the uninstaller goes on in a copy of itself).
function(run_under_wine)
  execute_process(COMMAND wine ${ARGN} RESULT_VARIABLE rc)
  execute_process(COMMAND wineserver -w)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN} ended with ${rc}")
  endif()
endfunction()

if(STEP STREQUAL "unpack_portable")
  file(REMOVE_RECURSE "${portable}" "${portable}.zip-tree" "${user_store_dir}")
  file(ARCHIVE_EXTRACT INPUT "${DIST}/mirtal-windows-x64.zip" DESTINATION "${portable}.zip-tree")
  file(RENAME "${portable}.zip-tree/mirtal" "${portable}")
  file(REMOVE_RECURSE "${portable}.zip-tree")
  require_file("${portable}/mirtal.exe" "the zip holds no mirtal/mirtal.exe")
elseif(STEP STREQUAL "portable_karta")
  # The command-line map on the shipped example, in the folder with a Cyrillic name, its
  # files in a folder with one too.
  set(out "${portable}/Карта")
  file(REMOVE_RECURSE "${out}")
  execute_process(COMMAND wine "${portable}/mirtal-karta.exe" karta-example.ini --out Карта
                  WORKING_DIRECTORY "${portable}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "mirtal-karta.exe ended with ${rc}")
  endif()
  foreach(file IN ITEMS karta-example-1.csv karta-example-8.csv karta-example-gruppa-1.csv)
    require_file("${out}/${file}" "mirtal-karta.exe wrote no ${file}")
  endforeach()
  file(READ "${out}/karta-example-gruppa-1.csv" head LIMIT 16 HEX)
  if(NOT head MATCHES "^efbbbf783b793b635f70646b0d0a")  # the mark, then x;y;c_pdk CRLF
    message(FATAL_ERROR "the group's CSV begins ${head}")
  endif()
  file(REMOVE_RECURSE "${out}")
  # The report, its PDF drawn on the shipped offscreen platform with the shipped fonts.
  file(MAKE_DIRECTORY "${out}")
  execute_process(COMMAND wine "${portable}/mirtal-karta.exe" karta-example.ini --report Карта
                  WORKING_DIRECTORY "${portable}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "mirtal-karta.exe --report ended with ${rc}")
  endif()
  file(GLOB reports "${out}/*.pdf")
  list(LENGTH reports count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "mirtal-karta.exe --report wrote ${count} PDF files")
  endif()
  file(READ "${reports}" head LIMIT 5 HEX)
  if(NOT head STREQUAL "255044462d")  # %PDF-
    message(FATAL_ERROR "the report begins ${head}")
  endif()
  file(REMOVE_RECURSE "${out}")
elseif(STEP STREQUAL "portable_store")
  require_file("${portable}/ridazoVI.ini" "the portable folder lost its store")
  require_absent("${user_store_dir}" "the portable program made a store in %APPDATA%")
elseif(STEP STREQUAL "install")
  file(REMOVE_RECURSE "${program_files}" "${user_store_dir}")
  run_under_wine("${DIST}/mirtal-setup-x64.exe" /S)
  foreach(file IN ITEMS mirtal.exe mirtal-karta.exe karta-example.ini installed uninstall.exe)
    require_file("${program_files}/${file}" "the installer put no ${file} in Program Files")
  endforeach()
  require_file("${shortcut}" "the installer put no shortcut «Мирталь» in the Start menu")
elseif(STEP STREQUAL "installed_store")
  require_file("${user_store_dir}/ridazoVI.ini" "the installed program made no store in %APPDATA%")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files
                          "${user_store_dir}/ridazoVI.ini" "${program_files}/ridazoVI.ini"
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "the store in %APPDATA%\\mirtal is not a copy of the shipped one")
  endif()
elseif(STEP STREQUAL "uninstall")
  run_under_wine("${program_files}/uninstall.exe" /S)
  require_absent("${program_files}" "the uninstaller left the program folder")
  require_file("${user_store_dir}/ridazoVI.ini" "the uninstaller removed the user's store")
else()
  message(FATAL_ERROR "No step ${STEP}")
endif()
