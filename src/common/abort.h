#pragma once

#include <exception>

namespace velto {

// Stops the running action without a message: its failure was already shown, or the user
// chose to stop. The error guard passes over it in silence.
class Abort : public std::exception
{
public:
    const char *what() const noexcept override { return "abort"; }
};

} // namespace velto
