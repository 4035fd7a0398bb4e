# cmake -DREADME=... -DHEADING=... -DOUT=... -P readme-section.cmake
# Writes the README's section whose heading starts with HEADING (up to the
# next heading of the same level) to OUT, as the installed programs' notes:
# the batch tool named as it is on the path, not by its place in a build.
file(READ "${README}" text)
string(FIND "${text}" "\n${HEADING}" start)
if(start EQUAL -1)
  message(FATAL_ERROR "${README}: no section starting with \"${HEADING}\"")
endif()
math(EXPR start "${start} + 1")
string(SUBSTRING "${text}" ${start} -1 section)
string(LENGTH "${HEADING}" skip)
string(SUBSTRING "${section}" ${skip} -1 rest)
string(FIND "${rest}" "\n## " end)
if(NOT end EQUAL -1)
  math(EXPR end "${end} + ${skip} + 1")
  string(SUBSTRING "${section}" 0 ${end} section)
endif()
string(REPLACE "build/bin/burs-batch" "burs-batch" section "${section}")
string(REGEX REPLACE "\n+$" "\n" section "${section}")
file(WRITE "${OUT}" "${section}")
