# Every third-party dependency becomes one imported target here, so the
# folder libraries only name lumara::<dep>.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(LUAJIT REQUIRED IMPORTED_TARGET luajit)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(LIBCURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(LIBCCD REQUIRED IMPORTED_TARGET ccd)
find_package(Protobuf REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(glm REQUIRED)
find_package(CLI11 REQUIRED)

add_library(lumara::luajit ALIAS PkgConfig::LUAJIT)
add_library(lumara::zip ALIAS PkgConfig::LIBZIP)
add_library(lumara::curl ALIAS PkgConfig::LIBCURL)
add_library(lumara::ccd ALIAS PkgConfig::LIBCCD)

add_library(lumara_dep_protobuf INTERFACE)
target_link_libraries(lumara_dep_protobuf INTERFACE protobuf::libprotobuf)
add_library(lumara::protobuf ALIAS lumara_dep_protobuf)

# lua-cjson and LuaSocket come as static archives built against the Lua 5.1
# headers; they resolve their lua_* symbols against LuaJIT, so the process
# carries exactly one Lua runtime.
find_library(LUA_CJSON_LIB NAMES liblua5.1-cjson.a REQUIRED)
find_library(LUA_SOCKET_LIB NAMES liblua5.1-socket.a REQUIRED)
find_library(LUA_MIME_LIB NAMES liblua5.1-mime.a REQUIRED)
add_library(lumara_dep_luamods INTERFACE)
target_link_libraries(lumara_dep_luamods INTERFACE ${LUA_CJSON_LIB} ${LUA_SOCKET_LIB} ${LUA_MIME_LIB} PkgConfig::LUAJIT)
add_library(lumara::luamods ALIAS lumara_dep_luamods)

add_library(lumara_dep_stb INTERFACE)
target_include_directories(lumara_dep_stb SYSTEM INTERFACE /usr/include/stb)
add_library(lumara::stb ALIAS lumara_dep_stb)

# OpenEXR writes the half-float picture files; its targets bring Imath.
find_package(OpenEXR REQUIRED CONFIG)
add_library(lumara_dep_openexr INTERFACE)
target_link_libraries(lumara_dep_openexr INTERFACE OpenEXR::OpenEXR)
add_library(lumara::openexr ALIAS lumara_dep_openexr)

add_library(lumara_dep_asio INTERFACE)
target_compile_definitions(lumara_dep_asio INTERFACE ASIO_STANDALONE)
target_link_libraries(lumara_dep_asio INTERFACE Threads::Threads)
add_library(lumara::asio ALIAS lumara_dep_asio)

add_library(lumara_dep_httplib INTERFACE)
target_link_libraries(lumara_dep_httplib INTERFACE Threads::Threads)
add_library(lumara::httplib ALIAS lumara_dep_httplib)

if(LUMARA_TESTS OR LUMARA_BENCH)
  # The benchmarks link the test support library, which uses GoogleTest.
  find_package(GTest REQUIRED)
endif()
if(LUMARA_BENCH)
  find_package(benchmark REQUIRED)
endif()

# Asio fences its handler hand-offs with std::atomic_thread_fence, which gcc
# cannot instrument under ThreadSanitizer and reports as an error.
if(LUMARA_TSAN)
  target_compile_options(lumara_dep_asio INTERFACE $<$<CXX_COMPILER_ID:GNU>:-Wno-tsan>)
endif()

# cpp-httplib ships as a compiled library; its pkg-config file brings the
# library and the feature macros it was built with (TLS among them), which
# every user must see alike.
pkg_check_modules(CPPHTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
target_link_libraries(lumara_dep_httplib INTERFACE PkgConfig::CPPHTTPLIB OpenSSL::SSL OpenSSL::Crypto)
