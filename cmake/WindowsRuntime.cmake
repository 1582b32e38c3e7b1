# What the Windows program folder needs beside mirtal.exe: the Qt and QCustomPlot
# libraries, the platform (the window's and the offscreen one) and style plugins, the compiler's runtime, Qt's Russian
# texts, and the Liberation fonts, which the program registers at start-up.
set(MIRTAL_FONTS_DIR /usr/share/fonts/truetype/liberation CACHE PATH "The Liberation fonts to ship")
set(MIRTAL_QT_TRANSLATIONS /usr/share/qt6/translations CACHE PATH "Where qtbase_ru.qm lies")

install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
              $<TARGET_FILE:Qt6::PrintSupport> $<TARGET_FILE:QCustomPlotQt6::QCustomPlotQt6>
        DESTINATION .)
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
# mirtal-karta draws its report's PDF without a window, on the offscreen platform.
install(FILES $<TARGET_FILE:Qt6::QOffscreenIntegrationPlugin> DESTINATION platforms)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles)

foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll libquadmath-0.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "The compiler's runtime ${dll} is not to be found")
  endif()
  install(FILES ${path} DESTINATION .)
endforeach()

install(FILES ${MIRTAL_QT_TRANSLATIONS}/qtbase_ru.qm DESTINATION translations)
file(GLOB fonts ${MIRTAL_FONTS_DIR}/LiberationSans-*.ttf ${MIRTAL_FONTS_DIR}/LiberationSerif-*.ttf)
if(NOT fonts)
  message(FATAL_ERROR "No Liberation fonts in ${MIRTAL_FONTS_DIR}")
endif()
install(FILES ${fonts} DESTINATION fonts)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
