# The program's version: the release number of packaging/release, the count
# of commits since the commit that last changed that file, and the commit,
# as "1.0+57.g1a2b3c4d5e" (dpkg orders two builds of one line of history by
# the count). Where the source has no history of its own (a tarball), the
# file packaging/version that `cmake --build build --target dist` writes into
# the tarball holds the version and the commit's date; without it the version
# is the release number alone.
#
# Sets burs_version, burs_version_date (the commit's date, as a Debian
# changelog writes it) and burs_version_inputs (the files whose change asks
# for the version anew). Run as a script (cmake -DSOURCE=DIR -P
# version.cmake) it prints the version and the date on standard output,
# one a line.

function(burs_read_version src)
  file(STRINGS ${src}/packaging/release release LIMIT_COUNT 1)
  string(STRIP "${release}" release)
  set(version "")
  set(date "")
  set(inputs ${src}/packaging/release)
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${src} rev-parse --show-toplevel OUTPUT_VARIABLE top
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE rc)
    # Only the source's own history counts, not that of a folder it was
    # unpacked in.
    if(rc EQUAL 0 AND top)
      file(REAL_PATH ${top} top)
      file(REAL_PATH ${src} real_src)
    endif()
    if(rc EQUAL 0 AND top STREQUAL real_src)
      execute_process(COMMAND ${GIT_EXECUTABLE} -C ${src} log -1 --format=%H -- packaging/release OUTPUT_VARIABLE mark
                      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
    if(mark)
      execute_process(COMMAND ${GIT_EXECUTABLE} -C ${src} rev-list --count ${mark}..HEAD OUTPUT_VARIABLE count
                      OUTPUT_STRIP_TRAILING_WHITESPACE)
      execute_process(COMMAND ${GIT_EXECUTABLE} -C ${src} rev-parse --short=10 HEAD OUTPUT_VARIABLE commit
                      OUTPUT_STRIP_TRAILING_WHITESPACE)
      execute_process(COMMAND ${GIT_EXECUTABLE} -C ${src} log -1 --format=%ct HEAD OUTPUT_VARIABLE epoch
                      OUTPUT_STRIP_TRAILING_WHITESPACE)
      set(version "${release}+${count}.g${commit}")
      set(saved "$ENV{SOURCE_DATE_EPOCH}")
      set(ENV{SOURCE_DATE_EPOCH} ${epoch})
      string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
      set(ENV{SOURCE_DATE_EPOCH} "${saved}")
      # A new commit (HEAD, or the branch it is on) asks for the version anew.
      foreach(ref HEAD packed-refs)
        execute_process(COMMAND ${GIT_EXECUTABLE} -C ${src} rev-parse --path-format=absolute --git-path ${ref}
                        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(path AND EXISTS ${path})
          list(APPEND inputs ${path})
        endif()
      endforeach()
      execute_process(COMMAND ${GIT_EXECUTABLE} -C ${src} symbolic-ref -q HEAD OUTPUT_VARIABLE branch
                      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(branch)
        execute_process(COMMAND ${GIT_EXECUTABLE} -C ${src} rev-parse --path-format=absolute --git-path ${branch}
                        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(path AND EXISTS ${path})
          list(APPEND inputs ${path})
        endif()
      endif()
    endif()
  endif()
  if(NOT version AND EXISTS ${src}/packaging/version)
    file(STRINGS ${src}/packaging/version lines)
    list(LENGTH lines n)
    if(n GREATER_EQUAL 2)
      list(GET lines 0 version)
      list(GET lines 1 date)
    endif()
    list(APPEND inputs ${src}/packaging/version)
  endif()
  if(NOT version)
    message(WARNING "No history and no packaging/version: the version is the release number alone (${release})")
    set(version ${release})
    string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  endif()
  set(burs_version ${version} PARENT_SCOPE)
  set(burs_version_date ${date} PARENT_SCOPE)
  set(burs_version_inputs ${inputs} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND SOURCE)
  burs_read_version(${SOURCE})
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${burs_version}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${burs_version_date}")
endif()
