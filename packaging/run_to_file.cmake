# Runs PROGRAM with ARGUMENTS ("|"-separated) and writes what it prints to OUTPUT; fails when
# the program fails.  cmake -DPROGRAM=p "-DARGUMENTS=a|b" -DOUTPUT=file -P run_to_file.cmake
string(REPLACE "|" ";" arguments "${ARGUMENTS}")
execute_process(COMMAND "${PROGRAM}" ${arguments} OUTPUT_FILE "${OUTPUT}.part" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    file(REMOVE "${OUTPUT}.part")
    message(FATAL_ERROR "${PROGRAM} ${arguments} failed: ${result}")
endif()
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
