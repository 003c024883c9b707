#pragma once

#include <exception>

// Thrown by a cancellable operation that noticed its stop request; a transfer that ends with it is
// shown as cancelled rather than failed.
class OperationCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "The operation was cancelled."; }
};
