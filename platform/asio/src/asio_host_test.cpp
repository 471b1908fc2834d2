// The host library: the registered-driver list, loading a driver through COM, and the host
// calls with and without a loaded driver.
#include <gtest/gtest.h>

#include <asiodrivers.h>

#include <fake_asio_driver.h>

#include <string.h>

#include <string>

namespace {

// Runs the host calls and the driver list against a scripted driver that is found through the
// registry and created through COM. A test that needs a driver makes a FakeAsioRegistration, loads
// by name and then compares what the calls return with what the driver recorded. The tests share
// the global asioDrivers, so each must leave it null for the next. At the end of a test the local
// registration goes first, then TearDown deletes the list, and driver_ goes last, because
// releasing it still changes its count.
class AsioHost : public ::testing::Test {
protected:
    // Deleting null does nothing, so tests that never load a driver need no special case.
    void TearDown() override {
        delete asioDrivers;
        asioDrivers = nullptr;
    }
    FakeAsioDriver driver_;
};

TEST_F(AsioHost, WithoutADriverEveryCallFailsAndZeroesItsOutputs) {
    // The whole test rests on this: a list left over from another test could still hold a driver.
    ASSERT_EQ(asioDrivers, nullptr);
    // The outputs start at a nonzero value, so a call that forgets to clear one shows up in the
    // sum.
    long a = 7, b = 7, c = 7, d = 7;
    EXPECT_EQ(ASIOGetChannels(&a, &b), ASE_NotPresent);
    EXPECT_EQ(a + b, 0);
    a = b = 7;
    EXPECT_EQ(ASIOGetLatencies(&a, &b), ASE_NotPresent);
    EXPECT_EQ(a + b, 0);
    a = b = 7;
    EXPECT_EQ(ASIOGetBufferSize(&a, &b, &c, &d), ASE_NotPresent);
    EXPECT_EQ(a + b + c + d, 0);
    double rate = 48000;
    EXPECT_EQ(ASIOGetSampleRate(&rate), ASE_NotPresent);
    EXPECT_EQ(rate, 0.0);
    ASIOSamples pos{1, 2};
    ASIOTimeStamp stamp{3, 4};
    EXPECT_EQ(ASIOGetSamplePosition(&pos, &stamp), ASE_NotPresent);
    EXPECT_EQ(pos.hi + pos.lo + stamp.hi + stamp.lo, 0u);
    ASIOChannelInfo info;
    // A nonzero pattern in every byte exposes fields that the call leaves alone. The channel is
    // set afterwards because it is the question and must come back as 3.
    memset(&info, 0x55, sizeof(info));
    info.channel = 3;
    EXPECT_EQ(ASIOGetChannelInfo(&info), ASE_NotPresent);
    EXPECT_EQ(info.channel, 3);
    EXPECT_EQ(info.type, 0);
    EXPECT_EQ(info.isActive, ASIOFalse);
    EXPECT_EQ(info.name[0], 0);
    int dummy;
    ASIOBufferInfo buffers[2] = {{ASIOTrue, 0, {&dummy, &dummy}}, {ASIOFalse, 0, {&dummy, &dummy}}};
    EXPECT_EQ(ASIOCreateBuffers(buffers, 2, 256, nullptr), ASE_NotPresent);
    // One half of each record is checked, so both the loop over records and both pointers are
    // covered.
    EXPECT_EQ(buffers[0].buffers[0], nullptr);
    EXPECT_EQ(buffers[1].buffers[1], nullptr);
    ASIODriverInfo di;
    memset(&di, 0x55, sizeof(di));
    EXPECT_EQ(ASIOInit(&di), ASE_NotPresent);
    EXPECT_EQ(di.asioVersion + di.driverVersion, 0);
    EXPECT_EQ(di.name[0] + di.errorMessage[0], 0);
    // These five share one signature without parameters, so a single loop can call them.
    for (auto call : {ASIOStart, ASIOStop, ASIODisposeBuffers, ASIOOutputReady, ASIOControlPanel})
        EXPECT_EQ(call(), ASE_NotPresent);
    EXPECT_EQ(ASIOSetSampleRate(44100), ASE_NotPresent);
    // Leaving without ever having loaded a driver counts as success.
    EXPECT_EQ(ASIOExit(), ASE_OK);
}

TEST_F(AsioHost, TheListKeepsOnlyEntriesWithAValidClassId) {
    // The registration resets the registry, so it must come before the extra entries. Of five
    // entries two remain: this one and Second.
    FakeAsioRegistration reg(&driver_, "Fake Driver");
    fakeAsioListEntry("No Class", nullptr, "no class id");
    fakeAsioListEntry("Bad Class", "{not-a-class-id}", "bad");
    // The class id is valid here, so it is the 200-letter name that keeps this entry out.
    fakeAsioListEntry(std::string(200, 'L').c_str(), FakeAsioRegistration::kClsid, "long");
    // Two entries may share a class id. The null description writes no Description value, which
    // the fallback check below needs.
    fakeAsioListEntry("Second", FakeAsioRegistration::kClsid, nullptr);
    AsioDrivers list;
    ASSERT_EQ(list.asioGetNumDev(), 2);
    char name[1024];
    std::string names;
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(list.asioGetDriverName(i, name, sizeof(name)), 0);
        names += std::string(name) + ";";
    }
    EXPECT_EQ(names, "Fake Driver;Second;");
    // A short buffer gets what fits, terminated; the description falls back to the name.
    ASSERT_EQ(list.asioGetDriverName(0, name, 5), 0);
    EXPECT_STREQ(name, "Fake");
    ASSERT_EQ(list.asioGetDriverDescription(1, name, sizeof(name)), 0);
    EXPECT_STREQ(name, "Second");
    // With two entries the valid indices are 0 and 1, so 2 and -1 test just outside each end.
    EXPECT_EQ(list.asioGetDriverName(2, name, sizeof(name)), DRVERR_DEVICE_NOT_FOUND);
    EXPECT_EQ(list.asioGetDriverName(-1, name, sizeof(name)), DRVERR_DEVICE_NOT_FOUND);
}

