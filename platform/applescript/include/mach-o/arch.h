// The architecture of the running machine.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t cpu_type_t;
typedef int32_t cpu_subtype_t;
enum NXByteOrder { NX_UnknownByteOrder, NX_LittleEndian, NX_BigEndian };

typedef struct {
    const char* name;
    cpu_type_t cputype;
    cpu_subtype_t cpusubtype;
    enum NXByteOrder byteorder;
    const char* description;
} NXArchInfo;

const NXArchInfo* NXGetLocalArchInfo(void);

#ifdef __cplusplus
}
#endif
