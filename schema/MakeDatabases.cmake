# The build's step that makes the database files (cmake -P):
#   -DMKDB=<orvane_mkdb> -DSCHEMA_DIR=<folder of the .sql files> -DBIN_DIR=<programs' folder>
# BIN_DIR/empty/ holds the empty files made from the current schema; they
# are made anew whenever the schema changes, and tests and new
# installations copy them. BIN_DIR/IryoData.Mdb and YakuzaiData.Mdb are
# the programs' data files: made empty where none exists, never written
# when one is there (a schema change reaches them through the programs'
# own upgrade at start).
foreach(var MKDB SCHEMA_DIR BIN_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "MakeDatabases.cmake: ${var} is not set")
  endif()
endforeach()

file(MAKE_DIRECTORY ${BIN_DIR}/empty)
foreach(db IryoData YakuzaiData)
  set(sql ${SCHEMA_DIR}/${db}.sql)
  set(empty ${BIN_DIR}/empty/${db}.Mdb)
  if(NOT EXISTS ${empty} OR ${sql} IS_NEWER_THAN ${empty})
    execute_process(COMMAND ${MKDB} ${sql} ${empty} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "Could not make the empty ${db}.Mdb")
    endif()
  endif()
  execute_process(COMMAND ${MKDB} --keep ${sql} ${BIN_DIR}/${db}.Mdb RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "Could not make ${BIN_DIR}/${db}.Mdb")
  endif()
endforeach()
