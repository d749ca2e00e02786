# lumara_pb_test_proto(<target>): compiles the "pb" test messages with protoc
# at build time into <target>'s binary folder: a FileDescriptorSet with its
# imports (PB_TEST_DESCRIPTORS) and the C++ classes, compiled into <target>.
function(lumara_pb_test_proto target)
  set(_src ${PROJECT_SOURCE_DIR}/tests/pb/proto)
  set(_out ${CMAKE_CURRENT_BINARY_DIR}/pbtest)
  set(_protos ${_src}/pbtest.proto ${_src}/pbtest2.proto)
  add_custom_command(
    OUTPUT ${_out}/pbtest.desc ${_out}/pbtest.pb.cc ${_out}/pbtest.pb.h ${_out}/pbtest2.pb.cc ${_out}/pbtest2.pb.h
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_out}
    COMMAND protobuf::protoc -I ${_src} --include_imports --descriptor_set_out=${_out}/pbtest.desc
            --cpp_out=${_out} ${_protos}
    DEPENDS ${_protos} protobuf::protoc
    COMMENT "protoc: pb test messages"
    VERBATIM)
  set(_generated ${_out}/pbtest.pb.cc ${_out}/pbtest2.pb.cc)
  set_source_files_properties(${_generated} PROPERTIES COMPILE_OPTIONS "-w")
  target_sources(${target} PRIVATE ${_generated} ${_out}/pbtest.desc)
  target_include_directories(${target} SYSTEM PRIVATE ${_out})
  target_compile_definitions(${target} PRIVATE PB_TEST_DESCRIPTORS="${_out}/pbtest.desc")
  target_link_libraries(${target} PRIVATE lumara::protobuf)
endfunction()
