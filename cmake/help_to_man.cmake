# Writes a manual page (troff, section 1) from what a program of the build says when asked for
# help, so that the page never disagrees with the program:
#   cmake -DPROGRAM=path -DNAME=afsvantrel -DVERSION=1.3.0 -DWHAT="one line" -DSEE_ALSO="text"
#         -DOUT=page.1 -P help_to_man.cmake
# `PROGRAM --help` gives "usage: ..." lines, then (after a blank line) what the program does. A
# program with commands ("commands:" in its help) gets one entry per command, made from
# `PROGRAM COMMAND --help` in the same form.

# Text made safe for troff: backslashes written as \e, a line starting with "." or "'" guarded.
function(troff_text text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Runs the program with the arguments; its standard output, or a fatal error when it fails.
function(help_of out)
  execute_process(COMMAND "${PROGRAM}" ${ARGN} OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${ARGN} exited with ${status}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Splits a help text at its first blank line: the usage part and the description part.
function(split_help text usage description)
  string(FIND "${text}" "\n\n" blank)
  if(blank LESS 0)
    set(${usage} "${text}" PARENT_SCOPE)
    set(${description} "" PARENT_SCOPE)
  else()
    string(SUBSTRING "${text}" 0 ${blank} head)
    math(EXPR rest "${blank} + 2")
    string(SUBSTRING "${text}" ${rest} -1 tail)
    string(STRIP "${tail}" tail)
    set(${usage} "${head}" PARENT_SCOPE)
    set(${description} "${tail}" PARENT_SCOPE)
  endif()
endfunction()

string(TOUPPER "${NAME}" title)
troff_text("${WHAT}" what)
# No hyphenation: the page names fields, options and files that are typed as written, and a
# name broken at a line's end ("DribbleAccu- racy") reads as two.
set(page ".TH ${title} 1 \"\" \"${NAME} ${VERSION}\" \"User Commands\"\n.nh\n.SH NAME\n${NAME} \\- ${what}\n")
help_of(help --help)

string(FIND "${help}" "\ncommands:\n" commands_at)
if(commands_at LESS 0)
  # A program of its own: its usage, its options as written, what it does.
  split_help("${help}" usage description)
  string(REGEX MATCH "^usage: [^\n]*" synopsis "${usage}")
  string(REGEX REPLACE "^usage: " "" synopsis "${synopsis}")
  string(REGEX REPLACE "^usage: [^\n]*\n?" "" options "${usage}")
  troff_text("${synopsis}" synopsis)
  troff_text("${description}" description)
  string(APPEND page ".SH SYNOPSIS\n${synopsis}\n.SH DESCRIPTION\n${description}\n")
  if(NOT options STREQUAL "")
    troff_text("${options}" options)
    string(APPEND page ".SH OPTIONS\n.nf\n${options}\n.fi\n")
  endif()
else()
  # A program of commands: the usage lines, then each command with what it does.
  string(SUBSTRING "${help}" 0 ${commands_at} usage)
  string(REGEX REPLACE "(^|\n) *usage: " "\\1" usage "${usage}")
  string(REGEX REPLACE "\n +" "\n" usage "${usage}")
  troff_text("${usage}" usage)
  string(REPLACE "\n" "\n.br\n" usage "${usage}")
  string(APPEND page ".SH SYNOPSIS\n${usage}\n.SH COMMANDS\n")
  math(EXPR list_at "${commands_at} + 11")
  string(SUBSTRING "${help}" ${list_at} -1 list)
  # One list item per line; a ";" inside a line is kept aside meanwhile.
  string(REPLACE ";" "<semicolon>" list "${list}")
  string(REPLACE "\n" ";" lines "${list}")
  set(notes "")
  foreach(line IN LISTS lines)
    string(REPLACE "<semicolon>" ";" line "${line}")
    if(line MATCHES "^  ${NAME} ([^ ]+)")
      set(command "${CMAKE_MATCH_1}")
      help_of(command_help ${command} --help)
      split_help("${command_help}" command_usage command_description)
      string(REGEX REPLACE "^usage: ${NAME} " "" command_usage "${command_usage}")
      # The description's lines are broken for a terminal; the page fills its own.
      string(REGEX REPLACE "\n *" " " command_description "${command_description}")
      troff_text("${command_usage}" command_usage)
      troff_text("${command_description}" command_description)
      string(APPEND page ".TP\n.B ${command_usage}\n${command_description}\n")
    elseif(line MATCHES "^      " OR line STREQUAL "")
      # The one-line description under a command: the entry above says it at length.
    else()
      string(APPEND notes "${line} ")
    endif()
  endforeach()
  if(NOT notes STREQUAL "")
    string(STRIP "${notes}" notes)
    troff_text("${notes}" notes)
    string(APPEND page ".SH ARGUMENTS\n${notes}\n")
  endif()
endif()
string(APPEND page ".SH EXIT STATUS\n0 success, 1 the operation failed (the message on standard error says why), 2 wrong arguments.\n")
if(DEFINED SEE_ALSO AND NOT SEE_ALSO STREQUAL "")
  troff_text("${SEE_ALSO}" see_also)
  string(APPEND page ".SH SEE ALSO\n${see_also}\n")
endif()
file(WRITE "${OUT}" "${page}")
