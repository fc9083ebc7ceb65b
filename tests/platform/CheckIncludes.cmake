# Run as a test (cmake -DROOT=<source folder> -P): fails when a file of
# platform/ includes one of resources/ or app/. The platform layer stands
# below the program and its texts; the program hands it the words it needs.
file(GLOB_RECURSE files "${ROOT}/platform/*.h" "${ROOT}/platform/*.cpp")
set(found "")
foreach(file IN LISTS files)
  file(STRINGS "${file}" lines
       REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](\\.\\./)*(resources|app)/")
  foreach(line IN LISTS lines)
    list(APPEND found "${file}: ${line}")
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n" text)
  message(FATAL_ERROR "platform/ includes what stands above it:\n${text}")
endif()
