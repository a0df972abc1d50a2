# The layer rule over the libraries' links: every project library or
# program links only libraries of its own layer and of the layers below it
# (pc -> records -> toolkit -> guard, setup, editor, installer -> programs;
# setup may use guard; the host commands in programs/ and the generators in
# tools/ use records and pc). Reads LINKS, a file of lines
# "target: link link ..." (the build writes one of every target of the
# source folders), prints every link that breaks the rule and fails.
#   cmake -DLINKS=build/tests/layer_links.txt -P tools/check_links.cmake

# The layer of each target of the source folders.
set(layer_vx_pc pc)
set(layer_vx_term pc/term)
set(layer_vx_headless pc/headless)
set(layer_vx_records records)
set(layer_vx_builtin records)          # the generated built-in record
set(layer_vx_toolkit toolkit)
set(layer_vx_guard guard)
set(layer_vx_setup setup)
set(layer_vx_editor editor)
set(layer_vx_installer installer)
set(layer_vx_file_table installer)     # the generated file table
set(layer_vx_content tools)
set(layer_vxgen tools)
set(layer_vxtable tools)
set(layer_pcdemo demo)
set(layer_vx_program_vigilox programs/vigilox)
set(layer_vigilox programs/vigilox)
set(layer_vx_program_vxpaint programs/vxpaint)
set(layer_vxpaint programs/vxpaint)
set(layer_vx_program_install programs/install)
set(layer_vxinstall programs/install)
set(layer_vx_program_vxboot programs/vxboot)
set(layer_vxboot programs/vxboot)
set(layer_vx_program_vxscreens programs/vxscreens)
set(layer_vxscreens programs/vxscreens)
set(layer_vx_program_launcher programs/launcher)
set(layer_vx_launcher programs/launcher)

# What a layer may link, by the layer's name.
set(allowed_pc pc)
set(allowed_pc/term pc pc/term)
set(allowed_pc/headless pc pc/headless)
set(allowed_records pc records)
set(allowed_toolkit pc records toolkit)
set(allowed_guard pc records toolkit guard)
set(allowed_setup pc records toolkit guard setup)
set(allowed_editor pc records toolkit editor)
set(allowed_installer pc records toolkit installer)
set(allowed_tools pc records tools)
set(allowed_demo pc pc/term)
set(allowed_programs/vigilox pc pc/term records toolkit guard setup programs/vigilox)
set(allowed_programs/vxpaint pc pc/term records toolkit editor programs/vxpaint)
set(allowed_programs/install pc pc/term records toolkit installer programs/install)
set(allowed_programs/launcher pc pc/term records programs/launcher)
set(allowed_programs/vxboot pc pc/term records programs/vxboot)
set(allowed_programs/vxscreens pc pc/term records programs/vxscreens)

if(NOT LINKS OR NOT EXISTS "${LINKS}")
  message(FATAL_ERROR "check_links: no link list (-DLINKS=file)")
endif()
file(STRINGS "${LINKS}" lines)

# The targets the list names: a link to one of them is a project library,
# any other (PkgConfig::SODIUM, dl) comes from the system.
set(targets "")
foreach(line IN LISTS lines)
  string(FIND "${line}" ":" colon)
  string(SUBSTRING "${line}" 0 ${colon} target)
  list(APPEND targets "${target}")
endforeach()

set(broken 0)
foreach(line IN LISTS lines)
  string(FIND "${line}" ":" colon)
  string(SUBSTRING "${line}" 0 ${colon} target)
  math(EXPR after "${colon} + 1")
  string(SUBSTRING "${line}" ${after} -1 links)
  separate_arguments(links UNIX_COMMAND "${links}")
  set(own "${layer_${target}}")
  if(own STREQUAL "")
    message("${target}: no layer known")
    set(broken 1)
    continue()
  endif()
  foreach(link IN LISTS links)
    list(FIND targets "${link}" known)
    if(known EQUAL -1)
      continue()
    endif()
    set(theirs "${layer_${link}}")
    list(FIND allowed_${own} "${theirs}" ok)
    if(ok EQUAL -1)
      message("${target} links ${link}: ${own} may not use ${theirs}")
      set(broken 1)
    endif()
  endforeach()
endforeach()

if(broken)
  message(FATAL_ERROR "layer links: a library links a layer above it")
endif()
message("layer links: every library links down")
