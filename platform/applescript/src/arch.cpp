// The machine is an x86-64 one unless a test says otherwise.
#include <applescript_sim.h>
#include <mach-o/arch.h>

namespace {
NXArchInfo gArch = {"x86_64", 0x01000007, 3, NX_LittleEndian, "Intel x86-64"};
}

const NXArchInfo* NXGetLocalArchInfo(void) { return &gArch; }
void assim::setCpuSubtype(int subtype) { gArch.cpusubtype = subtype; }
