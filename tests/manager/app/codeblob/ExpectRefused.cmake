# Runs the code-block check on an object that it must refuse with a message
# naming the fault: -DCHECK=script -DOBJECT=file -DEXPECT=regex.
execute_process(COMMAND ${PYTHON} ${CHECK} object ${OBJECT} RESULT_VARIABLE result ERROR_VARIABLE message)
if(result EQUAL 0)
  message(FATAL_ERROR "${OBJECT} passed the check")
endif()
if(NOT message MATCHES "${EXPECT}")
  message(FATAL_ERROR "${OBJECT} was refused without naming '${EXPECT}': ${message}")
endif()
message(STATUS "refused: ${message}")
