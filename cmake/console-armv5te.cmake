# Cross build for the console: a 32-bit ARMv5TE without FPU (ARM926-class),
# soft-float EABI, with Debian's arm-linux-gnueabi compilers.
#
# The console's libraries (libpng, zlib, minizip, TinyXML, SDL 1.2) are the
# armel builds of Debian's packages, unpacked into one folder given as
# VANTOR_ARMEL_LIBS (tools/setup.sh console fills it). Their -dev packages
# carry static archives, and only the runtime package of SDL is unpacked, so
# everything but the C library and SDL goes into the program itself: the
# console has SDL 1.2 of its own.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(CMAKE_C_COMPILER arm-linux-gnueabi-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabi-g++)

set(VANTOR_ARMEL_LIBS "" CACHE PATH "Folder with the unpacked armel library packages")
# try_compile projects see only the toolchain file: hand the folder on.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VANTOR_ARMEL_LIBS)

set(arch_flags "-march=armv5te -mtune=arm926ej-s -mfloat-abi=soft")
set(CMAKE_C_FLAGS_INIT "${arch_flags}")
set(CMAKE_CXX_FLAGS_INIT "${arch_flags}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libstdc++ -static-libgcc")

if(VANTOR_ARMEL_LIBS)
	set(libdir "${VANTOR_ARMEL_LIBS}/usr/lib/arm-linux-gnueabi")
	string(APPEND CMAKE_C_FLAGS_INIT " -isystem ${VANTOR_ARMEL_LIBS}/usr/include")
	string(APPEND CMAKE_CXX_FLAGS_INIT " -isystem ${VANTOR_ARMEL_LIBS}/usr/include")
	string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -L${libdir} -Wl,-rpath-link,${libdir}")
	list(APPEND CMAKE_FIND_ROOT_PATH "${VANTOR_ARMEL_LIBS}")
	# pkg-config reads the armel .pc files only, with their paths moved into the folder.
	set(ENV{PKG_CONFIG_LIBDIR} "${libdir}/pkgconfig:${VANTOR_ARMEL_LIBS}/usr/share/pkgconfig")
	set(ENV{PKG_CONFIG_SYSROOT_DIR} "${VANTOR_ARMEL_LIBS}")
endif()
# The static archives of libpng and minizip need zlib and the maths library
# after them on the link line.
set(CMAKE_C_STANDARD_LIBRARIES "-lz -lm")
set(CMAKE_CXX_STANDARD_LIBRARIES "-lz -lm")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
