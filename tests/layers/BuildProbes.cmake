# Builds each probe target of the build tree BUILD: those in ALLOWED must compile, those in
# UPWARD must not. Run as cmake -DBUILD=... -DALLOWED=a;b -DUPWARD=c;d -P BuildProbes.cmake.
set(failed "")
foreach(kind ALLOWED UPWARD)
  foreach(probe ${${kind}})
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target layer_probe_${probe}
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(kind STREQUAL "ALLOWED" AND NOT result EQUAL 0)
      list(APPEND failed "${probe} does not compile, but its layer may include it:\n${output}")
    elseif(kind STREQUAL "UPWARD" AND result EQUAL 0)
      list(APPEND failed "${probe} compiles, but it includes a layer above its own")
    else()
      message(STATUS "${probe}: as it should be")
    endif()
  endforeach()
endforeach()
if(failed)
  message(FATAL_ERROR "${failed}")
endif()
