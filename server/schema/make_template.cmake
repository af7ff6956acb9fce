# Builds the template account database from the SQL sources:
#   cmake -DISQL=isql-fb -DSQL_DIR=dir -DOUT=EModel.fmd -P make_template.cmake
# The script is written beside OUT and run by isql-fb on the embedded engine;
# the file appears under its final name only when every statement succeeded.
foreach(var ISQL SQL_DIR OUT)
  if(NOT ${var})
    message(FATAL_ERROR "make_template: ${var} is not set")
  endif()
endforeach()

# The order matters: tables before what refers to them, seed rows last.
set(parts tables generators views procedures seed regiondata)

set(partial "${OUT}.part")
set(script "${OUT}.sql")
file(REMOVE "${partial}")
file(WRITE "${script}" "SET NAMES UTF8;\nSET SQL DIALECT 3;\n"
  "CREATE DATABASE '${partial}' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;\n")
foreach(part ${parts})
  file(READ "${SQL_DIR}/${part}.sql" text)
  file(APPEND "${script}" "${text}\nCOMMIT;\n")
endforeach()

execute_process(COMMAND "${ISQL}" -q -b -i "${script}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
  file(REMOVE "${partial}")
  message(FATAL_ERROR "make_template: isql-fb failed (${rc}):\n${out}\n${err}")
endif()
file(RENAME "${partial}" "${OUT}")
