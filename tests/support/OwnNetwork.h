// A network of a whole-program test's own: the test program moves into a network namespace holding only a
// loopback interface, so that the programs it starts afterwards (and their X servers) host, join and
// broadcast on 127.0.0.1 without meeting those of other test runs on the machine (the game's fixed TCP/IP
// port, a discovery port).
#pragma once

namespace e2e {

// Moves the calling thread (the test's, which starts the programs) into a new network namespace and brings
// its loopback up. False when the system does not allow it: the programs then share the machine's network
// (and the tests that host on a fixed port hold a resource lock for it within one ctest run).
bool UseOwnNetwork();

} // namespace e2e
