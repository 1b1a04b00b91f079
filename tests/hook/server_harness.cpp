// The real-server harness of the socket tests, built into this binary too.
#include "socket/harness.cpp"
