# Creates the database OUT from the schema SCHEMA, once: an existing file holds the user's
# rules and articles and is never touched.
if(EXISTS "${OUT}")
  return()
endif()
execute_process(COMMAND sqlite3 "${OUT}.tmp" INPUT_FILE "${SCHEMA}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE "${OUT}.tmp")
  message(FATAL_ERROR "could not create ${OUT}")
endif()
file(RENAME "${OUT}.tmp" "${OUT}")
