#pragma once

#include <stdexcept>
#include <string>

// The one error type of the game-component layer: a missing picture, an
// unreadable file, a name that is not in a list.  what() is the message shown
// to the user, byte for byte.
class DXError : public std::runtime_error
{
public:
    explicit DXError(const std::string &message) : std::runtime_error(message) {}
};
