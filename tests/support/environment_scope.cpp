/*
 * Sets or removes one environment variable for a scope and, on destruction, puts back its earlier
 * value or its absence.
 */
#include "support/environment_scope.h"

#include <cstdlib>

EnvironmentVariableScope::EnvironmentVariableScope(const char* name, const char* value)
    : name_(name) {
    const char* previous = std::getenv(name);
    hadValue_ = previous != nullptr;
    // Copied, because a later setenv may invalidate the pointer getenv returned.
    previous_ = hadValue_ ? previous : "";
    if (value != nullptr) {
        ::setenv(name, value, 1);
    } else {
        ::unsetenv(name);
    }
}

EnvironmentVariableScope::~EnvironmentVariableScope() {
    if (hadValue_) {
        ::setenv(name_.c_str(), previous_.c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}
