// The tables of testdata/tables.rc as the build compiled them into this program.
#include <win32_resource.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Filled during static initialisation, before any constructor of this file could run.
const Win32ResModule* gModules[4];
int gModuleCount;

}  // namespace

// This program does not link the stand-in: the registration lands here.
void win32RegisterResources(const Win32ResModule* module) {
  if (gModuleCount < 4) gModules[gModuleCount++] = module;
}

namespace {

TEST(RcTables, TheBuildRegistersTheScriptBeforeMain) {
  ASSERT_EQ(gModuleCount, 1);
  const Win32ResModule& m = *gModules[0];
  ASSERT_EQ(m.dialogCount, 2);
  const Win32ResDialog& d = m.dialogs[0];
  EXPECT_EQ(d.id, 201);
  EXPECT_EQ(d.language, 0);
  EXPECT_EQ(std::u16string(d.caption), u"\u30b3\u30e1\u30f3\u30c8\u5165\u529b");
  EXPECT_EQ(d.style, 0x80C800C0u);
  EXPECT_EQ(std::u16string(d.fontFace), u"MS Shell Dlg");
  EXPECT_EQ(d.fontSize, 8);
  EXPECT_EQ(d.cx, 120);
  ASSERT_EQ(d.controlCount, 3);  // the #if branch of this build
  EXPECT_EQ(std::u16string(d.controls[0].className), u"Edit");
  EXPECT_EQ(d.controls[0].style, 0x50810080u);
  EXPECT_EQ(d.controls[1].id, 1);
  EXPECT_EQ(d.controls[2].id, 1002);
  EXPECT_EQ(std::u16string(d.controls[2].text), u"Second");
  EXPECT_EQ(d.controls[2].x, 60);
  EXPECT_EQ(m.dialogs[1].controls, nullptr);
  EXPECT_EQ(m.dialogs[1].controlCount, 0);
  EXPECT_EQ(m.dialogs[1].fontFace, nullptr);

  ASSERT_EQ(m.stringCount, 4);
  EXPECT_EQ(std::u16string(m.strings[0].text), u"Hello \"world\"\n");
  EXPECT_EQ(std::u16string(m.strings[1].text), u"\u65e5\u672c\u8a9e AB");
  EXPECT_EQ(m.strings[2].id, 12u);
  EXPECT_EQ(std::u16string(m.strings[2].text), u"\u00e9F");
  EXPECT_EQ(m.strings[3].language, 0x0411);
  EXPECT_EQ(std::u16string(m.strings[3].text), u"\u3053\u3093\u306b\u3061\u306f");

  ASSERT_EQ(m.iconCount, 1);
  EXPECT_EQ(m.icons[0].id, 105);
  EXPECT_EQ(m.icons[0].language, 0x0411);
  EXPECT_EQ(m.icons[0].width, 32);
  EXPECT_EQ(m.icons[0].pixels[0], 0u);
  EXPECT_EQ(m.icons[0].pixels[16 * 32 + 8], 0xFF1B2A6Bu);  // inside the stem
}

}  // namespace
