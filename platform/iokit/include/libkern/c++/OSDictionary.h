// A dictionary of retained objects by name.
#pragma once

#include <libkern/c++/OSObject.h>

#include <map>
#include <string>

class OSDictionary : public OSObject {
    OSDeclareDefaultStructors(OSDictionary);

public:
    static OSDictionary* withCapacity(unsigned int capacity);
    bool setObject(const char* key, const OSMetaClassBase* object);
    OSObject* getObject(const char* key) const;
    void removeObject(const char* key);
    unsigned int getCount() const { return static_cast<unsigned int>(items_.size()); }

protected:
    void free() override;

private:
    // Raw pointers, so the map itself releases nothing: a reference taken for an entry has to be
    // given back when the entry is replaced or removed, or the dictionary freed.
    std::map<std::string, OSObject*> items_;
};
