# Settings of the web page's build (emcmake cmake, see `make web`), read by
# the top-level CMakeLists.txt before the sources.

# The ending and the stop-clock key are C++ exceptions, and they cross the
# waits that Asyncify unwinds; emscripten's own exception handling does that,
# WebAssembly's native one does not with Asyncify in this emscripten.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# Where the page's files go: index.html beside tallywick.js and .wasm.
set(TALLYWICK_WEB_OUTPUT ${CMAKE_BINARY_DIR}/page CACHE PATH "Folder of the web page's files")

# emcc runs node scripts of its own when it optimises; Debian keeps their
# modules where a node that is not Debian's does not look.
if(IS_DIRECTORY /usr/share/nodejs)
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
endif()

# `make web` and the tests build the page as MinSizeRel: the download is what
# a parent waits for, and debugging information would make it ten times
# larger.
