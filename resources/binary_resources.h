#pragma once

#include <cstddef>
#include <string_view>

/// A block of bytes compiled into the program.
struct ResourceBlock {
    const unsigned char* data;
    std::size_t size;
};

/// The resource of the given type name and number, or null when there is none. Type names are
/// compared without regard to case ("set" finds the "SET" resources).
const ResourceBlock* FindResource(std::string_view typeName, int number);
