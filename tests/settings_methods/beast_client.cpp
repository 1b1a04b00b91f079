// The front door's small HTTP client, for the settings page's methods on /api/rpc.
#include "front_door/beast_client.cpp"
