#include "link_manager.h"

#include <gtest/gtest.h>

#include <string.h>

#include <vector>

namespace {

// A pack of `count` entries of 4 bytes each ("E" and the entry number), laid out
// after the index and the optional per-entry table.
std::vector<uint8_t> makePack(int count, uint32_t flags = 0, uint32_t tableWidth = 0) {
    size_t dataStart = 16 + 8 * (size_t)count + tableWidth * (size_t)count;
    std::vector<uint8_t> p(dataStart + 4 * (size_t)count);
    memcpy(p.data(), "KZPK", 4);
    putLe32(&p[8], (uint32_t)count);
    putLe32(&p[12], flags);
    for (int i = 0; i < count; ++i) {
        putLe32(&p[16 + 8 * i], (uint32_t)(dataStart + 4 * i));
        putLe32(&p[20 + 8 * i], 4);
        p[dataStart + 4 * i] = 'E';
        p[dataStart + 4 * i + 1] = (uint8_t)i;
    }
    return p;
}

struct PackFixture : ::testing::Test {
    rukFile packFile{}, tableFile{};
    rukNode packNode{}, tableNode{};
    CLinkManager manager;
    uint8_t table[4] = {'z', 'a', 'r', 0};

    void install(std::vector<uint8_t>& pack, bool withTable = true) {
        packFile.data = pack.data();
        packFile.size = (uint32_t)pack.size();
        tableFile.data = table;
        tableFile.size = 4;
        packNode = {nullptr, nullptr, kRukNodeFile, &packFile};
        tableNode = {nullptr, nullptr, kRukNodeFile, &tableFile};
        rukFileNodes = {nullptr, nullptr};
        rukListAddTail(&packNode, &rukFileNodes);
        if (withTable) rukListAddTail(&tableNode, &rukFileNodes);
        appLinkManager = &manager;
        packResolved = 0;
    }
    void TearDown() override {
        rukFileNodes = {nullptr, nullptr};
        appLinkManager = nullptr;
        packResolved = 0;
    }
};

TEST_F(PackFixture, EntriesResolveOnceAndStringTableNeedsNoResolution) {
    std::vector<uint8_t> pack = makePack(464);
    install(pack);
    EXPECT_EQ(appGetPackEntry(kPackStringTable), table);
    EXPECT_EQ(packResolved, 0);
    EXPECT_EQ(le32(&pack[12]) & 0x80000000u, 0u);

    const uint8_t* e = (const uint8_t*)appGetPackEntry(397);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e[0], 'E');
    EXPECT_EQ(e[1], (uint8_t)397);
    EXPECT_EQ(packResolved, 1);
    EXPECT_NE(le32(&pack[12]) & 0x80000000u, 0u);
    EXPECT_EQ(appGetPackEntrySize(397), 4u);
    EXPECT_EQ(appGetFontEntrySize(), 4u);

    std::vector<uint8_t> once = pack;
    packResolved = 0;
    EXPECT_EQ(manager.resolve(&packFile), 1);  // a second resolution changes nothing
    EXPECT_EQ(pack, once);
    EXPECT_EQ(appGetPackEntry(397), e);
    EXPECT_EQ(appGetPackEntry(464), nullptr);
    EXPECT_EQ(appGetPackEntry(-1), nullptr);
}

TEST_F(PackFixture, SmallPackHasNoFontAndMissingTableGivesNull) {
    std::vector<uint8_t> pack = makePack(10);
    install(pack, false);
    EXPECT_EQ(appGetPackEntry(kPackStringTable), nullptr);
    EXPECT_EQ(appGetFontEntrySize(), 0u);
    EXPECT_NE(appGetPackEntry(9), nullptr);
    EXPECT_EQ(appGetPackEntry(10), nullptr);
}

