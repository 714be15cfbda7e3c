#pragma once
// cpp-httplib 0.11 gives handlers no access to their socket, and its keep-alive wait ignores stop().
// These helpers find the server's accepted sockets among the process's descriptors by their addresses.

namespace router_sim {

// Shuts down (both ways, without closing: httplib still owns the descriptor) the accepted connection
// whose local port is `local_port` and whose peer port is `remote_port`. True when one was found.
bool ShutdownConnection(int local_port, int remote_port);
// Resets the accepted connection (local port, peer port) at once: the peer gets an RST, not a close.
// The descriptor stays open for httplib to close. True when one was found.
bool ResetConnection(int local_port, int remote_port);
// Shuts down every connected socket whose local port is `local_port` (the listening socket has no
// peer and stays untouched).
void ShutdownAllConnections(int local_port);
// Blocks SIGPIPE in the calling thread, so a write to a dropped connection fails with EPIPE instead of
// ending the process.
void BlockSigpipeInThisThread();

}  // namespace router_sim
