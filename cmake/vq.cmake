# Each source folder is one static library of the .cpp files it holds. The handler files of the two
# forms (form_ghost_*.cpp, data_module_*.cpp) live with their subsystem but are compiled into vq_forms,
# so that the dependency runs one way: platform <- subsystems <- forms <- program.
set(VQ_SRC_ROOT ${PROJECT_SOURCE_DIR}/src)
set(VQ_HANDLER_REGEX "/(form_ghost|data_module)_[^/]*\\.cpp$")

function(vq_library name)
  cmake_parse_arguments(A "" "" "PUBLIC;PRIVATE;SOURCES" ${ARGN})
  if(A_SOURCES)
    set(srcs ${A_SOURCES})
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(FILTER srcs EXCLUDE REGEX "${VQ_HANDLER_REGEX}")
  endif()
  file(GLOB hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(srcs)
    add_library(${name} STATIC ${srcs} ${hdrs})
    target_include_directories(${name} PUBLIC ${VQ_SRC_ROOT})
    target_link_libraries(${name} PUBLIC ${A_PUBLIC} PRIVATE ${A_PRIVATE})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${VQ_SRC_ROOT})
    target_link_libraries(${name} INTERFACE ${A_PUBLIC})
  endif()
endfunction()

# One test binary per folder. A folder with its own main.cpp (for a QApplication) links gtest; the
# others link gtest_main. Tests run under Qt's offscreen platform.
function(vq_test name)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${VQ_SRC_ROOT})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
    target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest_main GTest::gmock)
  endif()
  target_compile_definitions(${name} PRIVATE VQ_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}/tests")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VQ_SOURCE_DIR=${PROJECT_SOURCE_DIR}" TIMEOUT 300)
endfunction()
