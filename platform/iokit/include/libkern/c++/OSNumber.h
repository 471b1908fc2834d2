// A number kept as a registry property.
#pragma once

#include <libkern/c++/OSObject.h>

class OSNumber : public OSObject {
    OSDeclareDefaultStructors(OSNumber);

public:
    static OSNumber* withNumber(unsigned long long value, unsigned int numberOfBits);
    unsigned long long unsigned64BitValue() const { return value_; }
    // Keeps the low 32 bits: 0x100000001 reads as 1.
    unsigned int unsigned32BitValue() const { return static_cast<unsigned int>(value_); }
    // Keeps the low 16 bits: 0x12345 reads as 0x2345.
    unsigned short unsigned16BitValue() const { return static_cast<unsigned short>(value_); }
    // The declared width; the getters above do not mask by it.
    unsigned int numberOfBits() const { return bits_; }

private:
    unsigned long long value_ = 0;
    unsigned int bits_ = 64;
};
