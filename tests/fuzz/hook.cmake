# Passed as CMAKE_PROJECT_INCLUDE by scripts/fuzz.sh: reads the fuzz folder once the whole
# tree has been read (its targets need the modules); it skips itself if the tree added it.
set(VM_FUZZ_LIST_FILE ${CMAKE_CURRENT_LIST_DIR}/CMakeLists.txt)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL include ${VM_FUZZ_LIST_FILE})
