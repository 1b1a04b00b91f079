// The real server and line client of the socket tests, built into this binary too.
#include "socket/harness.cpp"
