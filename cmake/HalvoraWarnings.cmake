# Project-wide compile settings applied to our own targets only.
add_library(halvora_options INTERFACE)
target_compile_options(halvora_options INTERFACE -Wall -Wextra)
if(HALVORA_WERROR)
  target_compile_options(halvora_options INTERFACE -Werror)
endif()
target_compile_definitions(halvora_options INTERFACE QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
# Qt's stricter forms for every target below this point, whether or not it
# links halvora_options: Q_EMIT, Q_SIGNALS and Q_SLOTS instead of the bare
# words, no Q_FOREACH, no silent QString to QUrl or 8-bit conversions.
add_compile_definitions(QT_NO_KEYWORDS QT_NO_FOREACH QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING)

if(HALVORA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# halvora_library(<name> SOURCES ... LIBS ...): one static library per
# subsystem; the LIBS list is the subsystem's declared dependencies.
function(halvora_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE halvora_options)
endfunction()

# halvora_program(<name> SOURCES ... LIBS ...): a program in build/bin.
function(halvora_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} halvora_options)
endfunction()
