# Runs one libFuzzer target from its seeds and reproducers:
#   cmake -DFUZZER=program -DNAME=target -DSECONDS=n -DWORK=folder -DSEEDS=folder
#         -DREGRESSIONS=folder [-DDICT=file] [-DMALLOC_LIMIT_MB=n] [-DRSS_LIMIT_MB=n] [-DTIMEOUT=n]
#         -P RunFuzzTarget.cmake
# What the run finds goes into a fresh corpus under WORK, crashes into
# WORK/artifacts. With ZB_FUZZ_CORPUS set in the environment the corpus is
# ZB_FUZZ_CORPUS/<target> instead, kept and grown from run to run, with the
# artifacts and the run's log beside it; ZB_FUZZ_SECONDS overrides SECONDS,
# ZB_FUZZ_TIMEOUT the seconds one input may run (TIMEOUT).
if(DEFINED ENV{ZB_FUZZ_SECONDS})
  set(SECONDS $ENV{ZB_FUZZ_SECONDS})
endif()
if(DEFINED ENV{ZB_FUZZ_TIMEOUT})
  set(TIMEOUT $ENV{ZB_FUZZ_TIMEOUT})
endif()
if(DEFINED ENV{ZB_FUZZ_CORPUS})
  set(root $ENV{ZB_FUZZ_CORPUS})
  set(corpus ${root}/${NAME})
  set(log ${root}/logs/${NAME}.log)
  file(MAKE_DIRECTORY ${root}/logs)
else()
  set(root ${WORK})
  set(corpus ${WORK}/${NAME})
  file(REMOVE_RECURSE ${corpus})
endif()
file(MAKE_DIRECTORY ${corpus} ${root}/artifacts)

# A target may cap single allocations lower (MALLOC_LIMIT_MB), so that one
# its size checks should have stopped fails the run.
if(NOT MALLOC_LIMIT_MB)
  set(MALLOC_LIMIT_MB 2048)
endif()
# An input that runs longer than this many seconds fails the run.
if(NOT TIMEOUT)
  set(TIMEOUT 2)
endif()
# The memory the whole run may hold (RSS_LIMIT_MB).
if(NOT RSS_LIMIT_MB)
  set(RSS_LIMIT_MB 2048)
endif()
set(args -max_total_time=${SECONDS} -rss_limit_mb=${RSS_LIMIT_MB} -malloc_limit_mb=${MALLOC_LIMIT_MB} -timeout=${TIMEOUT}
         -print_final_stats=1
         -artifact_prefix=${root}/artifacts/${NAME}-)
if(DICT)
  list(APPEND args -dict=${DICT})
endif()
list(APPEND args ${corpus})
foreach(dir ${SEEDS} ${REGRESSIONS})
  if(IS_DIRECTORY ${dir})
    list(APPEND args ${dir})
  endif()
endforeach()

if(log)
  execute_process(COMMAND ${FUZZER} ${args} RESULT_VARIABLE result OUTPUT_FILE ${log} ERROR_FILE ${log})
else()
  execute_process(COMMAND ${FUZZER} ${args} RESULT_VARIABLE result)
endif()
if(NOT result EQUAL 0)
  if(log)
    message(FATAL_ERROR "${NAME} failed (${result}); see ${log} and ${root}/artifacts")
  endif()
  message(FATAL_ERROR "${NAME} failed (${result}); its input is in ${root}/artifacts")
endif()
