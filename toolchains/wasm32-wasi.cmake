# The page's module: WebAssembly for WASI, with Debian's clang, lld and
# wasi-libc. No sysroot is given: clang finds wasi-libc's headers and
# libraries by the target (with --sysroot=/usr the host's headers come in).
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# CMake has no description of WASI of its own: Platform/WASI.cmake beside
# this file is it.
list(APPEND CMAKE_MODULE_PATH "${CMAKE_CURRENT_LIST_DIR}")
