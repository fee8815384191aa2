# thicket_add_subdirectories(): adds every direct subfolder holding a CMakeLists.txt, in name
# order, so a new engine subsystem or test folder needs no edit of its parent.
function(thicket_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# thicket_engine_library(name sources...): a static library of one engine subsystem, linked
# whole into every program (components register their type names from static initialisers).
function(thicket_engine_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE thicket_warnings)
  target_link_libraries(thicket_engine INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>")
endfunction()

# thicket_engine_depends(name deps...): the engine libraries `name` uses, all of a lower layer
# (tools/checks/include_layers.py keeps the includes to the same arrows). Linked whole, as in
# thicket_engine, so a program sees each library once with one link feature.
function(thicket_engine_depends name)
  foreach(dep IN LISTS ARGN)
    target_link_libraries(${name} PUBLIC "$<LINK_LIBRARY:WHOLE_ARCHIVE,${dep}>")
  endforeach()
endfunction()

# Same for a folder of the game.
function(thicket_game_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/game)
  target_link_libraries(${name} PUBLIC thicket_engine PRIVATE thicket_warnings)
  target_link_libraries(thicket_game INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>")
endfunction()

# thicket_add_test(name sources... [LABELS l...]): a GoogleTest program run through CTest.
function(thicket_add_test name)
  cmake_parse_arguments(T "" "" "LABELS;LIBS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE thicket_test_support thicket_warnings ${T_LIBS})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${T_LABELS}" ENVIRONMENT "THICKET_DATA_DIR=${THICKET_DATA_DIR}"
    # What the game caches (built navigation meshes) stays in the build tree.
    ENVIRONMENT_MODIFICATION "XDG_CACHE_HOME=set:${CMAKE_BINARY_DIR}/cache")
endfunction()

# thicket_keep_cache_in_build(test...): what the game caches (built navigation meshes) goes to
# the build tree while these tests run, not to the home folder.
function(thicket_keep_cache_in_build)
  foreach(test ${ARGN})
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION "XDG_CACHE_HOME=set:${CMAKE_BINARY_DIR}/cache")
  endforeach()
endfunction()
