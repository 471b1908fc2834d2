// An immutable string kept as a registry property.
#pragma once

#include <libkern/c++/OSObject.h>

#include <string>

class OSString : public OSObject {
    OSDeclareDefaultStructors(OSString);

public:
    static OSString* withCString(const char* text);
    // Points into this object, so it is valid only while the caller holds a reference.
    const char* getCStringNoCopy() const { return text_.c_str(); }
    unsigned int getLength() const { return static_cast<unsigned int>(text_.size()); }
    // Compares contents, not pointers; `text` must not be null.
    bool isEqualTo(const char* text) const { return text_ == text; }

private:
    std::string text_;
};
