#pragma once

#include <QString>

#include <exception>

// The text the user is shown for a failure: a VelmoraError's description, else what() of any other
// exception (the MTP library's errors among them), else "Unknown error".
QString describeError(const std::exception_ptr& error);
