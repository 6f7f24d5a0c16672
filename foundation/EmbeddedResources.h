#pragma once
// Data files of resources/ compiled into the program (string table and other tables).

#include <cstddef>

struct EmbeddedResource {
    const char* name;
    const unsigned char* data; // followed by one zero byte, so text resources read as C strings
    size_t size;
};

// The resource made from resources/<name>, or null.
const EmbeddedResource* FindEmbeddedResource(const char* name);
