# qova_add_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
#
# Builds one GoogleTest executable and registers each of its cases with ctest.
# Labels: unit (default), db (needs QOVA_TEST_DB), net (loopback sockets,
# SMSC peer), gui (offscreen widgets). Link QovaTestMain, or QovaGuiTestMain
# for widget tests, for a main() that owns the Qt application object.
include(GoogleTest)

function(qova_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  # gtest_discover_tests cannot pass a list-valued property on, so several
  # labels become one ("db-net"); ctest -L db and -L net both match it.
  list(JOIN T_LABELS "-" labels)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}" TIMEOUT 120
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
