# Installs the engine and the toolkit of the build folder BUILD_DIR into a prefix inside WORK_DIR,
# configures and builds the example project examples/beacon against that install with the
# compiler and build type of the build (whose sanitizer flags the installed package carries),
# and runs it: it must light its beacon. Run by ctest (tests/CMakeLists.txt).
foreach(variable BUILD_DIR SOURCE_DIR WORK_DIR CXX_COMPILER BUILD_TYPE)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "RunExample.cmake needs -D${variable}=...")
  endif()
endforeach()

function(run step)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${step} failed (${result}):\n${output}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
run("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/prefix)
run("configure the example" ${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/beacon -B ${WORK_DIR}/build
    -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_BUILD_TYPE=${BUILD_TYPE})
run("build the example" ${CMAKE_COMMAND} --build ${WORK_DIR}/build -j2)
run("run the example" ${WORK_DIR}/build/beacon)
if(NOT output MATCHES "The beacon lit at [0-9.]+ s and spins")
  message(FATAL_ERROR "the example ran but did not say its beacon lit:\n${output}")
endif()
message(STATUS "${output}")
