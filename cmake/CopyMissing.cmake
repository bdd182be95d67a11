# cmake -DFROM=<dir> -DTO=<dir> -P CopyMissing.cmake
# Copies the files below FROM that TO does not have yet; an existing file
# (a template the user changed, say) is never replaced.
file(GLOB_RECURSE files RELATIVE "${FROM}" "${FROM}/*")
foreach(f IN LISTS files)
  if(NOT EXISTS "${TO}/${f}")
    get_filename_component(dir "${TO}/${f}" DIRECTORY)
    file(MAKE_DIRECTORY "${dir}")
    file(COPY "${FROM}/${f}" DESTINATION "${dir}")
  endif()
endforeach()
