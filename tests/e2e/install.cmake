# Installs the built program into a fresh prefix for the journeys (cmake -P script).
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "install failed: ${result}")
endif()
foreach(file bin/vantrel-marivolant lib/vantrel-marivolant/marivo lib/vantrel-marivolant/marivo.gfx
             lib/vantrel-marivolant/marivo.snd lib/vantrel-marivolant/marivo.html)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "install tree lacks ${file}")
  endif()
endforeach()
