# The README that goes out with the programs: the repository's README.md with the build steps at its
# top moved into its "Building" section, so a reader meets what the programs do first.
#   cmake -DREADME=README.md -DOUT=FILE [-DCRLF=ON] -P UserReadme.cmake
file(READ "${README}" text)

# The title line, then the build steps up to the first section.
string(FIND "${text}" "\n" title_end)
string(FIND "${text}" "\n## " first_section)
string(FIND "${text}" "\n## Building\n" building)
if(title_end LESS 0 OR first_section LESS 0 OR building LESS 0)
  message(FATAL_ERROR "${README} lacks a title, a section or the \"## Building\" section")
endif()
math(EXPR title_length "${title_end} + 1")
math(EXPR steps_length "${first_section} - ${title_length}")
math(EXPR building_length "${building} + 13")  # up to and including the heading's line end
string(SUBSTRING "${text}" 0 ${title_length} title)
string(SUBSTRING "${text}" ${title_length} ${steps_length} steps)
string(STRIP "${steps}" steps)
math(EXPR users_length "${building_length} - ${first_section}")
string(SUBSTRING "${text}" ${first_section} ${users_length} users)
string(SUBSTRING "${text}" ${building_length} -1 rest)

set(text "${title}${users}\n${steps}\n${rest}")
if(CRLF)
  string(REPLACE "\n" "\r\n" text "${text}")
endif()
file(WRITE "${OUT}" "${text}")
