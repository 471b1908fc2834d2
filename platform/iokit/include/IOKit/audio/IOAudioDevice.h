// An audio device: names, its audio engines, and the work loop they share.
#pragma once

#include <IOKit/IOService.h>
#include <IOKit/audio/IOAudioEngine.h>

// Groups audio engines under one service and keeps the work loop they share. Drivers override
// initHardware for their own set-up, and engines are recorded as they are activated.
class IOAudioDevice : public IOService {
    OSDeclareDefaultStructors(IOAudioDevice);

public:
    // Declaring this form hides the inherited init() for calls made through this class.
    bool init(OSDictionary* properties) override;
    bool start(IOService* provider) override;
    void stop(IOService* provider) override;
    virtual bool initHardware(IOService* provider);
    virtual IOReturn activateAudioEngine(IOAudioEngine* engine);
    virtual void deactivateAllAudioEngines();
    virtual void setDeviceName(const char* name);
    virtual void setDeviceShortName(const char* name);
    virtual void setManufacturerName(const char* name);
    IOWorkLoop* getWorkLoop() const override;

protected:
    void free() override;

public:
    std::vector<IOAudioEngine*> audioEngines_;
    // Null until set, like any pointer here.
    IOWorkLoop* workLoop_ = nullptr;
};