TEST_F(PackFixture, PerEntryTableWidth) {
    struct Case {
        uint32_t flags, width;
    } cases[] = {{0x01, 8}, {0x02, 16}, {0x04, 24}, {0x0C, 32}, {0x1F, 64}, {0x20, 0}, {0x28, 32}};
    for (const Case& c : cases) {
        std::vector<uint8_t> pack = makePack(3, c.flags, c.width);
        install(pack);
        ASSERT_EQ(manager.resolve(&packFile), 1) << c.flags;
        EXPECT_EQ(manager.entryTable, c.width ? pack.data() + 16 + 24 : nullptr) << c.flags;
        EXPECT_EQ(manager.tailBlock, (c.flags & 0x20) ? pack.data() + 40 + 3 * c.width : nullptr);
        EXPECT_EQ(((const uint8_t*)appGetPackEntry(2))[1], 2);
    }
}

TEST_F(PackFixture, DamagedPacksAreRefusedUntouched) {
    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>&);
    } cases[] = {
        {"short header", [](std::vector<uint8_t>& p) { p.resize(15); }},
        {"negative count", [](std::vector<uint8_t>& p) { putLe32(&p[8], 0xFFFFFFFFu); }},
        {"index past the end", [](std::vector<uint8_t>& p) { putLe32(&p[8], 1000); }},
        {"entry past the end",
         [](std::vector<uint8_t>& p) { putLe32(&p[16 + 8 * 2], (uint32_t)p.size() - 2); }},
        {"size wraps", [](std::vector<uint8_t>& p) { putLe32(&p[20], 0xFFFFFFF0u); }},
        {"table past the end", [](std::vector<uint8_t>& p) { putLe32(&p[12], 0x10); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> pack = makePack(4);
        c.damage(pack);
        std::vector<uint8_t> before = pack;
        install(pack);
        EXPECT_EQ(packIsValid(pack.data(), (uint32_t)pack.size()), 0) << c.what;
        EXPECT_EQ(manager.resolve(&packFile), 0) << c.what;
        EXPECT_EQ(appGetPackEntry(0), nullptr) << c.what;
        EXPECT_EQ(packResolved, 0) << c.what;
        EXPECT_EQ(pack, before) << c.what;
    }
    EXPECT_EQ(manager.resolve(nullptr), 0);
}

}  // namespace

#include "win32_registry_store.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace {

TEST(WaveViewerInstalledTest, RegistryAndFile) {
    win32reg::reset();
    rukFileNodes = {nullptr, nullptr};
    EXPECT_EQ(waveViewerInstalled(), 0);  // no key

    const char* t = getenv("KZ_TEST_TMP");
    std::string dir = std::string(t ? t : "/tmp") + "/wave_" + std::to_string(getpid());
    system(("mkdir -p '" + dir + "'").c_str());
    std::u16string folder = u"Z:";
    for (char c : dir) folder += c == '/' ? u'\\' : (char16_t)c;
    folder += u"\\";
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Velmora\\ORVA SYNTHESIZER TIMBRELUX",
                              0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(waveViewerInstalled(), 0);  // no value
    RegSetValueExW(key, u"InstallDir", 0, REG_SZ, (const BYTE*)folder.c_str(),
                   (DWORD)((folder.size() + 1) * sizeof(WCHAR)));
    EXPECT_EQ(waveViewerInstalled(), 0);  // no program there
    std::ofstream(dir + "/ORVA WAVE VIEWER.exe") << "MZ";
    WCHAR saved[kPathUnits];
    wcscpy(saved, baseFolder);
    EXPECT_EQ(waveViewerInstalled(), 1);
    EXPECT_EQ(std::u16string(baseFolder), std::u16string(saved));  // restored
    for (rukLink* n = rukFileNodes.head; n; n = n->next)
        EXPECT_EQ(((rukNode*)n)->payload, nullptr);  // closed
    RegCloseKey(key);
    while (rukFileNodes.head) rukNodeFree((rukNode*)rukFileNodes.head, &rukFileNodes);
    win32reg::reset();
    system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
