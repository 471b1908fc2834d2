// The ".zar" archive: typed object arrays whose pointer fields hold object
// numbers. The language string table is object 0 of its archive.
#pragma once

#include <windows.h>
#include <stdint.h>

// The archive reader. Pointer fields are 32 bits in the file; they keep their
// object numbers in memory and are resolved on access (objectData), because a
// 64-bit address does not fit them. Bit 31 of the flags still marks an archive
// that has been opened.
class CzanArray {
public:
    struct Layout;

    explicit CzanArray(uint8_t* data = nullptr, uint32_t size = 0) : data(data), size(size) {}
    virtual ~CzanArray() {}

    // 0 for null data or a damaged archive (left untouched), else 1. Every
    // table, object, stride, pointer field and stored object number is checked
    // against the file size. Until it has answered 1, every accessor answers
    // null or 0.
    int open();

    // Object k's elements, or null when k is out of range or has no data.
    const uint8_t* objectData(uint32_t k) const;
    uint16_t elementCount(uint32_t k) const;
    uint32_t objectCount() const;
    // The object that pointer field `field` of element `element` of object k
    // points to, as objectData gives it; null for an unset or invalid field.
    const uint8_t* pointerTarget(uint32_t k, uint32_t element, uint32_t field) const;

    uint8_t* data;
    uint32_t size;

private:
    bool layout(Layout* l) const;
    bool opened = false;
};

const uint32_t kZanRecordBytes = 512;  // one string record: 256 UTF-16 units

// Opens the archive and returns object 0's records with their count, or null and
// a count of 0 when the archive is null, damaged, or object 0 is no table of
// 512-byte records.
const uint8_t* zanOpenStringTable(uint8_t* data, uint32_t size, int* count);
