// The USB library against the simulated unit and against damaged descriptors.
#include "cu_usb.h"

#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "cf_sim.h"
#include "cu_pnp.h"
#include "iousbhost_sim.h"

namespace {

void put(std::vector<UInt8>& v, std::initializer_list<int> b) {
    for (int x : b) v.push_back(UInt8(x));
}

// One audio alternate setting: interface, general, format and endpoint descriptors.
void alt(std::vector<UInt8>& c, int ifn, int alt, UInt32 rate, int ep) {
    put(c, {9, 4, ifn, alt, 1, 0xFF, 2, 0, 0});
    put(c, {7, 0x24, 1, 0, 1, 1, 0});
    put(c,
        {11, 0x24, 2, 1, 2, 4, 24, 1, int(rate & 0xFF), int((rate >> 8) & 0xFF), int(rate >> 16)});
    put(c, {7, 5, ep, 5, 0xC8, 0, 1});
}

struct Rig {
    Rig() : ctl(u"bus"), unit(simusb::Speed::High, &ctl) {
        cfsim::useVirtualClock(true);
        how.vendorId = kKxVendorId;
        id = iousbhost::plug(&unit, how);
        io_iterator_t it;
        IOServiceGetMatchingServices(kIOMasterPortDefault, IOServiceMatching("IOUSBHostDevice"),
                                     &it);
        while (io_service_t s = IOIteratorNext(it)) {
            if (GetLocationIDFromIOReg(s) == how.locationId)
                service = s;
            else
                IOObjectRelease(s);
        }
        IOObjectRelease(it);
    }
    ~Rig() {
        iousbhost::unplug(id);
        if (service) IOObjectRelease(service);
    }
    simusb::SimUsbController ctl;
    simusb::SimUsbUnit unit;
    iousbhost::UnitPlug how;
    uint64_t id = 0;
    io_service_t service = 0;
};

}  // namespace

TEST(UsbLibrary, DamagedDescriptorsEndTheWalk) {
    // bLength 0 inside the second alternate setting: the walk stops instead of spinning.
    std::vector<UInt8> c;
    alt(c, 0, 1, 44100, 0x01);
    put(c, {9, 4, 0, 2, 1, 0xFF, 2, 0, 0});
    put(c, {0, 0x24, 2, 1, 2, 4, 24, 1, 0, 0, 0});
    IFInfo out[11];
    EXPECT_EQ(CuUsbConfDesc::CollectAlts(c.data(), UInt32(c.size()), 0, out, 11), 1);
    // A format descriptor cut short by the end of the data is not read past it.
    std::vector<UInt8> cut;
    put(cut, {9, 4, 0, 1, 1, 0xFF, 2, 0, 0});
    put(cut, {11, 0x24, 2, 1, 2});
    EXPECT_EQ(CuUsbConfDesc::CollectAlts(cut.data(), UInt32(cut.size()), 0, out, 11), 0);

    // Eighteen settings over two interfaces fill lists of at most eleven.
    std::vector<UInt8> conf;
    put(conf, {9, 2, 0, 0, 2, 1, 0, 0x80, 50});
    for (int a = 1; a <= 9; ++a) alt(conf, 0, a, 44100 + a, 0x82);
    for (int a = 1; a <= 9; ++a) alt(conf, 1, a, 48000 + a, 0x83);
    conf[2] = UInt8(conf.size() & 0xFF);
    conf[3] = UInt8(conf.size() >> 8);
    CuUsbConfDesc desc;
    ASSERT_TRUE(desc.Set(reinterpret_cast<const IOUSBConfigurationDescriptor*>(conf.data()),
                         0xFA130000, 0x0102));
    EXPECT_EQ(desc.NumIn(), 11);
    EXPECT_EQ(desc.NumOut(), 0);
    EXPECT_EQ(desc.In(10).sampleRate, 48002u);
    EXPECT_EQ(desc.FirmwareVersion(), 102u);
    EXPECT_EQ(desc.LocationId(), 0xFA130000u);
    EXPECT_FALSE(desc.Set(reinterpret_cast<const IOUSBConfigurationDescriptor*>(conf.data()), 0,
                          0x0102));  // a zero location fails
}

