// The Open Scripting Architecture subset that runs AppleScript source: components, Apple event
// descriptors, compile-and-execute and the error of the last script.
#pragma once

#include <MacTypes.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ComponentInstanceRecord* ComponentInstance;
typedef OSStatus OSAError;
typedef UInt32 OSAID;
typedef FourCharCode DescType;
typedef long Size;

typedef struct AEDesc {
    DescType descriptorType;
    void* dataHandle;
} AEDesc;

enum {
    kOSAComponentType = 0x6f736120,    // 'osa '
    kAppleScriptSubtype = 0x61736372,  // 'ascr'
    typeUTF8Text = 0x75746638,         // 'utf8'
    typeChar = 0x54455854,             // 'TEXT'
    typeSInt32 = 0x6c6f6e67,           // 'long'
    typeNull = 0x6e756c6c,             // 'null'
    kOSAErrorNumber = 0x6572726e,      // 'errn'
    kOSAErrorMessage = 0x65727273,     // 'errs'
};
enum { kOSANullScript = 0, kOSAModeNull = 0 };
enum { errOSAScriptError = -1753, errAECoercionFail = -1700, paramErr = -50 };

ComponentInstance OpenDefaultComponent(OSType componentType, OSType componentSubType);
OSErr CloseComponent(ComponentInstance instance);

OSErr AECreateDesc(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* result);
OSErr AEDisposeDesc(AEDesc* desc);
Size AEGetDescDataSize(const AEDesc* desc);
OSErr AEGetDescData(const AEDesc* desc, void* dataPtr, Size maximumSize);

// Compiles and runs the source; errOSAScriptError when the script raised an error.
OSAError OSACompileExecute(ComponentInstance scriptingComponent, const AEDesc* sourceData,
                           OSAID contextID, SInt32 modeFlags, OSAID* resultingScriptValueID);
OSAError OSAScriptError(ComponentInstance scriptingComponent, OSType selector, DescType desiredType,
                        AEDesc* resultingErrorDescription);
OSAError OSADispose(ComponentInstance scriptingComponent, OSAID scriptID);

#ifdef __cplusplus
}
#endif
