/*
 * Reads a typed object archive in place, inside the caller's buffer. open() checks the archive
 * once, following its tables down to the stored object numbers; after that, an accessor works out
 * the layout again from the bytes, checks its arguments and returns an address into the buffer.
 * Such addresses are usable only as long as the buffer is. zanOpenStringTable runs this sequence
 * for object 0.
 */
#include "zan_array.h"

#include "link_manager.h"

const uint32_t kOpened = 0x80000000u;
const uint16_t kRawType = 0xFFFF;

// Offsets here count from the start of the data, while the file stores typeArray and objectIndex
// relative to their own tables.
struct CzanArray::Layout {
    uint32_t typeTable, typeArray, typeCount;
    uint32_t objectTable, objectIndex, objectCount;
};

namespace {

using Layout = CzanArray::Layout;

// Compares by subtraction so that no sum can wrap. Zero bytes at the very end are accepted, so an
// empty object may start at size.
bool within(uint64_t at, uint64_t bytes, uint32_t size) { return at <= size && bytes <= size - at; }

bool readLayout(const uint8_t* d, uint32_t size, Layout* l) {
    if (!d || size < 24) return false;
    l->typeTable = le32(d + 16);
    l->objectTable = le32(d + 20);
    if (!within(l->typeTable, 16, size) || !within(l->objectTable, 12, size)) return false;
    l->typeCount = le16(d + l->typeTable + 4);
    l->typeArray = l->typeTable + le32(d + l->typeTable + 12);  // 64-bit sum checked below
    if ((uint64_t)l->typeTable + le32(d + l->typeTable + 12) > size) return false;
    if (!within(l->typeArray, 8ull * l->typeCount, size)) return false;
    l->objectCount = le32(d + l->objectTable + 4);
    uint64_t index = (uint64_t)l->objectTable + le32(d + l->objectTable + 8);
    // The 8ull keeps the product in 64 bits: 0x20000000 objects would give 0 in 32 bits and pass.
    if (index > size || !within(index, 8ull * l->objectCount, size)) return false;
    l->objectIndex = (uint32_t)index;
    return true;
}

// The stride has 24 bits, with its top byte at offset 2: bytes 00 02 00 give 512. Byte 3 holds the
// number of pointer fields, and the word at 4 leads to the list of their offsets.
uint32_t stride(const uint8_t* desc) { return (uint32_t)desc[2] * 65536u + le16(desc); }

bool valid(const uint8_t* d, uint32_t size) {
    Layout l;
    if (!readLayout(d, size, &l)) return false;
    for (uint32_t t = 0; t < l.typeCount; ++t) {
        const uint8_t* desc = d + l.typeArray + 8 * t;
        uint32_t s = stride(desc), pointers = desc[3];
        uint64_t list = (uint64_t)l.typeTable + le32(desc + 4);
        if (pointers == 0) continue;
        if (!within(list, 4ull * pointers, size)) return false;
        // A pointer field is 4 bytes wide and must end inside the element: with a stride of 8,
        // offset 4 passes and 6 fails.
        for (uint32_t p = 0; p < pointers; ++p)
            if ((uint64_t)le16(d + list + 4 * p) + 4 > s) return false;
    }
    for (uint32_t k = 0; k < l.objectCount; ++k) {
        const uint8_t* e = d + l.objectIndex + 8 * k;
        uint16_t type = le16(e), count = le16(e + 2);
        uint32_t off = le32(e + 4);
        // Raw data has no descriptor and so no known element size; only its start can be checked.
        if (type == kRawType) {
            if (off && !within((uint64_t)l.objectTable + off, 0, size)) return false;
            continue;
        }
        if (type >= l.typeCount) return false;
        if (off == 0) continue;
        const uint8_t* desc = d + l.typeArray + 8 * type;
        uint64_t start = (uint64_t)l.objectTable + off;
        uint32_t s = stride(desc);
        if (!within(start, (uint64_t)s * count, size)) return false;
        uint64_t list = (uint64_t)l.typeTable + le32(desc + 4);
        for (uint32_t i = 0; i < count; ++i) {
            for (uint32_t p = 0; p < desc[3]; ++p) {
                // The field holds an object number, and 0 is a real object, not a null mark.
                int32_t target =
                    (int32_t)le32(d + start + (uint64_t)s * i + le16(d + list + 4 * p));
                if (target < 0 || (uint32_t)target >= l.objectCount) return false;
            }
        }
    }
    return true;
}

}  // namespace

int CzanArray::open() {
    opened = false;
    if (!data || size < 24) return 0;
    // The flags word may lie inside a table, so the archive is checked as it
    // reads with the mark set, and given back as it was when refused.
    uint32_t flags = le32(data + 12);
    putLe32(data + 12, flags | kOpened);
    if (!valid(data, size)) {
        putLe32(data + 12, flags);
        return 0;
    }
    opened = true;
    return 1;
}

bool CzanArray::layout(Layout* l) const { return opened && readLayout(data, size, l); }

uint32_t CzanArray::objectCount() const {
    Layout l;
    return layout(&l) ? l.objectCount : 0;
}

const uint8_t* CzanArray::objectData(uint32_t k) const {
    Layout l;
    if (!layout(&l) || k >= l.objectCount) return nullptr;
    uint32_t off = le32(data + l.objectIndex + 8 * k + 4);
    if (off == 0 || !within((uint64_t)l.objectTable + off, 0, size)) return nullptr;
    return data + l.objectTable + off;
}

uint16_t CzanArray::elementCount(uint32_t k) const {
    Layout l;
    if (!layout(&l) || k >= l.objectCount) return 0;
    return le16(data + l.objectIndex + 8 * k + 2);
}

// Follows one field through the tables: with a stride of 8 and a field offset of 4, element 1 is
// read at byte 12 of object k, and the number found there goes to objectData, which gives null for
// an object without data.
const uint8_t* CzanArray::pointerTarget(uint32_t k, uint32_t element, uint32_t field) const {
    Layout l;
    if (!layout(&l) || k >= l.objectCount) return nullptr;
    const uint8_t* e = data + l.objectIndex + 8 * k;
    uint16_t type = le16(e);
    if (type == kRawType || type >= l.typeCount || element >= le16(e + 2)) return nullptr;
    const uint8_t* desc = data + l.typeArray + 8 * type;
    if (field >= desc[3]) return nullptr;
    const uint8_t* base = objectData(k);
    if (!base) return nullptr;
    uint32_t fieldOffset = le16(data + l.typeTable + le32(desc + 4) + 4 * field);
    return objectData(le32(base + (uint64_t)stride(desc) * element + fieldOffset));
}

const uint8_t* zanOpenStringTable(uint8_t* data, uint32_t size, int* count) {
    if (count) *count = 0;
    CzanArray archive(data, size);
    if (!archive.open() || archive.objectCount() == 0) return nullptr;
    Layout l;
    readLayout(data, size, &l);
    uint16_t type = le16(data + l.objectIndex);
    if (type != kRawType && stride(data + l.typeArray + 8 * type) != kZanRecordBytes)
        return nullptr;
    const uint8_t* records = archive.objectData(0);
    uint16_t n = archive.elementCount(0);
    // open() does not measure raw elements, so the full length of the records is checked here.
    if (!records || !within((uint64_t)(records - data), (uint64_t)n * kZanRecordBytes, size))
        return nullptr;
    if (count) *count = n;
    return records;
}
