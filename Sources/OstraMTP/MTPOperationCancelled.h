#pragma once

#include <exception>

// Thrown by a transfer that noticed its stop request between two chunks. The container it was moving is
// left unfinished on the pipes, so the session cannot go on: the caller gives up the client and its
// transport.
class MTPOperationCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "The MTP operation was cancelled."; }
};
