#pragma once

#include <string>

/// Sets (or with null, removes) an environment variable while it lives.
class EnvironmentVariableScope {
public:
    EnvironmentVariableScope(const char* name, const char* value);
    ~EnvironmentVariableScope();
    EnvironmentVariableScope(const EnvironmentVariableScope&) = delete;
    EnvironmentVariableScope& operator=(const EnvironmentVariableScope&) = delete;

private:
    std::string name_;
    bool hadValue_;
    std::string previous_;
};
