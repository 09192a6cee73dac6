// A network of its own for a test program: the calling thread (and the processes and threads it starts
// from then on) moves into a new network namespace whose loopback interface is brought up, so that a fixed
// port on 127.0.0.1 is the program's alone, whatever else runs on the machine.
#pragma once

namespace platform::headless {

// False, with the program left in the network it was in, where the system does not allow it.
bool EnterPrivateNetwork();

} // namespace platform::headless
