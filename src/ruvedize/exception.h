// The exception of the Ruvedize library: its own failures (parameters that
// cannot be derived, searches that run out of attempts, objects given
// parameters that were not derived). Unsuitable arguments throw
// std::invalid_argument instead, and bignum_error passes through from the
// arithmetic.
#ifndef QUORVELLA_RUVEDIZE_EXCEPTION_H
#define QUORVELLA_RUVEDIZE_EXCEPTION_H

#include <stdexcept>
#include <string>

class RuvedizeException : public std::runtime_error
{
public:
    explicit RuvedizeException(const std::string& str) : std::runtime_error(str) {}
};

#endif  // QUORVELLA_RUVEDIZE_EXCEPTION_H
