# Third-party libraries, as one interface target per job so the subsystem
# folders need not know how they are linked.
#
# The program starts once per page, and on this kind of machine every shared
# library costs start-up time (mapping, relocation, page faults): the twenty
# it would otherwise load add about 5 ms to each run. Optimised builds
# therefore link Debian's static archives; sanitizer builds keep the shared
# libraries, which the sanitizer runtimes expect.
option(QUIREL_STATIC_DEPS "Link third-party libraries statically" ON)
if(QUIREL_SANITIZE OR QUIREL_TSAN)
  set(QUIREL_STATIC_DEPS OFF)
endif()

find_package(PkgConfig REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(CURL REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(TOMLPP REQUIRED IMPORTED_TARGET tomlplusplus)
# The HTTP library of the preview server module; Debian ships it as a shared
# library only.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

# The static archive of each name, found or the configuration stops.
function(quirel_static_archives out)
  set(paths)
  foreach(name ${ARGN})
    find_library(QUIREL_ARCHIVE_${name} NAMES lib${name}.a REQUIRED)
    list(APPEND paths ${QUIREL_ARCHIVE_${name}})
  endforeach()
  set(${out} ${paths} PARENT_SCOPE)
endfunction()

add_library(quirel_dep_cmark INTERFACE)
add_library(quirel_dep_yaml INTERFACE)
add_library(quirel_dep_toml INTERFACE)
add_library(quirel_dep_inih INTERFACE)
add_library(quirel_dep_images INTERFACE)
add_library(quirel_dep_zlib INTERFACE)

if(QUIREL_STATIC_DEPS)
  pkg_check_modules(CMARK REQUIRED libcmark-gfm)
  quirel_static_archives(cmark cmark-gfm-extensions cmark-gfm)
  target_include_directories(quirel_dep_cmark INTERFACE ${CMARK_INCLUDE_DIRS})
  # The archive's headers otherwise declare every function as imported.
  target_compile_definitions(quirel_dep_cmark INTERFACE CMARK_GFM_STATIC_DEFINE
                             CMARK_GFM_EXTENSIONS_STATIC_DEFINE)
  target_link_libraries(quirel_dep_cmark INTERFACE ${cmark})

  find_package(yaml-cpp REQUIRED)
  quirel_static_archives(yaml yaml-cpp)
  get_target_property(yaml_includes yaml-cpp INTERFACE_INCLUDE_DIRECTORIES)
  target_include_directories(quirel_dep_yaml INTERFACE ${yaml_includes})
  target_link_libraries(quirel_dep_yaml INTERFACE ${yaml})

  # Debian ships toml++ as a shared library only; compiled in, it needs no
  # library at all.
  target_include_directories(quirel_dep_toml INTERFACE ${TOMLPP_INCLUDE_DIRS})
  target_compile_definitions(quirel_dep_toml INTERFACE TOML_HEADER_ONLY=1)

  quirel_static_archives(zlib z)
  target_link_libraries(quirel_dep_zlib INTERFACE ${zlib})

  quirel_static_archives(inih inih)
  target_link_libraries(quirel_dep_inih INTERFACE ${inih})

  # libtiff's archive needs every codec library it was built with.
  quirel_static_archives(images tiff webp Lerc jbig zstd lzma jpeg deflate png16 gif z)
  find_path(QUIREL_PNG_INCLUDE png.h REQUIRED)
  find_path(QUIREL_TIFF_INCLUDE tiffio.h REQUIRED)
  find_path(QUIREL_GIF_INCLUDE gif_lib.h REQUIRED)
  find_path(QUIREL_WEBP_INCLUDE webp/decode.h REQUIRED)
  target_include_directories(quirel_dep_images INTERFACE ${QUIREL_PNG_INCLUDE}
    ${QUIREL_TIFF_INCLUDE} ${QUIREL_GIF_INCLUDE} ${QUIREL_WEBP_INCLUDE})
  target_link_libraries(quirel_dep_images INTERFACE ${images} Threads::Threads m)
else()
  pkg_check_modules(CMARK REQUIRED IMPORTED_TARGET libcmark-gfm)
  find_library(CMARK_EXTENSIONS_LIB cmark-gfm-extensions REQUIRED)
  target_link_libraries(quirel_dep_cmark INTERFACE PkgConfig::CMARK ${CMARK_EXTENSIONS_LIB})

  find_package(yaml-cpp REQUIRED)
  target_link_libraries(quirel_dep_yaml INTERFACE yaml-cpp)

  target_link_libraries(quirel_dep_toml INTERFACE PkgConfig::TOMLPP)

  find_package(ZLIB REQUIRED)
  target_link_libraries(quirel_dep_zlib INTERFACE ZLIB::ZLIB)

  pkg_check_modules(INIH REQUIRED IMPORTED_TARGET inih)
  target_link_libraries(quirel_dep_inih INTERFACE PkgConfig::INIH)

  find_package(PNG REQUIRED)
  find_package(TIFF REQUIRED)
  find_package(JPEG REQUIRED)
  find_package(GIF REQUIRED)
  pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp)
  target_link_libraries(quirel_dep_images INTERFACE PNG::PNG TIFF::TIFF JPEG::JPEG GIF::GIF
                        PkgConfig::WEBP)
endif()

# The regular expressions of the syntax definitions, on UTF-16 text.
add_library(quirel_dep_pcre2 INTERFACE)
if(QUIREL_STATIC_DEPS)
  quirel_static_archives(pcre2 pcre2-16)
  target_compile_definitions(quirel_dep_pcre2 INTERFACE PCRE2_STATIC)
  target_link_libraries(quirel_dep_pcre2 INTERFACE ${pcre2})
else()
  pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-16)
  target_link_libraries(quirel_dep_pcre2 INTERFACE PkgConfig::PCRE2)
endif()

# The e-book output: an HTML parser that reads pages as browsers do, and the
# archive library. Debian ships libzip as a shared library only, and it
# brings TLS and bzip2 along, so only its header is used here: the library is
# opened when a book is written (the tests, which read books, link it).
add_library(quirel_dep_epub INTERFACE)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
target_include_directories(quirel_dep_epub INTERFACE ${LIBZIP_INCLUDE_DIRS})
if(QUIREL_STATIC_DEPS)
  quirel_static_archives(gumbo gumbo)
  find_path(QUIREL_GUMBO_INCLUDE gumbo.h REQUIRED)
  target_include_directories(quirel_dep_epub INTERFACE ${QUIREL_GUMBO_INCLUDE})
  target_link_libraries(quirel_dep_epub INTERFACE ${gumbo})
else()
  pkg_check_modules(GUMBO REQUIRED IMPORTED_TARGET gumbo)
  target_link_libraries(quirel_dep_epub INTERFACE PkgConfig::GUMBO)
endif()
