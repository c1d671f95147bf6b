# Lists the files of the page's folder for the service worker: each file's name, size and
# SHA-256, and the cache of this version, named with the version and a digest of the list, so
# that any change to any file makes a new service worker and a new cache.
#   cmake -DSITE=FOLDER -DVERSION=1.2.3 -DTEMPLATE=data/web/sw.js -P cmake/webcache.cmake
# writes FOLDER/sw.js (the template with the list) and FOLDER/files.js (the list for the page).
# Every file in the folder is listed, whoever put it there, except the two written here.
foreach(required SITE VERSION TEMPLATE)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "webcache.cmake needs -D${required}=...")
  endif()
endforeach()

file(GLOB_RECURSE names LIST_DIRECTORIES false RELATIVE "${SITE}" "${SITE}/*")
list(SORT names)
set(entries "")
set(listing "")
foreach(name IN LISTS names)
  # Our own outputs, hidden files and editor leftovers are not part of the page.
  if(name STREQUAL "sw.js" OR name STREQUAL "files.js" OR name MATCHES "(^|/)\\." OR
     name MATCHES "~$")
    continue()
  endif()
  if(name MATCHES "[\"\\\\]")
    message(FATAL_ERROR "webcache.cmake: the file name ${name} cannot be listed")
  endif()
  file(SIZE "${SITE}/${name}" size)
  file(SHA256 "${SITE}/${name}" digest)
  list(APPEND entries "{\"name\": \"${name}\", \"size\": ${size}, \"sha256\": \"${digest}\"}")
  string(APPEND listing "${name} ${size} ${digest}\n")
endforeach()
string(SHA256 whole "${VERSION}\n${listing}")
string(SUBSTRING "${whole}" 0 12 whole)
set(cache "vantrel-marivolant-${VERSION}-${whole}")
list(JOIN entries ",\n    " joined)
# files.js itself is listed without a digest: the service worker writes it from its own list.
set(site "{\n  \"version\": \"${VERSION}\",\n  \"cache\": \"${cache}\",\n  \"files\": [\n    ${joined},\n    {\"name\": \"files.js\"}\n  ]\n}")

file(READ "${TEMPLATE}" worker)
string(FIND "${worker}" "@VM_SITE@" at)
if(at LESS 0)
  message(FATAL_ERROR "webcache.cmake: ${TEMPLATE} has no @VM_SITE@")
endif()
string(REPLACE "@VM_SITE@" "${site}" worker "${worker}")
file(WRITE "${SITE}/sw.js" "${worker}")
file(WRITE "${SITE}/files.js"
     "// Written by the build: the page's files and the cache of this version.\n"
     "self.VantrelSite = ${site};\n")