TEST_F(AsioHost, AnEmptyRegistryListsNothing) {
    // Resets the store without a registration, so there is no ASIO key to read at all.
    win32SimRegistryUseFile(nullptr);
    win32reg::reset();
    AsioDrivers list;
    EXPECT_EQ(list.asioGetNumDev(), 0);
    EXPECT_FALSE(list.loadDriver(const_cast<char*>("Fake Driver")));
}

TEST_F(AsioHost, ALoadedDriverAnswersTheHostCallsUntilItIsRemoved) {
    FakeAsioRegistration reg(&driver_, "Fake Driver");
    driver_.name = std::string(40, 'N');  // longer than the record's 32 bytes
    // A failed load still creates the global list, but leaves it with no current driver, hence
    // index -1.
    EXPECT_FALSE(loadAsioDriver(const_cast<char*>("Unknown")));
    ASSERT_NE(asioDrivers, nullptr);
    EXPECT_EQ(asioDrivers->getCurrentDriverIndex(), -1);
    ASSERT_TRUE(loadAsioDriver(const_cast<char*>("Fake Driver")));
    // Creating the object adds one reference through QueryInterface, and the host must hold
    // exactly that one.
    EXPECT_EQ(driver_.refs, 1);
    EXPECT_EQ(asioDrivers->getCurrentDriverIndex(), 0);
    char current[32];
    EXPECT_TRUE(asioDrivers->getCurrentDriverName(current));
    EXPECT_STREQ(current, "Fake Driver");

    ASIODriverInfo info{};
    ASSERT_EQ(ASIOInit(&info), ASE_OK);
    EXPECT_EQ(info.asioVersion, 2);
    EXPECT_EQ(info.driverVersion, 3);
    // 31 letters and the terminator fill the 32 bytes.
    EXPECT_EQ(std::string(info.name), std::string(31, 'N'));
    long in = 0, out = 0;
    EXPECT_EQ(ASIOGetChannels(&in, &out), ASE_OK);
    EXPECT_EQ(in, 2);
    EXPECT_EQ(ASIOSetSampleRate(48000), ASE_OK);
    EXPECT_EQ(driver_.rateSets, std::vector<double>{48000});

    // Loading again releases the first object before it creates the next.
    ASSERT_TRUE(loadAsioDriver(const_cast<char*>("Fake Driver")));
    EXPECT_EQ(driver_.refs, 1);
    EXPECT_EQ(ASIOExit(), ASE_OK);
    EXPECT_EQ(driver_.refs, 0);
    EXPECT_EQ(asioDrivers->getCurrentDriverIndex(), -1);
    EXPECT_EQ(ASIOGetChannels(&in, &out), ASE_NotPresent);
}

TEST_F(AsioHost, AFailedInitReportsTheDriversMessage) {
    FakeAsioRegistration reg(&driver_, "Fake Driver");
    driver_.initOk = false;
    driver_.errorText = "no unit plugged";
    // Loading only creates the object; init runs later, in ASIOInit, so the load succeeds even for
    // a driver that will refuse.
    ASSERT_TRUE(loadAsioDriver(const_cast<char*>("Fake Driver")));
    ASIODriverInfo info{};
    EXPECT_EQ(ASIOInit(&info), ASE_NotPresent);
    EXPECT_STREQ(info.errorMessage, "no unit plugged");
    // The list releases what it still holds when it goes.
    delete asioDrivers;
    // Without this, TearDown would delete the same list again.
    asioDrivers = nullptr;
    EXPECT_EQ(driver_.refs, 0);
}

}  // namespace