TEST(UsbLibrary, OpensTheUnitAndBoundsPipeTransfers) {
    Rig rig;
    ASSERT_NE(rig.service, 0u);
    iousbhost::failDeviceCreations(3);  // retried 100 ms apart
    const int before = iousbhost::deviceCreations();
    CuUsbDevIfs dev;
    ASSERT_TRUE(dev.Open(rig.service, kKxVendorId, kKxProductId, true));
    EXPECT_EQ(iousbhost::deviceCreations() - before, 4);
    EXPECT_EQ(dev.Conf().NumIn(), 6);
    EXPECT_EQ(dev.Conf().NumOut(), 6);
    // The unit's descriptors carry one alternate setting per rate, in order.
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(dev.Conf().In(k).sampleRate, rig.how.rates[k]);
        EXPECT_EQ(dev.Conf().Out(k).altSetting, k + 1);
        EXPECT_EQ(dev.Conf().In(k).endpointIsoc, 1);
    }
    EXPECT_EQ(dev.MidiInterface(), 2);
    EXPECT_EQ(dev.Conf().FirmwareVersion(), 102u);
    ASSERT_NE(dev.If(2), nullptr);  // the MIDI build claims only the MIDI interface
    EXPECT_EQ(dev.If(0), nullptr);

    CuUsbPorts ports;
    ASSERT_TRUE(ports.Open(&dev, kCuPortMidi));
    CuUsbPipe& in = *new CuUsbPipe;
    CuUsbPipe& out = *new CuUsbPipe;
    ASSERT_TRUE(out.Open(dev.If(2), 1));
    ASSERT_TRUE(in.Open(dev.If(2), 2));
    // A write longer than the endpoint's packet is refused, not overrun.
    std::vector<UInt8> big(out.MaxPacket() + 4, 0x11);
    UInt32 len = UInt32(big.size());
    EXPECT_EQ(out.Write(big.data(), &len), kIOReturnBadArgument);
    EXPECT_EQ(in.Write(big.data(), &len), kIOReturnNotWritable);
    const UInt8 note[8] = {0x09, 0x90, 60, 100, 0x08, 0x80, 60, 0};
    len = 8;
    EXPECT_EQ(out.Write(note, &len), kIOReturnSuccess);
    EXPECT_EQ(rig.unit.midiFromHost.size(), 2u);
    // A read copies no more than the caller's buffer holds.
    for (int k = 0; k < 4; ++k) rig.unit.sendMidi(0x40302009u + k);
    UInt8 small[6];
    memset(small, 0xEE, sizeof small);
    len = 4;
    EXPECT_EQ(in.Read(small, &len), kIOReturnSuccess);
    EXPECT_EQ(len, 4u);
    EXPECT_EQ(small[4], 0xEE);
    EXPECT_EQ(out.Read(small, &len), kIOReturnNotReadable);
    delete &in;
    delete &out;
    ports.Close();

    // Vendor requests: a length of 256 with a buffer is refused before anything is sent.
    UInt16 l = 256;
    UInt8 buf[256];
    const size_t sent = rig.unit.vendorRequests.size();
    EXPECT_FALSE(dev.DevReqCall2(dev.If(2)->Host(), 0x40, 3, 0, &l, buf));
    EXPECT_EQ(rig.unit.vendorRequests.size(), sent);
    EXPECT_TRUE(dev.DevReqCall(dev.If(2)->Host(), 3, 0x1234));
    EXPECT_EQ(rig.unit.vendorRequests.back().value, 0x1234);
    dev.Close();
}

TEST(UsbLibrary, RefusesAnotherProduct) {
    Rig rig;
    CuUsbDevIfs dev;
    EXPECT_FALSE(dev.Open(rig.service, kKxVendorId, 0x0222, false));
    EXPECT_FALSE(dev.Open(0, kKxVendorId, kKxProductId, false));
}
