# Copies one shipped file (a table or the help page) beside the built program, run by the
# build only when the source file has changed. A copy the user has edited since the build
# wrote it is kept: the build never overwrites what it did not write.
#   cmake -DSRC=... -DDST=... -DRECORD=... -P CopyProgramFile.cmake
# RECORD keeps the content the build last wrote to DST.

function(sha256_of path out)
  if(EXISTS "${path}")
    file(SHA256 "${path}" sum)
  else()
    set(sum "")
  endif()
  set(${out} "${sum}" PARENT_SCOPE)
endfunction()

sha256_of("${SRC}" source)
sha256_of("${DST}" present)
sha256_of("${RECORD}" written)

if(present STREQUAL "" OR present STREQUAL written OR present STREQUAL source)
  file(COPY_FILE "${SRC}" "${DST}")
  file(COPY_FILE "${SRC}" "${RECORD}")
else()
  message(WARNING "${DST} was edited after the build wrote it and is kept; "
                  "the new shipped version is ${SRC}")
endif()
