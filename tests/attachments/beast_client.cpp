// The front door tests' HTTP client, built into this binary too.
#include "front_door/beast_client.cpp"
