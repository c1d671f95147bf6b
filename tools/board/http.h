// The board's HTTP side: cpp-httplib's request parsing and routing over a connection loop of
// our own, which holds each request to a deadline so a slow client cannot keep a thread.
#pragma once

#include <string>

#include "options.h"

namespace board {

// Makes the server and its routes without a socket (ExchangeInMemory then answers).
void PrepareServer(const Options& options);
// PrepareServer, then binds the listening socket; false and a message when it cannot.
bool StartServer(const Options& options, std::string& error);
// The port the server listens on (useful with port 0).
int ServerPort();
// Answers requests until StopServer; returns at once when none was started.
void RunServer();
// Ends RunServer from any thread; safe to call twice and before RunServer.
void StopServer();
// Takes the server down (after RunServer returned).
void CloseServer();

// One whole exchange on bytes in memory: the raw request in, the raw response out (for the
// fuzzer and tests; the routes must have been set up by StartServer).
std::string ExchangeInMemory(const std::string& request);

}  // namespace board
