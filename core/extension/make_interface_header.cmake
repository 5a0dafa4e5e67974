# The interface description document is stored in the program compressed;
# a small host tool compresses it at build time into a generated header.
find_package(ZLIB REQUIRED)

add_executable(nivra_make_interface_header ${CMAKE_CURRENT_LIST_DIR}/make_interface_header.c)
target_link_libraries(nivra_make_interface_header PRIVATE ZLIB::ZLIB)

set(NIVRA_INTERFACE_DOCUMENT ${CMAKE_CURRENT_LIST_DIR}/nrextension_interface.json)
set(NIVRA_INTERFACE_DOCUMENT_HEADER ${CMAKE_BINARY_DIR}/gen/core/extension/nrextension_interface.gen.h)

add_custom_command(
	OUTPUT ${NIVRA_INTERFACE_DOCUMENT_HEADER}
	COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/gen/core/extension
	COMMAND nivra_make_interface_header ${NIVRA_INTERFACE_DOCUMENT} ${NIVRA_INTERFACE_DOCUMENT_HEADER}
	DEPENDS nivra_make_interface_header ${NIVRA_INTERFACE_DOCUMENT}
	COMMENT "Compressing the extension interface description"
	VERBATIM)

target_sources(nivra_core PRIVATE ${NIVRA_INTERFACE_DOCUMENT_HEADER})
target_include_directories(nivra_core PRIVATE ${CMAKE_BINARY_DIR}/gen)
target_link_libraries(nivra_core PUBLIC ZLIB::ZLIB)
