#pragma once

#include <cstdint>

// Little-endian integers in file bytes, independent of the host's byte order.

inline void PutU32(char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline uint32_t GetU32(const char* p)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(static_cast<unsigned char>(p[i])) << (8 * i);
    return v;
}

inline void PutI32(char* p, int32_t v)
{
    PutU32(p, static_cast<uint32_t>(v));
}
inline int32_t GetI32(const char* p)
{
    return static_cast<int32_t>(GetU32(p));
}
