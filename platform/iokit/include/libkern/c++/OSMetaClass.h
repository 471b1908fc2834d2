// Run-time class information of kernel objects: each class registers a meta class by name,
// which creates instances by name and answers casts along the class chain.
#pragma once

#include <libkern/OSTypes.h>

class OSObject;
class OSMetaClass;

class OSMetaClassBase {
public:
    virtual const OSMetaClass* getMetaClass() const = 0;
    // The object as `to` when it is one, else null.
    static OSMetaClassBase* safeMetaCast(const OSMetaClassBase* me, const OSMetaClass* to);

protected:
    // Protected, so code outside the hierarchy cannot delete an object through this base and has
    // to go through release.
    virtual ~OSMetaClassBase() = default;
};

class OSMetaClass {
public:
    OSMetaClass(const char* className, const OSMetaClass* superClass, unsigned int classSize,
                OSObject* (*allocator)());
    const char* getClassName() const { return name_; }
    const OSMetaClass* getSuperClass() const { return super_; }
    unsigned int getClassSize() const { return size_; }
    // A class registered without an allocator cannot be created this way and answers null.
    OSObject* alloc() const { return alloc_ ? alloc_() : nullptr; }
    bool isSubclassOf(const OSMetaClass* other) const;

    static OSObject* allocClassWithName(const char* name);
    static const OSMetaClass* getMetaClassWithName(const char* name);

private:
    // The pointer is kept without a copy, so the name has to outlive the meta class; the defining
    // macro passes a string literal.
    const char* name_;
    const OSMetaClass* super_;
    unsigned int size_;
    OSObject* (*alloc_)();
};

#define OSTypeID(type) (&type::gMetaClass)
// Evaluates to null when the object is not of that class or a subclass, so check the result before
// use. The outer cast also drops const.
#define OSDynamicCast(type, inst) \
    ((type*)OSMetaClassBase::safeMetaCast((const OSMetaClassBase*)(inst), OSTypeID(type)))

// Ends in `private:`, so members declared after it are private until the next access label. The
// leading semicolon lets the macro stand at the start of a class body.
#define OSDeclareDefaultStructors(className)          \
    ;                                                 \
                                                      \
public:                                               \
    static const OSMetaClass gMetaClass;              \
    const OSMetaClass* getMetaClass() const override; \
    static OSObject* MetaAlloc();                     \
    className();                                      \
    ~className() override;                            \
                                                      \
private:

// Belongs in exactly one source file per class, at namespace scope. MetaAlloc needs a concrete
// class, and its instance starts with one reference and without init having been called. The last
// expansion is a function body, so no semicolon has to follow.
#define OSDefineMetaClassAndStructors(className, superclassName)                       \
    OSObject* className::MetaAlloc() { return new className; }                         \
    const OSMetaClass className::gMetaClass(#className, &superclassName::gMetaClass,   \
                                            sizeof(className), &className::MetaAlloc); \
    const OSMetaClass* className::getMetaClass() const { return &gMetaClass; }         \
    className::className() {}                                                          \
    className::~className() {}
