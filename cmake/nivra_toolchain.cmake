# Compiler, linker and flags shared by every target of the project.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

find_program(NIVRA_CCACHE ccache)
if(NIVRA_CCACHE)
	set(CMAKE_C_COMPILER_LAUNCHER "${NIVRA_CCACHE}")
	set(CMAKE_CXX_COMPILER_LAUNCHER "${NIVRA_CCACHE}")
endif()

find_program(NIVRA_MOLD mold)
if(NIVRA_MOLD)
	add_link_options(-fuse-ld=mold)
endif()

add_compile_options(-Wall -Wextra)

# Report paths relative to the source root. Headers are found through the
# "<root>/." include directory below, so their paths come out as "./core/...",
# while translation units read "core/...".
add_compile_options(-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)

if(NIVRA_CONFIG STREQUAL "test")
	add_compile_options(-O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined)
	add_link_options(-fsanitize=address,undefined)
	add_compile_definitions(DEBUG_ENABLED DEV_ENABLED)
elseif(NIVRA_CONFIG STREQUAL "release")
	add_compile_options(-O2 -g1)
	add_compile_definitions(NDEBUG)
else()
	message(FATAL_ERROR "NIVRA_CONFIG must be 'release' or 'test', not '${NIVRA_CONFIG}'")
endif()

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
