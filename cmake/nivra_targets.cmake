# Helpers that declare the project's libraries, test programs and benchmarks.

# One static library per layer. Every project header is included by its path
# from the repository root.
function(nivra_add_library name)
	add_library(${name} STATIC ${ARGN})
	target_compile_options(${name} PUBLIC "-I${CMAKE_SOURCE_DIR}/.")
endfunction()

find_package(GTest REQUIRED)
find_package(Threads REQUIRED)

function(nivra_add_test_program name)
	cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
	add_executable(${name} ${ARG_SOURCES})
	target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest Threads::Threads)
	include(GoogleTest)
	gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

function(nivra_add_benchmark name)
	cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
	find_package(benchmark REQUIRED)
	add_executable(${name} ${ARG_SOURCES})
	target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} benchmark::benchmark Threads::Threads)
endfunction()
