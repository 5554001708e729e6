# The build machine's own x86-64 Linux GCC, named so that a build with it
# does not depend on which compiler CC and CXX choose.
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
