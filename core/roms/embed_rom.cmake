# Turns one 16384-byte ROM image into a C++ source holding it as an array.
# Called at build time: cmake -DINPUT=<image> -DOUTPUT=<source> -DNAME=<symbol> -P embed_rom.cmake
file(SIZE "${INPUT}" size)
if(NOT size EQUAL 16384)
  message(FATAL_ERROR "${INPUT}: a ROM page is 16384 bytes, this image has ${size}")
endif()
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# 32 bytes per line keeps the generated source readable in a diff tool.
string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT} by embed_rom.cmake; do not edit.\n"
  "#include \"core/roms/rom_images.h\"\n\n"
  "extern const byte ${NAME}[ROM_PAGE_SIZE] = {\n${bytes}\n};\n")
# Replace only on change, so an unchanged image does not rebuild the library.
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
