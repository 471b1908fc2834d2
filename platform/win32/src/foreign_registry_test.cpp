// The records other processes leave in the runtime folder are outside data: what one of
// them writes is read back whole, and anything damaged is refused.
#include "win32_foreign.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

TEST(ForeignRegistry, WindowListsRoundTripAndDamageIsRefused) {
    std::vector<Win32RegistryWindow> windows(2);
    windows[0] = {0x10010, 1, u"WindowClass2", u"ORVA SYNTHESIZER TIMBRELUX"};
    // Flags 3 is visible and minimized together. The title is too long on purpose: the encoder
    // must cut it, or the decoder would refuse the whole list.
    windows[1] = {0x10014, 3, u"WindowClass1", std::u16string(3000, u'x')};  // cut to 1024
    const std::string bytes = win32RegistryEncodeWindows(77, windows);
    uint64_t token = 0;
    std::vector<Win32RegistryWindow> back;
    ASSERT_TRUE(win32RegistryDecodeWindows(bytes, &token, &back));
    EXPECT_EQ(token, 77u);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].title, u"ORVA SYNTHESIZER TIMBRELUX");
    EXPECT_EQ(back[1].flags, 3u);
    EXPECT_EQ(back[1].title.size(), 1024u);

    // Every cut, a longer tail, a wrong magic or version, and a count beyond the data.
    for (size_t n = 0; n < bytes.size(); ++n)
        EXPECT_FALSE(win32RegistryDecodeWindows(bytes.substr(0, n), &token, &back)) << n;
    // The last cut failed inside a record, so the first window, already decoded, must have been
    // taken out again.
    EXPECT_TRUE(back.empty());
    EXPECT_FALSE(win32RegistryDecodeWindows(bytes + "x", &token, &back));
    std::string damaged = bytes;
    damaged[0] = 'X';
    EXPECT_FALSE(win32RegistryDecodeWindows(damaged, &token, &back));
    damaged = bytes;
    // The version follows the four bytes of magic.
    damaged[4] = 2;
    EXPECT_FALSE(win32RegistryDecodeWindows(damaged, &token, &back));
    damaged = bytes;
    // Magic, version and token take 4 + 4 + 8 bytes, so the count starts at 16. 255 is below the
    // limit of 4096 and is refused only because the data ends after two records.
    damaged[16] = static_cast<char>(0xFF);  // count 255
    EXPECT_FALSE(win32RegistryDecodeWindows(damaged, &token, &back));
}

TEST(ForeignRegistry, RequestsHaveOneSizeAndForm) {
    const Win32RegistryRequest r = {9, 0x10010, kForeignPost, WM_CLOSE, 42, -7};
    const std::string bytes = win32RegistryEncodeRequest(r);
    Win32RegistryRequest back;
    ASSERT_TRUE(win32RegistryDecodeRequest(bytes, &back));
    EXPECT_EQ(back.token, 9u);
    EXPECT_EQ(back.target, 0x10010u);
    EXPECT_EQ(back.message, (uint32_t)WM_CLOSE);
    // A negative value must keep its sign through the 64-bit field.
    EXPECT_EQ(back.lParam, -7);
    // 47 bytes here and 49 below; only 48 will do.
    EXPECT_FALSE(win32RegistryDecodeRequest(bytes.substr(0, bytes.size() - 1), &back));
    EXPECT_FALSE(win32RegistryDecodeRequest(bytes + "x", &back));
    std::string damaged = bytes;
    // Turns the magic into that of a window list, so neither kind of record can be read as the
    // other.
    damaged[3] = 'R';
    EXPECT_FALSE(win32RegistryDecodeRequest(damaged, &back));
}

TEST(ForeignRegistry, MessagesWithAddressesCannotCrossProcesses) {
    for (UINT m :
         {(UINT)WM_SETTEXT, (UINT)WM_GETTEXT, (UINT)WM_CREATE, (UINT)WM_NCCALCSIZE,
          0x004Au /* WM_COPYDATA */, 0x0143u /* CB_ADDSTRING */, 0x0180u /* LB_ADDSTRING */})
        EXPECT_TRUE(win32MessageCarriesPointer(m)) << std::hex << m;
    // Messages from WM_USER up pass because their meaning belongs to the application, and no table
    // could tell which carry addresses.
    for (UINT m : std::initializer_list<UINT>{WM_CLOSE, WM_COMMAND, WM_SYSCOMMAND, WM_KEYDOWN,
                                              WM_USER, WM_USER + 5})
        EXPECT_FALSE(win32MessageCarriesPointer(m)) << std::hex << m;
}

}  // namespace
