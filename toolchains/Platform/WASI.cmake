# What CMake needs to know of WASI as a system: programs end in .wasm, and
# nothing else differs from a plain static build.
set(CMAKE_EXECUTABLE_SUFFIX ".wasm")
