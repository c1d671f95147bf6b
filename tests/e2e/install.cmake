# Installs the built program into a fresh prefix for the journeys (cmake -P script).
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "install failed: ${result}")
endif()
foreach(file games/vantrel-marivolant lib/games/vantrel-marivolant/marivo
             share/games/vantrel-marivolant/marivo.gfx share/games/vantrel-marivolant/marivo.snd
             share/games/vantrel-marivolant/marivo.html share/man/man6/vantrel-marivolant.6.gz
             share/doc/vantrel-marivolant/copyright)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "install tree lacks ${file}")
  endif()
endforeach()
