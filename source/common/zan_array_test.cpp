#include "zan_array.h"

#include "lang_strings.h"
#include "link_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An archive with two types (512-byte records without pointers; 8-byte elements
// with a pointer field at offset 4) and four objects: 0 the string records,
// 1 two elements pointing at objects 0 and 3, 2 raw data, 3 an object without data.
struct Archive {
    std::vector<uint8_t> b;
    size_t typeTable = 24, objectTable = 80, index = 12, records = 128;
    size_t pointerList = 32;  // from the type table
    size_t elements;

    explicit Archive(const std::vector<std::u16string>& texts) {
        elements = records + 512 * texts.size();
        b.assign(elements + 16 + 8, 0);
        memcpy(b.data(), "ZAR1", 4);
        putLe32(&b[16], (uint32_t)typeTable);
        putLe32(&b[20], (uint32_t)objectTable);
        b[typeTable + 4] = 2;
        putLe32(&b[typeTable + 12], 16);
        put16(typeTable + 16, 512);  // type 0: stride 512
        put16(typeTable + 24, 8);    // type 1: stride 8
        b[typeTable + 27] = 1;       // one pointer field
        putLe32(&b[typeTable + 28], (uint32_t)pointerList);
        put16(typeTable + pointerList, 4);  // at offset 4
        putLe32(&b[objectTable + 4], 4);
        putLe32(&b[objectTable + 8], (uint32_t)index);
        object(0, 0, (uint16_t)texts.size(), records);
        object(1, 1, 2, elements);
        object(2, 0xFFFF, 1, elements + 16);
        object(3, 1, 0, 0);
        for (size_t n = 0; n < texts.size(); ++n)
            for (size_t i = 0; i < texts[n].size(); ++i)
                put16(records + 512 * n + 2 * i, texts[n][i]);
        putLe32(&b[elements + 4], 0);   // element 0 -> object 0
        putLe32(&b[elements + 12], 3);  // element 1 -> object 3 (no data)
    }
    void put16(size_t at, uint16_t v) {
        b[at] = (uint8_t)v;
        b[at + 1] = (uint8_t)(v >> 8);
    }
    void object(int k, uint16_t type, uint16_t count, size_t data) {
        size_t e = objectTable + index + 8 * (size_t)k;
        put16(e, type);
        put16(e + 2, count);
        putLe32(&b[e + 4], data ? (uint32_t)(data - objectTable) : 0);
    }
};

struct StringTableFixture : ::testing::Test {
    void TearDown() override {
        appStringTable = nullptr;
        appStringCount = 0;
    }
};

TEST_F(StringTableFixture, OpenChecksAndResolvesOnAccess) {
    Archive a({u"Hello", u"World"});
    std::vector<uint8_t> original = a.b;
    CzanArray z(a.b.data(), (uint32_t)a.b.size());
    ASSERT_EQ(z.open(), 1);
    EXPECT_NE(le32(&a.b[12]) & 0x80000000u, 0u);
    std::vector<uint8_t> once = a.b;
    ASSERT_EQ(z.open(), 1);  // opening again changes nothing
    EXPECT_EQ(a.b, once);
    once[15] &= 0x7F;
    EXPECT_EQ(once, original);  // only the flag bit changed

    EXPECT_EQ(z.pointerTarget(1, 0, 0), z.objectData(0));
    EXPECT_EQ(z.pointerTarget(1, 1, 0), nullptr);  // the target has no data
    EXPECT_EQ(z.pointerTarget(1, 2, 0), nullptr);  // no such element
    EXPECT_EQ(z.pointerTarget(2, 0, 0), nullptr);  // raw data has no pointers
    EXPECT_EQ(z.objectData(3), nullptr);
    EXPECT_EQ(z.objectData(4), nullptr);
    EXPECT_EQ(CzanArray().open(), 0);

    int count = -1;
    const uint8_t* records = zanOpenStringTable(a.b.data(), (uint32_t)a.b.size(), &count);
    EXPECT_EQ(records, a.b.data() + a.records);
    EXPECT_EQ(count, 2);
}

TEST_F(StringTableFixture, GetStringAndCopy) {
    EXPECT_EQ(std::u16string(getString(0)), u"DUMMY");  // no table
    Archive a({u"Hello", std::u16string(256, u'x'), u"abcdef"});
    appStringTable = zanOpenStringTable(a.b.data(), (uint32_t)a.b.size(), &appStringCount);
    ASSERT_NE(appStringTable, nullptr);
    EXPECT_EQ(std::u16string(getString(0)), u"Hello");
    EXPECT_EQ(std::u16string(getString(1)), std::u16string(256, u'x'));  // full record, terminated
    EXPECT_EQ(std::u16string(getString(3)), u"DUMMY");                   // beyond the table
    EXPECT_EQ(std::u16string(getString(-1)), u"DUMMY");

    WCHAR small[4];
    getStringCopy(2, small, 4);
    EXPECT_EQ(std::u16string(small), u"abc");
    WCHAR wave[256];
    for (WCHAR& c : wave) c = u'?';
    getStringCopy(1, wave, 256);  // the wave viewer's 256-unit buffer
    EXPECT_EQ(std::u16string(wave), std::u16string(255, u'x'));
    getStringCopy(9, small, 4);
    EXPECT_EQ(std::u16string(small), u"DUM");
    getStringCopy(0, small, 0);  // nothing to write into
}

TEST_F(StringTableFixture, DamagedArchivesAreRefused) {
    Archive good({u"Hello"});
    struct Case {
        const char* what;
        void (*damage)(Archive&);
    } cases[] = {
        {"type table past the end", [](Archive& a) { putLe32(&a.b[16], 0xFFFFFFF0u); }},
        {"object table past the end", [](Archive& a) { putLe32(&a.b[20], (uint32_t)a.b.size()); }},
        {"type array past the end",
         [](Archive& a) { putLe32(&a.b[a.typeTable + 12], 0xFFFFFF00u); }},
        {"too many types", [](Archive& a) { a.b[a.typeTable + 5] = 0x40; }},
        {"too many objects", [](Archive& a) { putLe32(&a.b[a.objectTable + 4], 0x10000000u); }},
        {"unknown type", [](Archive& a) { a.object(0, 7, 1, a.records); }},
        {"records past the end", [](Archive& a) { a.object(0, 0, 100, a.records); }},
        {"pointer field beyond the stride",
         [](Archive& a) { a.put16(a.typeTable + a.pointerList, 6); }},
        {"pointer list past the end",
         [](Archive& a) { putLe32(&a.b[a.typeTable + 28], 0x7FFFFFFFu); }},
        {"object number out of range", [](Archive& a) { putLe32(&a.b[a.elements + 4], 4); }},
        {"negative object number", [](Archive& a) { putLe32(&a.b[a.elements + 12], 0xFFFFFFFFu); }},
        {"records of another size", [](Archive& a) { a.object(0, 1, 1, a.records); }},
    };
    for (const Case& c : cases) {
        Archive a = good;
        c.damage(a);
        std::vector<uint8_t> before = a.b;
        int count = -1;
        EXPECT_EQ(zanOpenStringTable(a.b.data(), (uint32_t)a.b.size(), &count), nullptr) << c.what;
        EXPECT_EQ(count, 0) << c.what;
        EXPECT_EQ(a.b, before) << c.what;
    }
    for (size_t n = 0; n < good.b.size(); n += 7) {  // every truncation is refused or safe
        std::vector<uint8_t> cut(good.b.begin(), good.b.begin() + (long)n);
        int count = 0;
        const uint8_t* r = zanOpenStringTable(cut.data(), (uint32_t)cut.size(), &count);
        if (r) {
            EXPECT_LE((size_t)(r - cut.data()) + 512u * (size_t)count, cut.size());
        }
    }
    int count = 5;
    EXPECT_EQ(zanOpenStringTable(nullptr, 0, &count), nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(StringTableFixture, TheFlagsWordInsideATypeDescriptorIsCheckedMarked) {
    // The type table starts at 0 and its descriptor array at 12, so the flags word is type
    // 0's descriptor: no pointer fields in the file, 128 once bit 31 is set.
    std::vector<uint8_t> b(64, 0);
    b[4] = 1;             // one type
    putLe32(&b[12], 12);  // flags, and the offset of the descriptors: stride 12
    putLe32(&b[16], 0);   // type table
    putLe32(&b[20], 24);  // object table
    putLe32(&b[28], 1);   // one object
    putLe32(&b[32], 16);  // its index at 40
    b[42] = 1;            // type 0, one element
    putLe32(&b[44], 24);  // at 48
    std::vector<uint8_t> before = b;
    CzanArray z(b.data(), (uint32_t)b.size());
    EXPECT_EQ(z.open(), 0);
    EXPECT_EQ(b, before);
    EXPECT_EQ(z.pointerTarget(0, 0, 100), nullptr);
}

TEST_F(StringTableFixture, AnArchiveNotOpenedAnswersNothing) {
    Archive good({u"Hello"});
    CzanArray fresh(good.b.data(), (uint32_t)good.b.size());
    EXPECT_EQ(fresh.objectData(0), nullptr);
    EXPECT_EQ(fresh.objectCount(), 0u);

    Archive bad = good;
    putLe32(&bad.b[bad.elements + 4], 4);  // an object number out of range
    CzanArray z(bad.b.data(), (uint32_t)bad.b.size());
    ASSERT_EQ(z.open(), 0);
    EXPECT_EQ(z.objectCount(), 0u);
    EXPECT_EQ(z.objectData(0), nullptr);
    EXPECT_EQ(z.elementCount(0), 0);
    EXPECT_EQ(z.pointerTarget(1, 0, 0), nullptr);
    EXPECT_EQ(le32(&bad.b[12]) & 0x80000000u, 0u);
}

TEST(DisplayValueTest, Inverses) {
    EXPECT_EQ(percentToValue(50), 64);
    EXPECT_EQ(percentToValue(2), 2);
    EXPECT_EQ(percentToValue(0), 0);
    EXPECT_EQ(percentToValue(100), 127);
    EXPECT_EQ(percentToValue(101), -1);
    EXPECT_EQ(bipolarToValue(-50), 0);
    EXPECT_EQ(bipolarToValue(0), 64);
    EXPECT_EQ(bipolarToValue(50), 127);
    EXPECT_EQ(bipolarToValue(-51), -1);
    for (int v = 1; v < 128; ++v) {  // both tables climb by 0 or 1
        EXPECT_GE(percentTable[v] - percentTable[v - 1], 0);
        EXPECT_LE(percentTable[v] - percentTable[v - 1], 1);
        EXPECT_GE(bipolarTable[v] - bipolarTable[v - 1], 0);
        EXPECT_LE(bipolarTable[v] - bipolarTable[v - 1], 1);
    }
}

}  // namespace
